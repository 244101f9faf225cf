#include "layout_reading.h"

#include <fnmatch.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>

#include "yaml_subset.h"

namespace fs = std::filesystem;

namespace {

std::string answer_if_any(const fs::path& answer)
{
    return fs::is_regular_file(answer) ? answer.string() : "";
}

// CMS's task folder: input/inputI.txt and output/outputI.txt, numbered from
// 0, the samples those task.yaml names public.
bool find_cms_tests(const fs::path& root, std::vector<judge_test>& found)
{
    if (!fs::is_regular_file(root / "task.yaml") || !fs::is_directory(root / "input")) {
        return false;
    }
    const yaml_node task = read_yaml_file((root / "task.yaml").string());
    std::vector<std::string> samples;
    if (const yaml_node* public_tests = field_of(task, "public_testcases")) {
        std::string numbers = public_tests->scalar;
        std::replace(numbers.begin(), numbers.end(), ',', ' ');
        samples = words_of(yaml_node{numbers, {}, {}});
    }
    for (int number = 0;; ++number) {
        const std::string index = std::to_string(number);
        const fs::path input = root / "input" / ("input" + index + ".txt");
        if (!fs::is_regular_file(input)) {
            break;
        }
        const bool sample = std::find(samples.begin(), samples.end(), index) != samples.end();
        found.push_back({"input" + index, input.string(),
                         answer_if_any(root / "output" / ("output" + index + ".txt")), sample});
    }
    return true;
}

// Not tests to solve: the package's programs, and the inputs and outputs
// that its validators must reject or accept.
bool skipped_folder(const std::string& name)
{
    return name == "submissions" || name.rfind("invalid_", 0) == 0 || name == "valid_output" ||
           name.rfind('.', 0) == 0 || name.find("validator") != std::string::npos ||
           name.find("visualizer") != std::string::npos;
}

bool is_sample(const fs::path& relative)
{
    for (const fs::path& part : relative) {
        if (part.string().rfind("sample", 0) == 0) {
            return true;
        }
    }
    return false;
}

void find_files(const fs::path& root, std::vector<judge_test>& found)
{
    for (auto entry = fs::recursive_directory_iterator(root);
         entry != fs::recursive_directory_iterator(); ++entry) {
        const fs::path& path = entry->path();
        if (entry->is_directory() && skipped_folder(path.filename().string())) {
            entry.disable_recursion_pending();
            continue;
        }
        const fs::path relative = path.lexically_relative(root);
        if (entry->is_regular_file() && path.extension() == ".in") {
            fs::path name = relative;
            found.push_back({name.replace_extension("").string(), path.string(),
                             answer_if_any(fs::path(path).replace_extension(".ans")),
                             is_sample(relative)});
        } else if (entry->is_directory() && fs::is_regular_file(path / "kav.inp")) {
            found.push_back({relative.string(), (path / "kav.inp").string(),
                             answer_if_any(path / "kav.out"), is_sample(relative)});
        }
    }
    if (fs::is_regular_file(root / "kav.inp")) {
        found.push_back({".", (root / "kav.inp").string(), answer_if_any(root / "kav.out"), false});
    }
    std::sort(found.begin(), found.end(),
              [](const judge_test& a, const judge_test& b) { return a.name < b.name; });
}

// Every test of a folder, named from it: a CMS task's, or the files below.
std::vector<judge_test> tests_of_folder(const fs::path& folder)
{
    std::vector<judge_test> found;
    if (!find_cms_tests(folder, found)) {
        find_files(folder, found);
    }
    return found;
}

// A test file of its own, named by its path: kav.inp with kav.out beside
// it, any other file with the .ans beside it.
judge_test single_test(const fs::path& file)
{
    if (file.filename() == "kav.inp") {
        const fs::path folder = file.parent_path();
        return {folder.empty() ? "." : folder.string(), file.string(),
                answer_if_any(folder / "kav.out"), is_sample(file)};
    }
    fs::path name = file;
    return {name.replace_extension("").string(), file.string(),
            answer_if_any(fs::path(file).replace_extension(".ans")), is_sample(file)};
}

// Whether path is within (or is) the folder or file given, both canonical.
bool lies_in(const fs::path& path, const fs::path& given)
{
    auto at = path.begin();
    for (auto part = given.begin(); part != given.end(); ++part, ++at) {
        if (at == path.end() || *at != *part) {
            return false;
        }
    }
    return true;
}

// The tests of the paths given, as they lie in the package or, without
// one, as each path holds them; a path that holds none is a problem. Each
// instance's real path is found once, and the tests within a path given are
// found in the sorted paths: n log n in the tests, whatever their number.
void find_given(const std::vector<std::string>& paths, test_folder& found)
{
    if (found.package.root.empty()) {
        std::set<fs::path> had;
        for (const std::string& path : paths) {
            const std::vector<judge_test> tests = fs::is_directory(path)
                                                      ? tests_of_folder(path)
                                                      : std::vector<judge_test>{single_test(path)};
            if (tests.empty()) {
                found.problem = "no tests in " + path;
                return;
            }
            // A test given twice (a file within a folder given) runs once.
            for (const judge_test& test : tests) {
                if (had.insert(fs::weakly_canonical(test.instance)).second) {
                    found.tests.push_back(test);
                }
            }
        }
        return;
    }
    const std::vector<judge_test> all = tests_of_folder(found.package.root);
    // Sorted by path, part by part: the tests within a folder lie together,
    // from the folder's own path on.
    std::vector<std::pair<fs::path, std::size_t>> by_path;
    by_path.reserve(all.size());
    for (std::size_t i = 0; i < all.size(); ++i) {
        by_path.emplace_back(fs::weakly_canonical(all[i].instance), i);
    }
    std::sort(by_path.begin(), by_path.end());
    std::vector<bool> taken(all.size(), false);
    for (const std::string& path : paths) {
        const fs::path given = fs::weakly_canonical(path);
        bool any = false;
        for (auto at =
                 std::lower_bound(by_path.begin(), by_path.end(), std::pair(given, std::size_t{0}));
             at != by_path.end() && lies_in(at->first, given); ++at) {
            any = true;
            taken[at->second] = true;
        }
        if (!any) {
            found.problem = "no tests in " + path;
            return;
        }
    }
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (taken[i]) {
            found.tests.push_back(all[i]);
        }
    }
}

