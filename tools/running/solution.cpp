#include "solution.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <sstream>

#include "compile_bounds.h"
#include "compile_cache.h"
#include "process_group.h"
#include "program_lookup.h"
#include "sandbox.h"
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

bool under_usr(const std::string& path) { return path.rfind("/usr/", 0) == 0; }

// The interpreter that python3 on the PATH stands for, and the folders it
// needs; asked of it once. Empty when there is none.
struct python {
    std::string executable;
    std::vector<std::string> folders;
    std::string problem;
};

const python& find_python(const std::string& work)
{
    static const python found = [&] {
        python answer;
        const std::string named = on_path("python3");
        if (named.empty()) {
            answer.problem = "python3 is not on the PATH";
            return answer;
        }
        std::string folder = (fs::path(work) / "python-XXXXXX").string();
        if (work.empty() || mkdtemp(folder.data()) == nullptr) {
            answer.problem = "no folder to ask python3 in";
            return answer;
        }
        process_request request;
        request.command = {named, "-c",
                           "import sys; print(sys.executable); print(sys.base_prefix); "
                           "print(sys.prefix)"};
        request.folder = folder;
        request.stdout_path = folder + "/said";
        request.stderr_path = folder + "/errors";
        request.wall_seconds = COMPILE_WALL_SECONDS;
        const process_result asked = run_process(request);
        std::istringstream said(whole_file(request.stdout_path));
        std::string executable;
        std::getline(said, executable);
        if (asked.ending != process_ending::exited || asked.exit_status != 0 ||
            executable.empty()) {
            answer.problem =
                named + " does not run: " + first_lines(whole_file(request.stderr_path), 1);
            answer.problem.erase(answer.problem.find_last_not_of("\n: ") + 1);
        } else {
            answer.executable = executable;
            // Its prefixes hold it, its library and its modules; each shown
            // once, as the real folder it is.
            std::error_code error;
            std::vector<std::string> needed = {fs::canonical(executable, error).string()};
            for (std::string prefix; std::getline(said, prefix);) {
                needed.push_back(fs::canonical(prefix, error).string());
            }
            for (std::size_t i = needed.size(); i-- > 0;) {
                const std::string& path = needed[i];
                bool held = path.empty() || under_usr(path);
                for (const std::string& other : needed) {
                    held = held ||
                           (&other != &path && !other.empty() && path.rfind(other + "/", 0) == 0) ||
                           (&other < &path && other == path);
                }
                if (!held) {
                    answer.folders.push_back(path);
                }
            }
        }
        std::error_code ignored;
        fs::remove_all(folder, ignored);
        return answer;
    }();
    return found;
}

// What a compiler needs to see in the sandbox beside the system's
// programs: the sources, and its own installation where it is not in /usr.
std::vector<std::string> compiler_folders(const std::string& compiler,
                                          const std::vector<std::string>& visible)
{
    std::vector<std::string> folders = visible;
    std::error_code error;
    const std::string found =
        compiler.find('/') == std::string::npos ? on_path(compiler) : compiler;
    const fs::path real = found.empty() ? fs::path() : fs::canonical(found, error);
    if (!error && !real.empty() && !under_usr(real.string())) {
        folders.push_back(real.parent_path().parent_path().string());
    }
    return folders;
}

// What names the compiler that the words run: the words, the real path of
// the first, and what it says to --version; asked once. "" when it does
// not answer, and then nothing it makes is kept.
std::string compiler_identity(const std::vector<std::string>& words, const std::string& work)
{
    static std::mutex lock;
    static std::map<std::vector<std::string>, std::string> known;
    const std::lock_guard<std::mutex> hold(lock);
    if (const auto found = known.find(words); found != known.end()) {
        return found->second;
    }
    std::string& identity = known[words];
    std::string folder = (fs::path(work) / "version-XXXXXX").string();
    if (work.empty() || mkdtemp(folder.data()) == nullptr) {
        return identity;
    }
    std::error_code error;
    const std::string named =
        words[0].find('/') == std::string::npos ? on_path(words[0]) : words[0];
    process_request request;
    request.command = words;
    request.command.push_back("--version");
    request.folder = folder;
    request.stdout_path = folder + "/said";
    request.stderr_path = folder + "/errors";
    request.wall_seconds = COMPILE_WALL_SECONDS;
    const process_result asked = run_process(request);
    if (!named.empty() && asked.ending == process_ending::exited && asked.exit_status == 0) {
        for (const std::string& word : words) {
            identity += word + "\n";
        }
        identity += fs::canonical(named, error).string() + "\n" + whole_file(request.stdout_path);
    }
    fs::remove_all(folder, error);
    return identity;
}

