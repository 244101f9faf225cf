// Where kav-stress saves a failure: a folder that is not there yet, an
// empty one, or one that holds an earlier failure of its own and nothing
// else, which the new one replaces. Any other folder is kept as it is.
#pragma once

#include <string>

// Whether a failure may be saved in the folder.
bool save_folder_usable(const std::string& folder);

// Makes the folder ready for the files of a failure: made with its parents,
// or emptied of an earlier failure's files. False when it is no longer
// usable, or cannot be made.
bool prepare_save_folder(const std::string& folder);

// Writes a file whole; false when it cannot.
bool save_file(const std::string& path, const std::string& content);
