/*
 * Decides whether a folder may take a finding's files, clears an earlier finding out of it and
 * writes new files. prepare_save_folder repeats the check itself before it removes anything, so a
 * folder with foreign files loses none of them.
 */
#include "save_folder.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "text_files.h"

namespace fs = std::filesystem;

const saved_files FAILURE_FILES = {
    {"kav.inp", "kav.out", "report.txt", "route.svg"}, "kav.out", "report.txt"};
const saved_files SLOWEST_FILES = {{"kav.inp", "description.txt"}, "", "description.txt"};

namespace {

// An earlier finding of kav-stress's own: its files as regular files, the
// one that tells so its own, and nothing else.
bool holds_earlier_finding(const fs::path& folder, const saved_files& files)
{
    std::error_code error;
    std::size_t found = 0;
    for (fs::directory_iterator entry(folder, error), end; !error && entry != end;
         entry.increment(error)) {
        const std::string name = entry->path().filename().string();
        const bool saved =
            std::find(files.names.begin(), files.names.end(), name) != files.names.end();
        if (!saved || !entry->is_regular_file(error) || entry->is_symlink(error)) {
            return false;
        }
        found += name == files.optional ? 0 : 1;
    }
    // FAILURE_FILES has four names, one optional, so three must be there, with or without kav.out;
    // SLOWEST_FILES needs both of its two.
    const std::size_t required = files.names.size() - (files.optional.empty() ? 0 : 1);
    return !error && found == required &&
           whole_file((folder / files.own).string()).rfind("kav-stress", 0) == 0;
}

}  // namespace

bool save_folder_usable(const std::string& folder, const saved_files& files)
{
    std::error_code error;
    const fs::file_status status = fs::symlink_status(folder, error);
    // Looked at before error, which may be set for a missing path too. A link is not followed, so
    // a link to a folder is refused below.
    if (status.type() == fs::file_type::not_found) {
        return true;
    }
    return !error && status.type() == fs::file_type::directory &&
           (fs::is_empty(folder, error) || holds_earlier_finding(folder, files));
}

bool prepare_save_folder(const std::string& folder, const saved_files& files)
{
    if (!save_folder_usable(folder, files)) {
        return false;
    }
    std::error_code error;
    for (const std::string& saved : files.names) {
        fs::remove(fs::path(folder) / saved, error);
    }
    fs::create_directories(folder, error);
    return !error;
}

bool save_file(const std::string& path, const std::string& content)
{
    std::ofstream out(path, std::ios::binary);
    out << content;
    // Closed before the stream is tested, as buffered bytes may fail only when they are flushed,
    // on a full disk for one.
    out.close();
    return static_cast<bool>(out);
}