void keep_matching(const std::vector<std::string>& patterns, test_folder& found)
{
    if (patterns.empty()) {
        return;
    }
    std::erase_if(found.tests, [&](const judge_test& test) {
        return std::none_of(patterns.begin(), patterns.end(), [&](const std::string& pattern) {
            return fnmatch(pattern.c_str(), test.name.c_str(), 0) == 0;
        });
    });
    if (found.tests.empty()) {
        found.problem = "no test's name matches --tests";
    }
}

// Whether the tests are NN.in beside NN.ans in the folder given itself:
// numbered in digits of one width, as kav-package's flat layout numbers
// them ("01", "02", ...). A folder of 1.in, 2.in, ... names no layout.
bool flat_layout(const std::vector<std::string>& paths, const std::vector<judge_test>& tests)
{
    if (paths.size() != 1 || !fs::is_directory(paths[0]) || tests.empty()) {
        return false;
    }
    const std::size_t width = tests[0].name.size();
    return width >= 2 && std::all_of(tests.begin(), tests.end(), [&](const judge_test& test) {
               return test.name.size() == width &&
                      test.name.find_first_not_of("0123456789") == std::string::npos &&
                      !test.answer.empty();
           });
}

// The layout of tests that lie in no package, as their files name it.
test_layout layout_of_files(const std::vector<std::string>& paths,
                            const std::vector<judge_test>& tests)
{
    const bool all_kav_inp =
        !tests.empty() && std::all_of(tests.begin(), tests.end(), [](const judge_test& test) {
            return fs::path(test.instance).filename() == "kav.inp";
        });
    return all_kav_inp                 ? test_layout::legacy
           : flat_layout(paths, tests) ? test_layout::flat
                                       : test_layout::unnamed;
}

}  // namespace

test_folder find_tests(const std::vector<std::string>& paths,
                       const std::vector<std::string>& patterns)
{
    test_folder found;
    // A link that loops or a folder that cannot be read would leave a hole
    // in the set: the judgement would hold for part of it only.
    try {
        found.package = find_package(paths[0]);
        for (const std::string& path : paths) {
            if (!fs::exists(path)) {
                found.problem = "no such test or folder: " + path;
                return found;
            }
            if (fs::weakly_canonical(find_package(path).root) !=
                fs::weakly_canonical(found.package.root)) {
                found.problem = "tests of two packages: " + path + " and " + paths[0];
                return found;
            }
        }
        const std::string& root = found.package.root;
        if (!root.empty() && fs::is_directory(fs::path(root) / "submissions")) {
            found.submissions = (fs::path(root) / "submissions").string();
        }
        find_given(paths, found);
        found.layout = root.empty() ? layout_of_files(paths, found.tests) : found.package.layout;
        keep_matching(patterns, found);
        // What the validator is told holds for a whole folder of tests.
        std::map<fs::path, bool> rejecting;
        for (judge_test& test : found.tests) {
            const fs::path folder = fs::path(test.instance).parent_path();
            const auto known = rejecting.find(folder);
            test.reject_trailing_output =
                known != rejecting.end()
                    ? known->second
                    : (rejecting[folder] =
                           !root.empty() && rejects_trailing_output(found.package, test.instance));
        }
    } catch (const fs::filesystem_error& error) {
        found.unreadable = error.path1().string() + ": " + error.code().message();
    }
    // Samples first; otherwise in the order each layout lists its tests.
    std::stable_sort(found.tests.begin(), found.tests.end(),
                     [](const judge_test& a, const judge_test& b) { return a.sample > b.sample; });
    return found;
}
