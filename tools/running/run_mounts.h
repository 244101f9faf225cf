// The sandbox's mounts that the launcher makes for its runs before any
// runs: parts of /tmp locked read-only, and where root starts it, a /proc
// that hides the launcher from the runs.
#pragma once

// A bind of path onto itself, read-only.
bool read_only_bind(const char* path);
// Started by root: a /proc over the sandbox's in which no run sees a process
// it may not trace (the launcher, its runs' inits), with the parts that write
// the host's state read-only. Elsewhere (an ordinary user's sandbox, where
// the launcher may not mount one) nothing. False when a mount failed.
bool hide_launcher();
// A tmpfs of the size of the one at path put over it, with what that held
// bound in at the same places, its files bounded too: one per page of its
// size, 1024 at least. A size bounds the bytes files hold, not the inodes,
// dentries and extended attributes, which are the kernel's memory however
// small each file is (and a mount made by bubblewrap may not be changed from
// a user namespace below it). False when the kernel refused.
bool bound_files_of_tmpfs(const char* path);
