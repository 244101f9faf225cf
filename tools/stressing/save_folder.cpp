#include "save_folder.h"

#include <filesystem>
#include <fstream>

#include "text_files.h"

namespace fs = std::filesystem;

namespace {

// The files kav-stress saves; kav.out only when the solution answered.
const char* const SAVED_FILES[] = {"kav.inp", "kav.out", "report.txt", "route.svg"};

bool saved_file_name(const std::string& name)
{
    for (const char* saved : SAVED_FILES) {
        if (name == saved) {
            return true;
        }
    }
    return false;
}

// An earlier failure of kav-stress's own: its files as regular files, its
// report its own, and nothing else.
bool holds_earlier_failure(const fs::path& folder)
{
    std::error_code error;
    int found = 0;
    for (fs::directory_iterator entry(folder, error), end; !error && entry != end;
         entry.increment(error)) {
        const std::string name = entry->path().filename().string();
        if (!saved_file_name(name) || !entry->is_regular_file(error) || entry->is_symlink(error)) {
            return false;
        }
        found += name == "kav.out" ? 0 : 1;
    }
    return !error && found == 3 &&
           whole_file((folder / "report.txt").string()).rfind("kav-stress: ", 0) == 0;
}

}  // namespace

bool save_folder_usable(const std::string& folder)
{
    std::error_code error;
    const fs::file_status status = fs::symlink_status(folder, error);
    if (status.type() == fs::file_type::not_found) {
        return true;
    }
    return !error && status.type() == fs::file_type::directory &&
           (fs::is_empty(folder, error) || holds_earlier_failure(folder));
}

bool prepare_save_folder(const std::string& folder)
{
    if (!save_folder_usable(folder)) {
        return false;
    }
    std::error_code error;
    for (const char* saved : SAVED_FILES) {
        fs::remove(fs::path(folder) / saved, error);
    }
    fs::create_directories(folder, error);
    return !error;
}

bool save_file(const std::string& path, const std::string& content)
{
    std::ofstream out(path, std::ios::binary);
    out << content;
    out.close();
    return static_cast<bool>(out);
}
