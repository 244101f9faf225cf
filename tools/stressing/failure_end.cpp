#include "failure_end.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "in_process_judging.h"
#include "save_folder.h"
#include "shown_text.h"
#include "stress_report.h"

namespace fs = std::filesystem;

namespace {

constexpr int FAILURE_FOUND = 1;
constexpr int UNUSABLE = 2;

// The lines of the solution's standard error that the terminal shows;
// report.txt has more.
constexpr int ERROR_LINES_SHOWN = 5;

}  // namespace

int show_and_save_failure(const run_setting& setting, const std::string& first_line,
                          const shrunk_test& shrunk, int most_runs, const std::string& save_folder)
{
    shown_failure failure;
    failure.shrunk = shrunk;
    failure.most_runs = most_runs;
    failure.limits = setting.limits;
    failure.last = shrunk.result;
    std::vector<error_lines> errors;
    failure.again = runs_again(setting, shrunk.smallest, RUNS_AGAIN, errors);
    const std::string kind = failure_kind(shrunk.result);
    for (std::size_t i = 0; i < failure.again.size() && failure.shown_run < 0; ++i) {
        if (failure_kind(failure.again[i]) == kind) {
            failure.shown_run = static_cast<int>(i);
            failure.last = failure.again[i];
            failure.error = errors[i];
        }
    }
    if (failure.shown_run < 0) {
        // The shrinking's own run, of which the runner kept a few lines.
        failure.error.head = failure.last.error_head;
        failure.error.count = failure.last.error_lines;
    }
    // The run's answer judged from the saved files, as kav-explain judges
    // them, and as the run was: a blank answer is an empty output, no answer
    // file a missing one. A blank one is shown and saved as none.
    const test_result& last = failure.last;
    const std::string instance_text = text_of(shrunk.smallest);
    const std::string instance_path = setting.work + "/smallest.inp";
    save_file(instance_path, instance_text);
    const std::string answer_path = setting.work + "/smallest.out";
    if (last.answered) {
        save_file(answer_path, last.answer);
    }
    failure.answered =
        last.answered && last.answer.find_first_not_of(" \t\r\n\v\f") != std::string::npos;
    failure.judged = judge_in_process(instance_path.c_str(), answer_path.c_str(),
                                      take_picture_and_route, &failure.drawn);

    // What the solution wrote (its standard error, its answer) escaped on
    // the terminal and in report.txt alike, as kav-judge shows it.
    const std::string shown = escaped_lines(first_line + shrink_report(failure, ERROR_LINES_SHOWN));
    const std::string report =
        escaped_lines(first_line + shrink_report(failure, ERROR_LINES_SAVED));
    const bool answered = failure.answered;
    const picture_and_route& drawn = failure.drawn;
    const fs::path save = save_folder;
    bool saved = prepare_save_folder(save_folder, FAILURE_FILES) &&
                 save_file((save / "kav.inp").string(), instance_text) &&
                 save_file((save / "route.svg").string(), drawn.picture);
    if (saved && answered) {
        saved = save_file((save / "kav.out").string(), last.answer);
    }
    const std::string saved_line = saved ? "Saved in " + save_folder + "/: kav.inp, " +
                                               (answered ? "kav.out, " : "") +
                                               "report.txt, route.svg.\n"
                                         : "";
    saved = saved && save_file((save / "report.txt").string(), report + saved_line);
    std::fputs((shown + saved_line).c_str(), stdout);
    if (!saved) {
        std::fprintf(stderr, "kav-stress: cannot save the failure in %s\n", save_folder.c_str());
        return UNUSABLE;
    }
    return FAILURE_FOUND;
}
