#include "found_tests_writing.h"

#include <filesystem>

#include "layout_reading.h"
#include "save_folder.h"

namespace fs = std::filesystem;

namespace {

// The layout of the folder's tests and the root they are placed from: a
// folder that is not there yet, or empty, holds NAME.in beside NAME.ans.
struct set_place {
    test_layout layout = test_layout::unnamed;
    fs::path root;
};

set_place place_of(const std::string& folder)
{
    set_place place;
    place.root = folder;
    std::error_code error;
    if (fs::is_directory(folder, error) && !fs::is_empty(folder, error)) {
        const test_folder found = find_tests({folder}, {});
        place.layout = found.layout;
        if (!found.package.root.empty()) {
            place.root = found.package.root;
        }
    }
    return place;
}

}  // namespace

std::string adding_refused(const std::string& folder)
{
    // Whatever files its programs read and write.
    std::error_code error;
    const set_place place = place_of(folder);
    return place.layout == test_layout::cms || fs::exists(place.root / "task.yaml", error)
               ? "a CMS task's task.yaml counts and groups its tests: add them with kav-package"
               : "";
}

added_tests add_to_test_set(const std::string& folder, const std::vector<found_test>& tests)
{
    added_tests added;
    added.problem = adding_refused(folder);
    if (!added.problem.empty()) {
        return added;
    }
    const set_place place = place_of(folder);
    std::vector<std::pair<fs::path, fs::path>> files;
    for (const found_test& test : tests) {
        if (place.layout == test_layout::kattis || place.layout == test_layout::kattis_2025) {
            files.emplace_back(place.root / "data" / "secret" / (test.name + ".in"),
                               place.root / "data" / "secret" / (test.name + ".ans"));
        } else if (place.layout == test_layout::legacy) {
            files.emplace_back(place.root / test.name / "kav.inp",
                               place.root / test.name / "kav.out");
        } else {
            files.emplace_back(place.root / (test.name + ".in"), place.root / (test.name + ".ans"));
        }
    }
    // All or nothing of what is there already: no file is overwritten, and
    // none is added beside one that would have been.
    std::error_code error;
    for (const auto& [instance, answer] : files) {
        if (fs::exists(instance, error) || fs::exists(answer, error)) {
            added.problem = instance.string() + " is there already";
            return added;
        }
    }
    for (std::size_t k = 0; k < tests.size(); ++k) {
        const auto& [instance, answer] = files[k];
        fs::create_directories(instance.parent_path(), error);
        if (!save_file(instance.string(), tests[k].instance) ||
            !save_file(answer.string(), tests[k].answer)) {
            added.problem = "cannot write " + instance.string();
            return added;
        }
        added.files.push_back(instance.string());
    }
    return added;
}
