/*
 * Queues the names that appear in a few shared folders through one inotify descriptor, then drains
 * that queue to remove a user's entries by name. The watching must come first, as it opens the
 * descriptors that the removal uses.
 */
#include "shared_folders.h"

#include <fcntl.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <iterator>

#include "folder_removal.h"

namespace {

constexpr const char* SHARED_FOLDERS[] = {"/tmp", "/var/tmp", "/dev/shm", "/run/lock"};

struct shared_folder {
    int fd = -1;
    int watch = -1;  // -1: not watched, looked through whole
};
shared_folder shared[std::size(SHARED_FOLDERS)];
int made_there = -1;

}  // namespace

void watch_shared_folders()
{
    // Non-blocking, so that the draining loop ends once the queue is empty instead of waiting for
    // another event.
    made_there = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    for (std::size_t i = 0; i < std::size(SHARED_FOLDERS); ++i) {
        shared[i].fd = open(SHARED_FOLDERS[i], O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (shared[i].fd >= 0 && made_there >= 0) {
            shared[i].watch =
                inotify_add_watch(made_there, SHARED_FOLDERS[i],
                                  IN_CREATE | IN_MOVED_TO | IN_ONLYDIR | IN_DONT_FOLLOW);
        }
    }
}

void remove_what_the_user_left(uid_t user)
{
    bool overflowed = false;
    alignas(inotify_event) char events[16384];
    for (ssize_t got; made_there >= 0 && (got = read(made_there, events, sizeof events)) > 0;) {
        for (const char* at = events; at < events + got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(at);
            overflowed = overflowed || (event->mask & IN_Q_OVERFLOW) != 0;
            for (const shared_folder& folder : shared) {
                // An overflow event has wd -1, as an unwatched folder's watch does; its len of 0
                // keeps the two from matching.
                if (event->len > 0 && folder.watch == event->wd) {
                    remove_entry_owned_by(folder.fd, event->name, user);
                }
            }
            // len counts the name's padding too, so this lands on the next event.
            at += sizeof(inotify_event) + event->len;
        }
    }
    for (const shared_folder& folder : shared) {
        if (folder.fd >= 0 && (folder.watch < 0 || overflowed)) {
            remove_owned_by(folder.fd, user);
        }
    }
}
