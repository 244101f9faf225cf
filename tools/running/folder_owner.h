// Who a work folder belongs to: a lock in it, held by the program that made
// it and by its janitor, so that another instance can tell a folder whose
// owner is gone (both killed at once, by a session's or a cgroup's kill)
// from one still in use, and remove the first as it removes stale cgroups.
#pragma once

#include <string>

// The lock file's name within a work folder.
inline constexpr const char* OWNER_LOCK = "owner.lock";

// Makes the folder's lock and holds it (shared) for as long as this program
// lives: it is never seen unheld. Returns its descriptor, -1 when it cannot
// be made (the folder then stays only until its owners remove it).
int hold_folder(const std::string& folder);
// Holds the lock of a folder made by another process (the janitor holds its
// program's); -1 when there is none.
int hold_made_folder(const std::string& folder);
// Removes the folders in parent named prefix-XXXXXX, this user's, whose
// lock nobody holds: the programs that made them and their janitors are
// gone. A folder without a lock is left alone (it is being made, or was
// made by an older version).
void remove_abandoned_folders(const std::string& parent, const std::string& prefix);
