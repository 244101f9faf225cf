/*
 * Collects a folder's tests and limits into one test_folder. find_tests reads the limits first,
 * then tries the CMS layout, and walks the whole tree for .in files and kav.inp folders when that
 * layout is absent. Both searches append to the same list and then put the samples first. A
 * filesystem error thrown on the way ends the search and is kept as text in unreadable, so a
 * caller must check that field before relying on the list.
 */
#include "test_set.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

std::vector<std::string> lines_of(const fs::path& path)
{
    // A file that is missing gives no lines, so the callers need not check that a yaml file
    // exists.
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// "key: value" at the line's start (after indent), or false.
bool value_of(const std::string& line, const std::string& key, std::string& value)
{
    // The colon is part of the comparison, so the key memory does not match a line that starts
    // with memory_limit. On false, value keeps what it held before.
    const std::size_t start = line.find_first_not_of(' ');
    if (start == std::string::npos || line.compare(start, key.size() + 1, key + ":") != 0) {
        return false;
    }
    value = line.substr(start + key.size() + 1);
    value.erase(0, value.find_first_not_of(" \t\""));
    // Strips quotes and the \r of a CRLF file: time_limit: "2.5" gives 2.5. With nothing after the
    // colon, both erases leave an empty string.
    value.erase(value.find_last_not_of(" \t\"\r") + 1);
    return true;
}

bool indented(const std::string& line) { return !line.empty() && line[0] == ' '; }

// The limits where each judge's package keeps them: .timelimit, then
// problem.yaml's limits, then task.yaml's.
void read_limits(const fs::path& root, test_folder& found)
{
    std::string value;
    std::ifstream timelimit(root / ".timelimit");
    // The sources are read in order of precedence and a time limit already set is kept: with 2 in
    // .timelimit, a time_limit of 5 in problem.yaml is ignored.
    if (double seconds = 0; timelimit >> seconds && seconds > 0) {
        found.time_limit = seconds;
    }
    bool in_limits = false;
    for (const std::string& line : lines_of(root / "problem.yaml")) {
        // The block lasts as long as its lines start with a space. An empty line or a key at the
        // margin ends it, and the limits: line itself holds no value that is read.
        in_limits = (in_limits && indented(line)) || line.rfind("limits:", 0) == 0;
        if (!in_limits || !indented(line)) {
            continue;
        }
        if (value_of(line, "time_limit", value) && found.time_limit == 0) {
            found.time_limit = std::atof(value.c_str());
        } else if (value_of(line, "memory", value)) {
            found.memory_limit = std::atoll(value.c_str());
        }
    }
    for (const std::string& line : lines_of(root / "task.yaml")) {
        // In task.yaml the limits are top-level keys, so nested keys of the same name are passed
        // over.
        if (indented(line)) {
            continue;
        }
        if (value_of(line, "time_limit", value) && found.time_limit == 0) {
            found.time_limit = std::atof(value.c_str());
        } else if (value_of(line, "memory_limit", value) && found.memory_limit == 0) {
            found.memory_limit = std::atoll(value.c_str());
        }
    }
}

// CMS's task folder: input/inputI.txt and output/outputI.txt, numbered from
// 0, the samples those task.yaml names public.
bool find_cms_tests(const fs::path& root, test_folder& found)
{
    if (!fs::is_regular_file(root / "task.yaml") || !fs::is_directory(root / "input")) {
        return false;
    }
    std::vector<int> samples;
    std::string value;
    for (const std::string& line : lines_of(root / "task.yaml")) {
        if (value_of(line, "public_testcases", value)) {
            // With commas turned into spaces, "0,3" reads as 0 and 3. Reading stops at the first
            // thing that is not a number.
            std::replace(value.begin(), value.end(), ',', ' ');
            std::istringstream numbers(value);
            for (int number = 0; numbers >> number;) {
                samples.push_back(number);
            }
        }
    }
    // The numbering must have no gaps: the first missing number ends the set.
    for (int number = 0;; ++number) {
        const std::string index = std::to_string(number);
        const fs::path input = root / "input" / ("input" + index + ".txt");
        if (!fs::is_regular_file(input)) {
            break;
        }
        const fs::path output = root / "output" / ("output" + index + ".txt");
        const bool sample = std::find(samples.begin(), samples.end(), number) != samples.end();
        found.tests.push_back({"input" + index, input.string(),
                               fs::is_regular_file(output) ? output.string() : "", sample});
    }
    // A stable sort keeps the numeric order within each group: with 0 and 3 public among five
    // tests, the order is 0, 3, 1, 2, 4. Sorting by name would put input10 before input2.
    std::stable_sort(found.tests.begin(), found.tests.end(),
                     [](const judge_test& a, const judge_test& b) { return a.sample > b.sample; });
    return true;
}

// Not tests to solve: the package's programs, and the inputs and outputs
// that its validators must reject.
bool skipped_folder(const std::string& name)
{
    return name == "submissions" || name.rfind("invalid_", 0) == 0 || name.rfind('.', 0) == 0 ||
           name.find("validator") != std::string::npos ||
           name.find("visualizer") != std::string::npos;
}

bool is_sample(const fs::path& relative)
{
    // Any part of the path counts, the file's own name too: data/sample/1.in and sample1.in are
    // both samples. The path is relative, so folders above the root have no say.
    for (const fs::path& part : relative) {
        if (part.string().rfind("sample", 0) == 0) {
            return true;
        }
    }
    return false;
}

void find_files(const fs::path& root, test_folder& found)
{
    for (auto entry = fs::recursive_directory_iterator(root);
         entry != fs::recursive_directory_iterator(); ++entry) {
        const fs::path& path = entry->path();
        if (entry->is_directory() && skipped_folder(path.filename().string())) {
            // Must come before the loop's ++entry, which would otherwise step into the folder.
            entry.disable_recursion_pending();
            continue;
        }
        const fs::path relative = path.lexically_relative(root);
        if (entry->is_regular_file() && path.extension() == ".in") {
            fs::path answer = path;
            answer.replace_extension(".ans");
            fs::path name = relative;
            // The name drops its extension, so data/secret/57.in becomes data/secret/57. It is a
            // copy because replace_extension changes the path in place and is_sample still needs
            // relative.
            found.tests.push_back({name.replace_extension("").string(), path.string(),
                                   fs::is_regular_file(answer) ? answer.string() : "",
                                   is_sample(relative)});
        } else if (entry->is_directory() && fs::is_regular_file(path / "kav.inp")) {
            const fs::path answer = path / "kav.out";
            found.tests.push_back({relative.string(), (path / "kav.inp").string(),
                                   fs::is_regular_file(answer) ? answer.string() : "",
                                   is_sample(relative)});
        }
    }
    // The walk visits what is under the root but not the root itself, so a test held directly in
    // it is added here, under the name ".".
    if (fs::is_regular_file(root / "kav.inp")) {
        const fs::path answer = root / "kav.out";
        found.tests.push_back({".", (root / "kav.inp").string(),
                               fs::is_regular_file(answer) ? answer.string() : "", false});
    }
    std::sort(found.tests.begin(), found.tests.end(), [](const judge_test& a, const judge_test& b) {
        return a.sample != b.sample ? a.sample : a.name < b.name;
    });
}

}  // namespace

test_folder find_tests(const std::string& folder)
{
    test_folder found;
    const fs::path root = folder;
    // A link that loops or a folder that cannot be read would leave a hole
    // in the set: the judgement would hold for part of it only.
    try {
        // A folder that does not exist passes the checks before the walk as having none of the
        // files, and the walk's iterator then throws.
        read_limits(root, found);
        if (fs::is_directory(root / "submissions")) {
            found.submissions = (root / "submissions").string();
        }
        if (!find_cms_tests(root, found)) {
            find_files(root, found);
        }
    } catch (const fs::filesystem_error& error) {
        found.unreadable = error.path1().string() + ": " + error.code().message();
    }
    return found;
}
