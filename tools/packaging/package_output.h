// Where kav-package writes: the package folder, its work folder, and the
// one way it ends on a failure, leaving nothing behind that it made.
#pragma once

#include <filesystem>
#include <string>

// "kav-package: PROBLEM" on standard error; removes what this run made (the
// work folder, DIR and the parent folders it made, or what it wrote into a
// DIR that was there empty), then exit status 1.
[[noreturn]] void failure(const std::string& problem);
// The same for a problem the system reported: its reason follows.
[[noreturn]] void failure(const std::string& problem, const std::error_code& reason);

// Makes the package folder root with its missing parents, as mkdir -p does,
// or takes an empty folder that is there. One that holds anything, or a file
// by that name, is a usage error: nothing is overwritten.
void prepare_package_folder(const std::filesystem::path& root);

// From now on SIGINT, SIGTERM and SIGHUP remove what this run made, then end
// it as the signal would. Call it first, before any other thread starts.
void remove_on_signals();
// What a child process does before exec: takes the signals again.
void unblock_signals_in_child();

// The package is whole: from now on neither a failure nor a signal removes
// it (a signal still ends the run).
void keep_package();

// A fresh folder in the system's temporary folder, removed when the run ends
// or fails.
std::filesystem::path make_work_folder();
void remove_work_folder();

// Writes content as the whole file at path, with its folders; a failure
// gives the system's reason for the call that failed.
void write_file(const std::filesystem::path& path, const std::string& content,
                bool executable = false);
// Copies the file from into to, with its folders.
void copy_package_file(const std::filesystem::path& from, const std::filesystem::path& to);
