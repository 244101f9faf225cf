/*
 * Adds found tests to a test set's folder, under the file names that its layout uses. The layout
 * is settled first, and a CMS task is turned away before anything is written. Then each test is
 * checked, saved and listed in turn; the first problem ends the work, and tests saved before it
 * stay on disk and in added.files.
 */
#include "test_set_adding.h"

#include <filesystem>

#include "layout_reading.h"
#include "save_folder.h"

namespace fs = std::filesystem;

added_tests add_to_test_set(const std::string& folder, const std::vector<found_test>& tests)
{
    added_tests added;
    std::error_code error;
    // A folder that is missing or empty keeps this value, and its tests are laid out flat as
    // NAME.in and NAME.ans.
    test_layout layout = test_layout::unnamed;
    fs::path root = folder;
    if (fs::is_directory(folder, error) && !fs::is_empty(folder, error)) {
        const test_folder found = find_tests({folder}, {});
        layout = found.layout;
        if (!found.package.root.empty()) {
            root = found.package.root;
        }
    }
    if (layout == test_layout::cms) {
        added.problem = "a CMS task's task.yaml counts and groups its tests: add them with "
                        "kav-package";
        return added;
    }
    for (const found_test& test : tests) {
        fs::path instance;
        fs::path answer;
        if (layout == test_layout::kattis || layout == test_layout::kattis_2025) {
            instance = root / "data" / "secret" / (test.name + ".in");
            answer = root / "data" / "secret" / (test.name + ".ans");
        } else if (layout == test_layout::legacy) {
            instance = root / test.name / "kav.inp";
            answer = root / test.name / "kav.out";
        } else {
            instance = root / (test.name + ".in");
            answer = root / (test.name + ".ans");
        }
        // Either file being there is enough to stop, so no test of the set is overwritten.
        if (fs::exists(instance, error) || fs::exists(answer, error)) {
            added.problem = instance.string() + " is there already";
            return added;
        }
        // The legacy layout needs a new folder for each test, and a new set may lack its root.
        fs::create_directories(instance.parent_path(), error);
        if (!save_file(instance.string(), test.instance) ||
            !save_file(answer.string(), test.answer)) {
            added.problem = "cannot write " + instance.string();
            return added;
        }
        added.files.push_back(instance.string());
    }
    return added;
}
