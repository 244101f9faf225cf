// What a run's user leaves in the host's folders that every user may write
// (/tmp, /var/tmp, /dev/shm, /run/lock), where a run without the sandbox
// may leave files for a later run to find: removed after each run, when
// the run has a user of its own (started by root). What is made there is
// watched, so that after a run only what was made meanwhile is looked at,
// not each of their entries (the host's /tmp may hold thousands).
#pragma once

#include <sys/types.h>

// Opens the folders and watches them; before the filter, before any run.
void watch_shared_folders();
// Removes what user made there since the last call (everything of user's
// there, in a folder that could not be watched or when the watch lost
// count).
void remove_what_the_user_left(uid_t user);
