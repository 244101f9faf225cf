/*
 * Writes the package's files, provides a temporary work folder, and cleans up when the run fails.
 * prepare_package_folder has to come before write_file: it turns down a DIR that is not an empty
 * folder and notes what stood there before. failure prints the problem, lets remove_what_was_made
 * act on those notes and on work_folder, and exits with status 1. The notes are variables shared
 * by these functions, so the moment each is set decides what a failure removes.
 */
#include "package_output.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <vector>

#include "command_line.h"

namespace fs = std::filesystem;

namespace {

fs::path package_root;
bool root_was_there = false;
// The folders this run made for the package, the outermost first.
std::vector<fs::path> made_folders;
fs::path work_folder;

// Errors are ignored because the run is already failing for a reason that has been printed. A
// package folder that was there before is emptied but itself kept.
void remove_what_was_made()
{
    std::error_code ignored;
    if (!work_folder.empty()) {
        fs::remove_all(work_folder, ignored);
    }
    if (root_was_there) {
        for (const auto& entry : fs::directory_iterator(package_root, ignored)) {
            fs::remove_all(entry.path(), ignored);
        }
        return;
    }
    // Everything inside the outermost folder made is this run's.
    if (!made_folders.empty()) {
        fs::remove_all(made_folders.front(), ignored);
    }
}

}  // namespace

void failure(const std::string& problem)
{
    std::fprintf(stderr, "%s: %s\n", program_name, problem.c_str());
    remove_what_was_made();
    std::exit(1);
}

void failure(const std::string& problem, const std::error_code& reason)
{
    failure(problem + ": " + reason.message());
}

void prepare_package_folder(const fs::path& root)
{
    package_root = root;
    std::error_code error;
    const fs::file_status status = fs::status(root, error);
    // A path that does not exist can set the error too, but that is no failure here.
    if (error && status.type() != fs::file_type::not_found) {
        failure("cannot read " + root.string(), error);
    }
    if (fs::exists(status)) {
        // is_empty is asked of a folder alone, since it is also true for a file of length 0.
        const bool empty = fs::is_directory(status) && fs::is_empty(root, error);
        if (error) {
            failure("cannot read " + root.string(), error);
        }
        if (!empty) {
            bad_argument("DIR exists and is not an empty folder, nothing is overwritten: ",
                         root.c_str());
        }
        // Set only once the folder is known to be empty: from here on a failure deletes whatever
        // is in it.
        root_was_there = true;
        return;
    }
    // The folders to make, from the first one missing down to root.
    std::vector<fs::path> missing;
    for (fs::path folder = fs::absolute(root, error); !error && !folder.empty();
         folder = folder.parent_path()) {
        if (fs::exists(fs::status(folder, error)) || error) {
            break;
        }
        missing.insert(missing.begin(), folder);
        if (folder == folder.parent_path()) {
            break;
        }
    }
    for (const fs::path& folder : missing) {
        if (!fs::create_directory(folder, error)) {
            failure("cannot make " + folder.string(), error);
        }
        made_folders.push_back(folder);
    }
}

fs::path make_work_folder()
{
    std::error_code error;
    const fs::path temporary = fs::temp_directory_path(error);
    if (error) {
        failure("cannot find the temporary folder", error);
    }
    std::string pattern = (temporary / "kav-package-XXXXXX").string();
    // mkdtemp replaces the six X in place, so it needs a writable string, and pattern then holds
    // the real name.
    if (mkdtemp(pattern.data()) == nullptr) {
        failure("cannot make a work folder in " + temporary.string(),
                std::error_code(errno, std::generic_category()));
    }
    work_folder = pattern;
    return work_folder;
}

void remove_work_folder()
{
    std::error_code ignored;
    fs::remove_all(work_folder, ignored);
    // With the path cleared, a later failure does not try to remove the folder again.
    work_folder.clear();
}

void write_file(const fs::path& path, const std::string& content, bool executable)
{
    std::error_code error;
    fs::create_directories(path.parent_path(), error);
    if (error) {
        failure("cannot make " + path.parent_path().string(), error);
    }
    std::ofstream out(path, std::ios::binary);
    out << content;
    // Closing flushes the buffer, and a write that fails then shows in the stream's state only
    // afterwards, so the test has to follow.
    out.close();
    if (!out) {
        failure("cannot write " + path.string(), std::error_code(errno, std::generic_category()));
    }
    if (executable) {
        // Replaces the mode outright with 0755, whatever the umask left.
        fs::permissions(path,
                        fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                            fs::perms::others_read | fs::perms::others_exec,
                        error);
        if (error) {
            failure("cannot make " + path.string() + " executable", error);
        }
    }
}
