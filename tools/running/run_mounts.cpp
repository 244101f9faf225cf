#include "run_mounts.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace {

// What /proc shows that writes the host's state: read-only, as bubblewrap
// covers its own.
constexpr const char* PROC_COVERED[] = {"/proc/sys", "/proc/sysrq-trigger", "/proc/irq",
                                        "/proc/bus"};

constexpr unsigned long FEWEST_FILES = 1024;
constexpr unsigned long PAGE_BYTES = 4096;
// Where the new tmpfs is made, within the old one, before it covers it.
constexpr const char* NEW_SPACE = ".kav-space";

// What the folder at from holds, each bound in at the same name under to.
bool bind_entries(const std::string& from, const std::string& to)
{
    DIR* entries = opendir(from.c_str());
    if (entries == nullptr) {
        return false;
    }
    bool bound = true;
    while (const dirent* entry = readdir(entries)) {
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0 ||
            std::strcmp(name, NEW_SPACE) == 0) {
            continue;
        }
        const std::string source = from + "/" + name;
        const std::string target = to + "/" + name;
        struct stat info {};
        const bool placed = lstat(source.c_str(), &info) == 0 &&
                            (S_ISDIR(info.st_mode) ? mkdir(target.c_str(), 0700) == 0
                                                   : mknod(target.c_str(), S_IFREG | 0600, 0) == 0);
        bound = bound && placed &&
                mount(source.c_str(), target.c_str(), nullptr, MS_BIND | MS_REC, nullptr) == 0;
    }
    closedir(entries);
    return bound;
}

}  // namespace

bool read_only_bind(const char* path)
{
    return mount(path, path, nullptr, MS_BIND | MS_REC, nullptr) == 0 &&
           mount(nullptr, path, nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV,
                 nullptr) == 0;
}

bool hide_launcher()
{
    if (geteuid() != 0) {
        return true;
    }
    constexpr unsigned long FLAGS = MS_NOSUID | MS_NODEV | MS_NOEXEC;
    // hidepid=invisible where the kernel knows it (5.8 on), else its older
    // name, which hides them alike.
    if (mount("proc", "/proc", "proc", FLAGS, "hidepid=invisible") != 0 &&
        mount("proc", "/proc", "proc", FLAGS, "hidepid=2") != 0) {
        return false;
    }
    for (const char* path : PROC_COVERED) {
        if (access(path, F_OK) == 0 && !read_only_bind(path)) {
            return false;
        }
    }
    return true;
}

bool bound_files_of_tmpfs(const char* path)
{
    struct statvfs info {};
    if (statvfs(path, &info) != 0) {
        return false;
    }
    const unsigned long bytes = info.f_blocks * info.f_frsize;
    const std::string options = "mode=1777,size=" + std::to_string(bytes) + ",nr_inodes=" +
                                std::to_string(std::max(FEWEST_FILES, bytes / PAGE_BYTES));
    const std::string space = std::string(path) + "/" + NEW_SPACE;
    return mkdir(space.c_str(), 0700) == 0 &&
           mount("tmpfs", space.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0 &&
           bind_entries(path, space) &&
           mount(space.c_str(), path, nullptr, MS_BIND | MS_REC, nullptr) == 0;
}
