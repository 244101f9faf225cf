// Removing what a run left in a folder: without following links, making
// readable again what it made unreadable, and as deep as it went, holding
// one folder open at a time.
#pragma once

// Removes everything in the open folder and returns the bytes its regular
// files held.
long long remove_contents(int folder);
// Removes the folder at path and all in it; false when something is left.
bool remove_tree(const char* path);