// The regular files below a folder, by path.
std::vector<std::string> files_below(const std::string& folder)
{
    std::vector<std::string> files;
    std::error_code error;
    for (fs::recursive_directory_iterator entry(folder, error), end; !error && entry != end;
         entry.increment(error)) {
        if (entry->is_regular_file(error)) {
            files.push_back(entry->path().string());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

// Compiles the sources together into a program named name, in a folder of
// its own in work: C++ or C by the first source's extension. In the
// sandbox the compiler sees the system's programs and visible alone. Where
// the cache holds what the same compile made, that is taken instead.
void compile(solution& prepared, const std::vector<std::string>& sources, const std::string& name,
             const std::vector<std::string>& visible, const std::string& work)
{
    const bool c = fs::path(sources.front()).extension() == ".c";
    std::vector<std::string> build = c ? compiler("CC", "cc") : compiler("CXX", "c++");
    const std::vector<std::string> flags = {c ? "-std=c17" : "-std=c++20", "-O2"};
    std::string folder = (fs::path(work) / "build-XXXXXX").string();
    if (work.empty() || mkdtemp(folder.data()) == nullptr) {
        prepared.problem = "cannot make a folder to compile it in";
        return;
    }
    const std::string program = (fs::path(folder) / name).string();
    // A folder's sources: keyed by every file in it, which is all the
    // sandbox shows the compiler beside the system (without the sandbox
    // they may read any file: not kept). A single source: by itself and
    // the headers its make rule names.
    std::error_code error;
    const bool of_folder = fs::is_directory(visible.front(), error);
    const std::string key = of_folder && !sandboxed()
                                ? ""
                                : compile_key(compiler_identity(build, work), flags,
                                              of_folder ? files_below(visible.front()) : sources);
    if (fetch_compiled(key, program)) {
        prepared.command = {program};
        prepared.visible = {program};
        return;
    }
    const std::string make_rule = folder + "/headers.d";
    build.insert(build.end(), flags.begin(), flags.end());
    if (!key.empty() && !of_folder) {
        build.insert(build.end(), {"-MD", "-MF", make_rule});
    }
    build.insert(build.end(), {"-o", program});
    // As root the compiler is an unprivileged user, which writes the folder
    // and, without the sandbox, reads the sources where it may.
    prepared.problem = work_folder_problem();
    prepared.host_lacks = !prepared.problem.empty();
    if (prepared.problem.empty() && runs_as_root() &&
        chown(folder.c_str(), COMPILER_UID, COMPILER_UID) != 0) {
        prepared.problem = "cannot give the compiler its folder";
    }
    if (!prepared.problem.empty()) {
        return;
    }
    for (const std::string& source : sources) {
        build.push_back(sandboxed() ? source : readable_source(source, true));
    }
    if (c) {
        build.push_back("-lm");
    }
    process_request request;
    // In the sandbox too: a source may name any file (an #include, an
    // .incbin) and show it in a message or embed it in the program.
    request.command = sandboxed()
                          ? sandboxed_command(build, compiler_folders(build[0], visible), {folder})
                          : confined_command(build, COMPILER_UID);
    request.folder = folder;
    // Its temporary files in its own folder: removed with it, even when an
    // interruption kills the compiler before it removes them itself.
    request.environment = {"TMPDIR=" + folder};
    request.stdout_path = folder + "/compiler.out";
    request.stderr_path = folder + "/compiler.err";
    request.wall_seconds = COMPILE_WALL_SECONDS;
    const bounded_compile bounded = run_compiler(request);
    const process_result& compiled = bounded.process;
    // A compiler that cannot start (missing, or no descriptor left) says
    // nothing of the source: the host's to mend.
    if (compiled.ending == process_ending::not_started) {
        prepared.problem = "cannot start " + build[0] + ": " + compiled.start_error;
        prepared.host_lacks = true;
    } else if (compiled.ending != process_ending::exited || compiled.exit_status != 0 ||
               !fs::is_regular_file(program, error)) {
        prepared.compile_error =
            (bounded.stopped_by.empty() ? "" : bounded.stopped_by + "\n") +
            first_lines(whole_file(request.stderr_path) + whole_file(request.stdout_path),
                        COMPILE_ERROR_LINES);
        if (prepared.compile_error.empty()) {
            prepared.compile_error = build[0] + " failed without a message\n";
        }
    } else if (runs_as_root() &&
               (chown(program.c_str(), 0, 0) != 0 || chown(folder.c_str(), 0, 0) != 0 ||
                chmod(folder.c_str(), 0711) != 0)) {
        // The program is root's again: no run's user may change it.
        prepared.problem = "cannot take back the compiled program";
    } else {
        prepared.command = {program};
        prepared.visible = {program};
        if (of_folder || fs::is_regular_file(make_rule, error)) {
            keep_compiled(key, program,
                          of_folder ? std::vector<std::string>{}
                                    : make_rule_files(whole_file(make_rule)),
                          sources);
        }
    }
}

// Runs main with the interpreter, the folders it needs visible.
void interpret(solution& prepared, const std::string& main, const std::string& shown,
               const std::string& work)
{
    const python& interpreter = find_python(work);
    if (!interpreter.problem.empty()) {
        prepared.problem = "cannot run Python: " + interpreter.problem;
        prepared.host_lacks = true;
        return;
    }
    prepared.command = {interpreter.executable, main};
    prepared.visible = interpreter.folders;
    prepared.visible.push_back(shown);
    prepared.interpreter = interpreter.executable;
}

bool is_cpp(const std::string& extension)
{
    return extension == ".cpp" || extension == ".cc" || extension == ".cxx";
}

}  // namespace

solution prepare_solution(const std::string& path, const std::string& work)
{
    solution prepared;
    prepared.path = path;
    std::error_code error;
    // The real path: the sandbox shows the file where it truly is, and a
    // path through .. or a link names no place there.
    const fs::path source = fs::weakly_canonical(fs::absolute(path, error), error);
    if (error || !fs::is_regular_file(source, error)) {
        prepared.problem = "no such file";
        return prepared;
    }
    const std::string extension = source.extension().string();
    if (is_cpp(extension) || extension == ".c") {
        // Each compiled program named for its source.
        compile(prepared, {source.string()}, source.stem().string(), {source.string()}, work);
    } else if (extension == ".py") {
        interpret(prepared, source.string(), source.string(), work);
    } else if (access(source.c_str(), X_OK) != 0) {
        prepared.problem = "not a C, C++ or Python source, nor an executable file";
    } else {
        prepared.command = {source.string()};
        prepared.visible = {source.string()};
    }
    return prepared;
}

solution prepare_sources(const std::string& shown_path, const std::vector<std::string>& sources,
                         const std::string& work)
{
    solution prepared;
    prepared.path = shown_path;
    std::error_code error;
    const fs::path folder = fs::weakly_canonical(fs::absolute(shown_path, error), error);
    std::vector<std::string> absolute;
    for (const std::string& source : sources) {
        absolute.push_back(fs::weakly_canonical(fs::absolute(source, error), error).string());
    }
    if (absolute.empty()) {
        prepared.problem = "no sources";
    } else if (fs::path(absolute.front()).extension() == ".py") {
        // The main file's folder is on Python's module path: its siblings import.
        interpret(prepared, absolute.front(), folder.string(), work);
    } else {
        // The folder as a whole: its sources include its headers.
        compile(prepared, absolute, folder.filename().string(), {folder.string()}, work);
    }
    return prepared;
}
