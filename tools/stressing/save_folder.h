// Where kav-stress saves what it found: a folder that is not there yet, an
// empty one, or one that holds an earlier finding of the same kind of its
// own and nothing else, which the new one replaces. Any other folder is
// kept as it is.
#pragma once

#include <string>
#include <vector>

// The files of a finding, as kav-stress saves them.
struct saved_files {
    std::vector<std::string> names;  // every file it may save
    std::string optional;            // the one it may leave out, or ""
    std::string own;                 // the one that says it is kav-stress's: it starts so
};

// A failure: kav.inp, kav.out (when the solution answered), report.txt, route.svg.
extern const saved_files FAILURE_FILES;
// The slowest test found: kav.inp, description.txt.
extern const saved_files SLOWEST_FILES;

// Whether the finding may be saved in the folder.
bool save_folder_usable(const std::string& folder, const saved_files& files);

// Makes the folder ready for the files of a finding: made with its parents,
// or emptied of an earlier finding's files. False when it is no longer
// usable, or cannot be made.
bool prepare_save_folder(const std::string& folder, const saved_files& files);

// Writes a file whole; false when it cannot.
bool save_file(const std::string& path, const std::string& content);
