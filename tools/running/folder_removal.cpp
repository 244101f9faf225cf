#include "folder_removal.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The first entry of a folder other than . and .., or "".
std::string first_entry(int folder)
{
    const int listed = openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* entries = listed >= 0 ? fdopendir(listed) : nullptr;
    if (entries == nullptr) {
        if (listed >= 0) {
            close(listed);
        }
        return "";
    }
    std::string found;
    while (const dirent* entry = readdir(entries)) {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) {
            found = entry->d_name;
            break;
        }
    }
    closedir(entries);
    return found;
}

}  // namespace

long long remove_contents(int folder)
{
    long long total = 0;
    // The folders entered, by name: the way back up is "..", so that a tree
    // of any depth needs one open folder, not one for each level.
    std::vector<std::string> path;
    int current = dup(folder);
    while (current >= 0) {
        const std::string name = first_entry(current);
        if (name.empty()) {
            if (path.empty()) {
                break;
            }
            const int parent = openat(current, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            close(current);
            current = parent;
            if (current >= 0) {
                unlinkat(current, path.back().c_str(), AT_REMOVEDIR);
            }
            path.pop_back();
            continue;
        }
        struct stat info {};
        if (fstatat(current, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
            break;
        }
        if (!S_ISDIR(info.st_mode)) {
            total += S_ISREG(info.st_mode) ? static_cast<long long>(info.st_size) : 0;
            if (unlinkat(current, name.c_str(), 0) != 0) {
                break;
            }
            continue;
        }
        // A folder the run made unreadable is made readable again.
        fchmodat(current, name.c_str(), 0700, 0);
        const int inner =
            openat(current, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (inner < 0) {
            break;
        }
        close(current);
        current = inner;
        path.push_back(name);
    }
    if (current >= 0) {
        close(current);
    }
    return total;
}

bool remove_tree(const char* path)
{
    chmod(path, 0700);
    const int folder = open(path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder < 0) {
        return unlink(path) == 0 || errno == ENOENT;
    }
    remove_contents(folder);
    close(folder);
    return rmdir(path) == 0;
}
