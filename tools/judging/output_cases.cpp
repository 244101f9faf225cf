/*
 * Collects the outputs a package holds for its validator and checks that the checker's in-process
 * judging agrees with them. The folder searched decides whether a case must be accepted; for one
 * that must not, the expected error line is looked up through the YAML descriptions.
 * find_output_cases sorts the cases by name, and misjudged_output_case goes through them in the
 * order given, stopping at the first disagreement.
 */
#include "output_cases.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "in_process_judging.h"
#include "yaml_subset.h"

namespace fs = std::filesystem;

namespace {

// A description that is there but empty comes back as an empty string, not as nothing, so it too
// ends the search in expected_line_of.
std::optional<std::string> description_in(const fs::path& file)
{
    const yaml_node read = read_yaml_file(file.string());
    const yaml_node* description = field_of(read, "description");
    return description != nullptr ? std::optional(description->scalar) : std::nullopt;
}

// The line an invalid output must get: where its description (its test
// case's .yaml, else the nearest test_group.yaml up to data/invalid_output/)
// names one, from its "ERROR: " on.
std::string expected_line_of(const fs::path& instance, const fs::path& group_root)
{
    std::optional<std::string> description =
        description_in(fs::path(instance).replace_extension(".yaml"));
    // For data/invalid_output/a/1.in this reads a/test_group.yaml, then the one in invalid_output/
    // itself: the comparison with group_root comes after the read so that its file counts.
    // has_relative_path ends the climb at the top of the file system, where parent_path returns
    // the same folder.
    for (fs::path folder = instance.parent_path(); !description; folder = folder.parent_path()) {
        description = description_in(folder / "test_group.yaml");
        if (folder == group_root || !folder.has_relative_path()) {
            break;
        }
    }
    // Just the nearest description is looked at: one without "ERROR: " gives "", even if a folder
    // further up names a line.
    const std::size_t error = description ? description->find("ERROR: ") : std::string::npos;
    return error == std::string::npos ? "" : description->substr(error);
}

void find_in(const problem_package& package, const char* group, bool must_accept,
             std::vector<output_case>& found)
{
    const fs::path root = package.root;
    const fs::path folder = root / "data" / group;
    if (!fs::is_directory(folder)) {
        return;
    }
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        const fs::path& path = entry.path();
        const fs::path output = fs::path(path).replace_extension(".out");
        // An .in without an .out beside it is no case; a missing .ans is allowed and leaves answer
        // empty.
        if (!entry.is_regular_file() || path.extension() != ".in" || !fs::is_regular_file(output)) {
            continue;
        }
        const fs::path answer = fs::path(path).replace_extension(".ans");
        output_case found_case;
        found_case.name = path.lexically_relative(root).replace_extension("").string();
        found_case.instance = path.string();
        found_case.answer = fs::is_regular_file(answer) ? answer.string() : "";
        found_case.output = output.string();
        found_case.must_accept = must_accept;
        found_case.expected_line = must_accept ? "" : expected_line_of(path, folder);
        found_case.reject_trailing_output = rejects_trailing_output(package, path.string());
        found.push_back(std::move(found_case));
    }
}

std::string without_newline(const char* line) { return {line, std::strcspn(line, "\n")}; }

}  // namespace

std::vector<output_case> find_output_cases(const problem_package& package)
{
    std::vector<output_case> found;
    if (package.root.empty()) {
        return found;
    }
    find_in(package, "invalid_output", false, found);
    find_in(package, "valid_output", true, found);
    // Directory iteration has no set order; sorting makes the first case reported the same on each
    // run.
    std::sort(found.begin(), found.end(),
              [](const output_case& a, const output_case& b) { return a.name < b.name; });
    return found;
}

std::optional<std::string> misjudged_output_case(const std::vector<output_case>& cases)
{
    for (const output_case& checked : cases) {
        const judging_flags flags{checked.reject_trailing_output};
        // The jury's answer must be accepted before the output is judged; a case without one skips
        // this.
        if (!checked.answer.empty()) {
            const judgement answer =
                judge_in_process(checked.instance.c_str(), checked.answer.c_str());
            if (answer.kind != verdict_kind::accepted) {
                return checked.name + ": its answer gets " + without_newline(answer.line);
            }
        }
        const judgement judged = judge_in_process(checked.instance.c_str(), checked.output.c_str(),
                                                  nullptr, nullptr, flags);
        const std::string line = without_newline(judged.line);
        // Asked before acceptance, since a broken instance is not accepted either and would pass
        // for the rejection an invalid output needs.
        if (judged.kind == verdict_kind::broken_test) {
            return checked.name + ": its instance gets " + line;
        }
        const bool accepted = judged.kind == verdict_kind::accepted;
        if (checked.must_accept && !accepted) {
            return checked.name + ": its output gets " + line +
                   ", but the output validator must accept it";
        }
        if (!checked.must_accept && accepted) {
            return checked.name + ": its output gets " + line +
                   ", but the output validator must reject it";
        }
        // Rejected as it must be, but the reason counts as well: the whole line has to equal the
        // expected one.
        if (!checked.must_accept && !checked.expected_line.empty() &&
            line != checked.expected_line) {
            return checked.name + ": its output gets " + line + ", but its description expects " +
                   checked.expected_line;
        }
    }
    return std::nullopt;
}
