#include "solution.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "process_group.h"
#include "text_files.h"

namespace fs = std::filesystem;

namespace {

// The compiler an environment variable names, split at blanks as make
// splits it ("ccache g++"), or the default.
std::vector<std::string> compiler(const char* variable, const char* fallback)
{
    const char* named = std::getenv(variable);
    std::istringstream words(named != nullptr && named[0] != '\0' ? named : fallback);
    std::vector<std::string> command;
    for (std::string word; words >> word;) {
        command.push_back(word);
    }
    return command;
}

constexpr int COMPILE_ERROR_LINES = 10;
constexpr double COMPILE_WALL_SECONDS = 120;

}  // namespace

solution prepare_solution(const std::string& path, const std::string& work)
{
    solution prepared{path, {}, "", ""};
    std::error_code error;
    const fs::path source = fs::absolute(path, error);
    if (error || !fs::is_regular_file(source, error)) {
        prepared.problem = "no such file";
        return prepared;
    }
    const std::string extension = source.extension().string();
    std::vector<std::string> build;
    if (extension == ".cpp" || extension == ".cc" || extension == ".cxx") {
        build = compiler("CXX", "c++");
        build.insert(build.end(), {"-std=c++20", "-O2"});
    } else if (extension == ".c") {
        build = compiler("CC", "cc");
        build.insert(build.end(), {"-std=c17", "-O2"});
    } else if (extension == ".py") {
        prepared.command = {"python3", source.string()};
        return prepared;
    } else {
        if (access(source.c_str(), X_OK) != 0) {
            prepared.problem = "not a C, C++ or Python source, nor an executable file";
            return prepared;
        }
        prepared.command = {source.string()};
        return prepared;
    }
    // Each compiled program in a folder of its own, named for its source.
    std::string folder = (fs::path(work) / "build-XXXXXX").string();
    if (work.empty() || mkdtemp(folder.data()) == nullptr) {
        prepared.problem = "cannot make a folder to compile it in";
        return prepared;
    }
    const std::string program = (fs::path(folder) / source.stem()).string();
    build.insert(build.end(), {"-o", program, source.string()});
    if (extension == ".c") {
        build.push_back("-lm");
    }
    process_request request;
    request.command = build;
    request.folder = folder;
    request.stdout_path = folder + "/compiler.out";
    request.stderr_path = folder + "/compiler.err";
    request.wall_seconds = COMPILE_WALL_SECONDS;
    const process_result compiled = run_process(request);
    if (compiled.ending == process_ending::not_started) {
        prepared.compile_error = "cannot start " + build[0] + ": " + compiled.start_error + "\n";
    } else if (compiled.ending != process_ending::exited || compiled.exit_status != 0 ||
               !fs::is_regular_file(program, error)) {
        prepared.compile_error = first_lines(
            whole_file(request.stderr_path) + whole_file(request.stdout_path), COMPILE_ERROR_LINES);
        if (prepared.compile_error.empty()) {
            prepared.compile_error = build[0] + " failed without a message\n";
        }
    } else {
        prepared.command = {program};
    }
    return prepared;
}
