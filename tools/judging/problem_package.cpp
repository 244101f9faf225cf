/*
 * Finds the package around a path and reads its settings. find_package climbs from the path's
 * folder to the first one is_package_root accepts, then read_limits fills the struct from
 * .timelimit, problem.yaml and task.yaml, an earlier source's time or memory limit winning over a
 * later one's. rejects_trailing_output answers from that struct: outside the 2025 format by the
 * stored flag, within it by a second climb through the test_group.yaml files.
 */
#include "problem_package.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <utility>
#include <vector>

#include "yaml_subset.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* REJECT_TRAILING_OUTPUT = "reject_trailing_output";

bool holds_word(const std::vector<std::string>& words, const std::string& word)
{
    return std::find(words.begin(), words.end(), word) != words.end();
}

bool is_package_root(const fs::path& folder)
{
    return fs::exists(folder / "problem.yaml") || fs::exists(folder / ".timelimit") ||
           fs::exists(folder / "task.yaml");
}

// The folder above, as a path that still starts where the given one did:
// "kav/data" above "kav/data/secret", ".." above ".".
fs::path above(const fs::path& folder)
{
    // Joining ".." to "kav/data" normalises to "kav/", whose last part is empty, so parent_path
    // drops the slash; "." gives "..", which stays as it is.
    fs::path up = (folder / "..").lexically_normal();
    return up.has_filename() ? up : up.parent_path();
}

// A missing field, or text that atof cannot read as a number, comes out as 0, which read_limits
// takes as not set.
double number_of(const yaml_node* node)
{
    return node != nullptr ? std::atof(node->scalar.c_str()) : 0;
}

// A CMS task whose solutions read standard input and write standard
// output: task.yaml's infile and outfile both "". One that names files is
// left to no layout: the runner gives kav.inp and takes kav.out only.
bool reads_standard_streams(const yaml_node& task)
{
    const yaml_node* infile = field_of(task, "infile");
    const yaml_node* outfile = field_of(task, "outfile");
    return infile != nullptr && outfile != nullptr && infile->scalar.empty() &&
           outfile->scalar.empty();
}

// The limits where each judge's package keeps them: .timelimit, then
// problem.yaml's limits, then task.yaml's.
void read_limits(const fs::path& root, problem_package& package)
{
    // A missing file fails the extraction, which leaves time_limit at 0 for the next source. With
    // 2 here and 5 in problem.yaml, the limit is 2.
    std::ifstream timelimit(root / ".timelimit");
    if (double seconds = 0; timelimit >> seconds && seconds > 0) {
        package.time_limit = seconds;
    }
    const yaml_node problem = read_yaml_file((root / "problem.yaml").string());
    if (const yaml_node* limits = field_of(problem, "limits")) {
        if (package.time_limit == 0) {
            package.time_limit = number_of(field_of(*limits, "time_limit"));
        }
        package.memory_limit = static_cast<long long>(number_of(field_of(*limits, "memory")));
        const yaml_node* multipliers = field_of(*limits, "time_multipliers");
        for (auto [key, factor] : {std::pair{"ac_to_time_limit", &package.ac_to_time_limit},
                                   std::pair{"time_limit_to_tle", &package.time_limit_to_tle},
                                   std::pair{"time_resolution", &package.time_resolution}}) {
            // The key under time_multipliers wins over the same key directly under limits; when
            // the one chosen is not a positive number, the struct's default stays.
            const yaml_node* given = multipliers != nullptr ? field_of(*multipliers, key) : nullptr;
            if (const double value = number_of(given != nullptr ? given : field_of(*limits, key));
                value > 0) {
                *factor = value;
            }
        }
    }
    package.format_2025 = field_of(problem, "problem_format_version") != nullptr;
    if (const yaml_node* flags = field_of(problem, "validator_flags")) {
        package.reject_trailing_output = holds_word(words_of(*flags), REJECT_TRAILING_OUTPUT);
    }
    // Read even beside a problem.yaml, since it fills whichever limit is still 0, but it decides
    // the layout only when neither problem.yaml nor .timelimit exists.
    const yaml_node task = read_yaml_file((root / "task.yaml").string());
    package.layout = package.format_2025 ? test_layout::kattis_2025
                     : fs::exists(root / "problem.yaml") || fs::exists(root / ".timelimit")
                         ? test_layout::kattis
                     : reads_standard_streams(task) ? test_layout::cms
                                                    : test_layout::unnamed;
    if (package.time_limit == 0) {
        package.time_limit = number_of(field_of(task, "time_limit"));
    }
    if (package.memory_limit == 0) {
        package.memory_limit = static_cast<long long>(number_of(field_of(task, "memory_limit")));
    }
}

}  // namespace

problem_package find_package(const std::string& path)
{
    problem_package package;
    fs::path folder = fs::is_directory(path) ? fs::path(path) : fs::path(path).parent_path();
    if (folder.empty()) {
        // A bare file name has an empty parent. The folder must be "." then, as an empty root
        // would say that no package was found.
        folder = ".";
    }
    for (;;) {
        if (is_package_root(folder)) {
            package.root = folder.string();
            read_limits(folder, package);
            return package;
        }
        // Compared in canonical form, as a relative folder such as "../.." never looks like the
        // root. The check follows is_package_root, so the root folder is tried too.
        if (fs::weakly_canonical(folder) == fs::weakly_canonical(folder).root_path()) {
            return package;
        }
        folder = above(folder);
    }
}

bool rejects_trailing_output(const problem_package& package, const std::string& instance)
{
    if (!package.format_2025) {
        return package.reject_trailing_output;
    }
    const fs::path data = fs::weakly_canonical(fs::path(package.root) / "data");
    for (fs::path folder = fs::weakly_canonical(fs::path(instance)).parent_path();
         folder.string().rfind(data.string(), 0) == 0; folder = folder.parent_path()) {
        const yaml_node group = read_yaml_file((folder / "test_group.yaml").string());
        // The nearest group with the field settles it, even when the flag is not in it: arguments
        // without the flag in data/secret override a flag set in data.
        if (const yaml_node* arguments = field_of(group, "output_validator_args")) {
            return holds_word(words_of(*arguments), REJECT_TRAILING_OUTPUT);
        }
        if (folder == data) {
            break;
        }
    }
    return false;
}
