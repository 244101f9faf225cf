#include "run_mounts.h"

#include <sys/mount.h>
#include <unistd.h>

namespace {

// What /proc shows that writes the host's state: read-only, as bubblewrap
// covers its own.
constexpr const char* PROC_COVERED[] = {"/proc/sys", "/proc/sysrq-trigger", "/proc/irq",
                                        "/proc/bus"};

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
