// Runs the built programs in fresh temporary folders, as a judge would.
#pragma once

#include <string>
#include <vector>

struct program_result {
    std::string out;
    std::string err;
    int status = -1;  // the exit status, or -1 when the program did not exit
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

private:
    std::string path_;
};

// Runs program with args in folder cwd, standard input from stdin_path (or
// /dev/null), and collects what it printed and its exit status.
program_result run_program(const std::string& program, const std::vector<std::string>& args,
                           const std::string& cwd, const std::string& stdin_path = "/dev/null");

std::string read_file(const std::string& path);
