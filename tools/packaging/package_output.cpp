#include "package_output.h"

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <mutex>
#include <thread>
#include <vector>

#include "command_line.h"

namespace fs = std::filesystem;

namespace {

// What this run made, for the removal.
struct made_things {
    fs::path package_root;
    bool root_was_there = false;
    // The folders made for the package, the outermost first.
    std::vector<fs::path> folders;
    fs::path work_folder;
    // The package is whole: nothing removes it any more.
    bool kept = false;
};
// Never destroyed: a signal may come while the program exits, after its
// static objects are gone.
made_things& made = *new made_things;
// Held while a file is written and while what was made is removed: a signal
// never removes a file that is being written, nor a write remakes a folder
// that was removed.
std::mutex output_lock;

// Removes what was made, unless the package was kept, and keeps the lock:
// nothing is written after it, while the process ends.
void remove_what_was_made()
{
    output_lock.lock();
    if (made.kept) {
        return;
    }
    std::error_code ignored;
    if (!made.work_folder.empty()) {
        fs::remove_all(made.work_folder, ignored);
    }
    if (made.root_was_there) {
        for (const auto& entry : fs::directory_iterator(made.package_root, ignored)) {
            fs::remove_all(entry.path(), ignored);
        }
        return;
    }
    // Everything inside the outermost folder made is this run's.
    if (!made.folders.empty()) {
        fs::remove_all(made.folders.front(), ignored);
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
    made.package_root = root;
    std::error_code error;
    const fs::file_status status = fs::status(root, error);
    if (error && status.type() != fs::file_type::not_found) {
        failure("cannot read " + root.string(), error);
    }
    if (fs::exists(status)) {
        const bool empty = fs::is_directory(status) && fs::is_empty(root, error);
        if (error) {
            failure("cannot read " + root.string(), error);
        }
        if (!empty) {
            bad_argument("DIR exists and is not an empty folder, nothing is overwritten: ",
                         root.c_str());
        }
        made.root_was_there = true;
        return;
    }
    // The folders to make, from the first one missing down to root.
    std::vector<fs::path> missing;
    const fs::path absolute = fs::absolute(root, error);
    if (error) {
        failure("cannot find " + root.string(), error);
    }
    for (fs::path folder = absolute; !folder.empty(); folder = folder.parent_path()) {
        // A folder that is not there is no error here, though status says so.
        const fs::file_status found = fs::status(folder, error);
        if (found.type() != fs::file_type::not_found) {
            if (error) {
                failure("cannot read " + folder.string(), error);
            }
            break;
        }
        missing.insert(missing.begin(), folder);
        if (folder == folder.parent_path()) {
            break;
        }
    }
    for (const fs::path& folder : missing) {
        {
            const std::lock_guard<std::mutex> hold(output_lock);
            if (fs::create_directory(folder, error)) {
                made.folders.push_back(folder);
            }
        }
        if (error) {
            failure("cannot make " + folder.string(), error);
        }
    }
}

void remove_on_signals()
{
    static sigset_t ending;
    sigemptyset(&ending);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        sigaddset(&ending, signal);
    }
    // Blocked in every thread, and waited for in one of its own, where the
    // removal may do what a signal handler may not.
    pthread_sigmask(SIG_BLOCK, &ending, nullptr);
    std::thread([] {
        int signal = 0;
        if (sigwait(&ending, &signal) != 0) {
            return;
        }
        remove_what_was_made();
        // Ends as the signal would have ended it.
        std::signal(signal, SIG_DFL);
        sigset_t this_one;
        sigemptyset(&this_one);
        sigaddset(&this_one, signal);
        pthread_sigmask(SIG_UNBLOCK, &this_one, nullptr);
        raise(signal);
        std::_Exit(128 + signal);
    }).detach();
}

void unblock_signals_in_child()
{
    sigset_t none;
    sigemptyset(&none);
    pthread_sigmask(SIG_SETMASK, &none, nullptr);
}

void copy_package_file(const fs::path& from, const fs::path& to)
{
    // Read whole and written as any file: the system's reason for a write
    // that fails is then the write's own, not a later one.
    std::ifstream in(from, std::ios::binary);
    const std::string content{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (!in) {
        failure("cannot read " + from.string(), std::error_code(errno, std::generic_category()));
    }
    write_file(to, content, true);
}

fs::path make_work_folder()
{
    std::error_code error;
    const fs::path temporary = fs::temp_directory_path(error);
    if (error) {
        failure("cannot find the temporary folder", error);
    }
    std::string pattern = (temporary / "kav-package-XXXXXX").string();
    bool folder_made = false;
    {
        const std::lock_guard<std::mutex> hold(output_lock);
        folder_made = mkdtemp(pattern.data()) != nullptr;
        if (folder_made) {
            made.work_folder = pattern;
        }
    }
    if (!folder_made) {
        failure("cannot make a work folder in " + temporary.string(),
                std::error_code(errno, std::generic_category()));
    }
    return made.work_folder;
}

void remove_work_folder()
{
    const std::lock_guard<std::mutex> hold(output_lock);
    std::error_code ignored;
    fs::remove_all(made.work_folder, ignored);
    made.work_folder.clear();
}

void keep_package()
{
    const std::lock_guard<std::mutex> hold(output_lock);
    made.kept = true;
}

namespace {

// Writes content as the whole file at path; the system's reason when it
// cannot, from the call that failed.
std::error_code write_whole(const fs::path& path, const std::string& content)
{
    std::error_code error;
    fs::create_directories(path.parent_path(), error);
    if (error) {
        return error;
    }
    const int file = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (file < 0) {
        return {errno, std::generic_category()};
    }
    for (std::size_t written = 0; written < content.size();) {
        const ssize_t wrote = write(file, content.data() + written, content.size() - written);
        if (wrote < 0 && errno == EINTR) {
            continue;
        }
        if (wrote < 0) {
            error.assign(errno, std::generic_category());
            close(file);
            return error;
        }
        written += static_cast<std::size_t>(wrote);
    }
    if (close(file) != 0) {
        return {errno, std::generic_category()};
    }
    return {};
}

}  // namespace

void write_file(const fs::path& path, const std::string& content, bool executable)
{
    std::error_code error;
    {
        const std::lock_guard<std::mutex> hold(output_lock);
        error = write_whole(path, content);
    }
    if (error) {
        failure("cannot write " + path.string(), error);
    }
    if (executable) {
        fs::permissions(path,
                        fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                            fs::perms::others_read | fs::perms::others_exec,
                        error);
        if (error) {
            failure("cannot make " + path.string() + " executable", error);
        }
    }
}
