#include "trailing_output.h"

#include <cstring>

#include "in_process_judging.h"
#include "run.h"

namespace {

struct trailing_output {
    bool found = false;
    std::string line;
    std::string brief;
    std::string full;
};

// While the accepted answer is still open: what follows its last stop, as
// the validator's run judges it.
void look_past_last_stop(const verdict& judged, const rejection_facts&, void* context)
{
    auto& trailing = *static_cast<trailing_output*>(context);
    // The answer the run judged; the run is over, and nothing else reads it.
    auto& answer = const_cast<input_file&>(*progress.answer);
    if (judged.kind != verdict_kind::accepted || at_end_of_text(answer.source) ||
        answer.source.failed) {
        return;
    }
    verdict rejected{OUTPUT_AFTER_LAST_STOP.kind, "",           judged.stops,
                     &OUTPUT_AFTER_LAST_STOP,     judged.stops, 0};
    std::strcpy(rejected.line, OUTPUT_AFTER_LAST_STOP.format);
    const rejection_facts facts = facts_of(rejected);
    trailing.found = true;
    trailing.line.assign(rejected.line, std::strcspn(rejected.line, "\n"));
    trailing.brief = explain_briefly(facts).text;
    trailing.full = explain(facts, reader::jury, true, false).text;
}

}  // namespace

test_result judge_run_with_flags(const finished_run& run, bool reject_trailing_output)
{
    // The runner judges without the package's flags: the answer is looked
    // at again while its folder is still there.
    trailing_output trailing;
    if (reject_trailing_output && run.to_judge) {
        judge_in_process(run.instance.c_str(), run.answer.c_str(), look_past_last_stop, &trailing);
    }
    test_result result = judge_run(run);
    if (trailing.found && result.verdict == test_verdict::accepted) {
        result.verdict = test_verdict::wrong_answer;
        result.detail = trailing.line;
        result.brief = trailing.brief;
        result.explanation = trailing.full;
    }
    return result;
}
