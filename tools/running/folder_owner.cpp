/*
 * Marks a work folder as in use by a flock on a file inside it, and removes folders whose mark has
 * lapsed. The two hold functions take shared locks, so several processes can hold one folder at
 * once; the caller keeps the returned descriptor open, and the kernel drops the lock when its
 * holder dies. remove_abandoned_folders asks for an exclusive lock, which is granted only when no
 * holder is left.
 */
#include "folder_owner.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <vector>

#include "folder_removal.h"

namespace {

// The lock, opened to hold.
int open_lock(int folder) { return openat(folder, OWNER_LOCK, O_RDONLY | O_NOFOLLOW | O_CLOEXEC); }

}  // namespace

int hold_folder(const std::string& folder)
{
    const int at = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (at < 0) {
        return -1;
    }
    // Held before it has its name: no other instance ever finds it free
    // while this one lives.
    const std::string making = std::string(OWNER_LOCK) + ".new";
    int lock = openat(at, making.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (lock >= 0 &&
        (flock(lock, LOCK_SH) != 0 || renameat(at, making.c_str(), at, OWNER_LOCK) != 0)) {
        close(lock);
        unlinkat(at, making.c_str(), 0);
        lock = -1;
    }
    // The lock belongs to its own descriptor, so closing the folder does not release it.
    close(at);
    return lock;
}

int hold_made_folder(const std::string& folder)
{
    const int at = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (at < 0) {
        return -1;
    }
    // A fresh open gives this process a lock of its own, which outlasts the one held by the
    // folder's maker.
    const int lock = open_lock(at);
    close(at);
    if (lock >= 0 && flock(lock, LOCK_SH) != 0) {
        close(lock);
        return -1;
    }
    return lock;
}

void remove_abandoned_folders(const std::string& parent, const std::string& prefix)
{
    DIR* listing = opendir(parent.c_str());
    if (listing == nullptr) {
        return;
    }
    std::vector<std::string> names;
    while (const dirent* entry = readdir(listing)) {
        const std::string name = entry->d_name;
        // 7 is the dash and six characters: for the prefix "work", "work-a1B2c3" has 4 + 7 = 11.
        if (name.size() == prefix.size() + 7 && name.rfind(prefix + "-", 0) == 0) {
            names.push_back(name);
        }
    }
    closedir(listing);
    // Removal waits until the listing is closed, so the parent does not change while it is read.
    for (const std::string& name : names) {
        const std::string path = parent + "/" + name;
        const int folder = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (folder < 0) {
            continue;
        }
        struct stat info {};
        // Another user's folder is theirs to remove.
        const bool own = fstat(folder, &info) == 0 && info.st_uid == geteuid();
        const int lock = own ? open_lock(folder) : -1;
        close(folder);
        if (lock < 0) {
            continue;
        }
        // Held exclusively while it goes: no other instance removes it too.
        if (flock(lock, LOCK_EX | LOCK_NB) == 0) {
            remove_tree(path.c_str());
        }
        // The lock file went with the tree, but the lock itself lasts until this close.
        close(lock);
    }
}
