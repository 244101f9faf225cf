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

// The entries of an open folder other than . and ..
std::vector<std::string> entries_of(int folder)
{
    std::vector<std::string> found;
    const int listed = openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* entries = listed >= 0 ? fdopendir(listed) : nullptr;
    if (entries == nullptr) {
        if (listed >= 0) {
            close(listed);
        }
        return found;
    }
    while (const dirent* entry = readdir(entries)) {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) {
            found.emplace_back(entry->d_name);
        }
    }
    closedir(entries);
    return found;
}

// A folder being emptied: its name in the one above, and its entries.
struct level {
    std::string name;
    std::vector<std::string> entries;
    std::size_t next = 0;
};

}  // namespace

long long remove_contents(int folder)
{
    long long total = 0;
    // The folders entered, by name: the way back up is "..", so that a tree
    // of any depth needs one open folder, not one for each level. What
    // cannot be removed (a mount point, say) is passed over, never the rest.
    int current = dup(folder);
    if (current < 0) {
        return 0;
    }
    std::vector<level> path;
    path.push_back({"", entries_of(current)});
    while (current >= 0) {
        level& here = path.back();
        if (here.next == here.entries.size()) {
            if (path.size() == 1) {
                break;
            }
            const int parent = openat(current, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            close(current);
            current = parent;
            if (current >= 0) {
                unlinkat(current, here.name.c_str(), AT_REMOVEDIR);
            }
            path.pop_back();
            continue;
        }
        const std::string name = here.entries[here.next++];
        struct stat info {};
        if (fstatat(current, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
            continue;
        }
        if (!S_ISDIR(info.st_mode)) {
            if (unlinkat(current, name.c_str(), 0) == 0 && S_ISREG(info.st_mode)) {
                total += static_cast<long long>(info.st_size);
            }
            continue;
        }
        // A folder the run made unreadable is made readable again.
        fchmodat(current, name.c_str(), 0700, 0);
        const int inner =
            openat(current, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (inner < 0) {
            continue;
        }
        close(current);
        current = inner;
        path.push_back({name, entries_of(current)});
    }
    if (current >= 0) {
        close(current);
    }
    return total;
}

void remove_entry_owned_by(int folder, const char* name, uid_t owner)
{
    struct stat info {};
    if (fstatat(folder, name, &info, AT_SYMLINK_NOFOLLOW) != 0 || info.st_uid != owner) {
        return;
    }
    if (S_ISDIR(info.st_mode)) {
        fchmodat(folder, name, 0700, 0);
        const int inner = openat(folder, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (inner >= 0) {
            remove_contents(inner);
            close(inner);
        }
    }
    unlinkat(folder, name, S_ISDIR(info.st_mode) ? AT_REMOVEDIR : 0);
}

void remove_owned_by(int folder, uid_t owner)
{
    for (const std::string& name : entries_of(folder)) {
        remove_entry_owned_by(folder, name.c_str(), owner);
    }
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
