// Runs the built programs in fresh temporary folders, as a judge would.
#pragma once

#include <optional>
#include <string>
#include <vector>

struct program_result {
    std::string out;
    std::string err;
    int status = -1;         // the exit status, or -1 when the program did not exit
    bool timed_out = false;  // ended for running past its time limit
};

// A fresh folder under the system's temporary folder, removed with its
// contents when the object goes.
class temp_folder {
public:
    temp_folder();
    ~temp_folder();
    temp_folder(const temp_folder&) = delete;
    temp_folder& operator=(const temp_folder&) = delete;

    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }
    void write(const std::string& name, const std::string& content) const;
    // An empty file in it that anyone may write (and its path): where a
    // solution run without the sandbox leaves notes for the test, also as
    // one of the users of their own that root runs solutions as.
    std::string writable_by_all(const std::string& name) const;

private:
    std::string path_;
};

struct run_options {
    std::string stdin_path = "/dev/null";
    // When set, standard input is a pipe that another process fills with
    // these bytes (stdin_path is then not used).
    std::optional<std::string> stdin_data;
    // Standard output goes to this file instead of being collected.
    std::string stdout_path;
    // The program starts with these of its descriptors 0, 1 and 2 closed.
    std::vector<int> closed_descriptors;
    // Standard output is a pipe whose reading end is already closed.
    bool stdout_broken_pipe = false;
    // Set in the program's environment, "NAME=value" each.
    std::vector<std::string> environment;
    // Run as root, the program drops to the unprivileged user nobody, for
    // whom permission bits hold.
    bool unprivileged = false;
    // The program leads a session whose controlling terminal is a
    // pseudo-terminal of its own, as when started from a terminal.
    bool terminal = false;
    // When set, the most descriptors the program may have open (RLIMIT_NOFILE).
    unsigned open_files = 0;
    // A program still running then is ended, so that a hang fails in seconds.
    unsigned time_limit_seconds = 30;
};

// Runs program with args in folder cwd and collects what it printed and its
// exit status.
program_result run_program(const std::string& program, const std::vector<std::string>& args,
                           const std::string& cwd, const run_options& options = {});
// The same, with standard input from stdin_path.
program_result run_program(const std::string& program, const std::vector<std::string>& args,
                           const std::string& cwd, const std::string& stdin_path);

std::string read_file(const std::string& path);
