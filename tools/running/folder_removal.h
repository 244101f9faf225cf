// Removing what a run left in a folder: without following links, making
// readable again what it made unreadable, and as deep as it went, holding
// one folder open at a time.
#pragma once

#include <sys/types.h>

// Removes everything in the open folder and returns the bytes its regular
// files held.
long long remove_contents(int folder);
// Removes what owner has in the open folder (a folder every user may
// write: /tmp, say), each entry and all in it; or the one entry named so.
void remove_owned_by(int folder, uid_t owner);
void remove_entry_owned_by(int folder, const char* name, uid_t owner);
// Removes the folder at path and all in it; false when something is left.
bool remove_tree(const char* path);
