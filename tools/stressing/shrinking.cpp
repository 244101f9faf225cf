#include "shrinking.h"

#include <algorithm>
#include <unordered_set>

namespace {

constexpr std::int32_t LARGEST_SEARCHED = 10;

line_instance cut_at(const line_instance& from, std::int32_t n)
{
    line_instance cut{n, {}};
    for (const std::int32_t mark : from.marks) {
        if (mark <= n) {
            cut.marks.push_back(mark);
        }
    }
    return cut;
}

line_instance without_marks(const line_instance& from, std::size_t first, std::size_t count)
{
    line_instance fewer = from;
    fewer.marks.erase(fewer.marks.begin() + static_cast<std::ptrdiff_t>(first),
                      fewer.marks.begin() + static_cast<std::ptrdiff_t>(first + count));
    return fewer;
}

// Position p deleted: N one less, every later mark one down.
line_instance without_position(const line_instance& from, std::int32_t p)
{
    line_instance shorter{from.n - 1, {}};
    for (const std::int32_t mark : from.marks) {
        if (mark != p) {
            shorter.marks.push_back(mark > p ? mark - 1 : mark);
        }
    }
    return shorter;
}

// The moves from a test, the largest cut first, made one at a time: a long
// line has hundreds of thousands of them.
class move_sequence {
public:
    move_sequence(const line_instance& from, bool halving_only)
        : from_(from), halving_only_(halving_only), cut_(from.n / 2), block_(from.marks.size())
    {
    }

    // The next move into `into`; false when there is none left.
    bool next(line_instance& into)
    {
        // The line's far end cut: by half, then by a quarter, ...
        if (cut_ >= 1 && !(halving_only_ && cut_ != from_.n / 2)) {
            into = cut_at(from_, from_.n - cut_);
            cut_ /= 2;
            return true;
        }
        // Blocks of marks dropped: all, each half, each quarter, ... each one.
        const std::size_t m = from_.marks.size();
        while (block_ >= 1) {
            if (first_ < m) {
                into = without_marks(from_, first_, std::min(block_, m - first_));
                first_ += block_;
                return true;
            }
            if (halving_only_ && block_ < m) {
                block_ = 0;
                break;
            }
            block_ /= 2;
            first_ = 0;
        }
        // Single positions deleted.
        if (!halving_only_ && position_ <= from_.n) {
            into = without_position(from_, position_++);
            return true;
        }
        return false;
    }

private:
    const line_instance from_;
    const bool halving_only_;
    std::int32_t cut_;
    std::size_t block_;
    std::size_t first_ = 0;
    std::int32_t position_ = 1;
};

// Every test of a line of n positions with m marks, in increasing order of
// its marks.
void add_tests_of(std::int32_t n, std::size_t m, std::vector<line_instance>& into)
{
    std::vector<std::int32_t> marks(m);
    for (std::size_t i = 0; i < m; ++i) {
        marks[i] = static_cast<std::int32_t>(i) + 1;
    }
    for (;;) {
        into.push_back({n, marks});
        // The next set in order: the last mark that can move on moves, and
        // the ones after it follow it.
        std::size_t i = m;
        while (i > 0 && marks[i - 1] == n - static_cast<std::int32_t>(m - i)) {
            --i;
        }
        if (i == 0) {
            return;
        }
        ++marks[i - 1];
        for (std::size_t j = i; j < m; ++j) {
            marks[j] = marks[j - 1] + 1;
        }
    }
}

// The tests smaller than the given one, smallest first: every line shorter,
// then the same line with fewer marks.
std::vector<line_instance> smaller_tests(const line_instance& than)
{
    std::vector<line_instance> tests;
    for (std::int32_t n = 0; n <= than.n; ++n) {
        const std::size_t most = n < than.n ? static_cast<std::size_t>(n) : than.marks.size();
        for (std::size_t m = 0; m <= most; ++m) {
            if (n == than.n && m == than.marks.size()) {
                break;
            }
            add_tests_of(n, m, tests);
        }
    }
    return tests;
}

enum class search { found, none, out_of_runs };

struct shrinking {
    const batch_runner& run_batch;
    const shrink_budget& budget;
    const kept_when& keeps;
    shrunk_test state;
    // The tests run: a move that gives one again is skipped, and costs nothing.
    std::unordered_set<std::uint64_t> tried;

    // Takes the first of the candidates, in the order next gives them, that
    // keeps what the test shows (a failure of the same kind). limit: the most runs in all. Only the
    // runs that one job would have made count, those up to the first that fails the same way: the
    // runs after it in a batch were ahead of need, and are neither counted nor taken as tried, so
    // that the outcome and the count are those of -j 1.
    template <class candidates> search first_failing(candidates& next, int limit)
    {
        for (;;) {
            const int left = limit - state.runs;
            const std::size_t most =
                static_cast<std::size_t>(std::max(1, std::min(budget.batch, left)));
            std::vector<line_instance> batch;
            std::unordered_set<std::uint64_t> in_batch;
            for (line_instance candidate; batch.size() < most && next(candidate);) {
                const std::uint64_t print = fingerprint(candidate);
                if (!tried.contains(print) && in_batch.insert(print).second) {
                    batch.push_back(std::move(candidate));
                }
            }
            if (batch.empty()) {
                return search::none;
            }
            if (left <= 0) {
                return search::out_of_runs;
            }
            const std::vector<test_result> results = run_batch(batch);
            for (std::size_t i = 0; i < batch.size(); ++i) {
                tried.insert(fingerprint(batch[i]));
                ++state.runs;
                if (keeps(batch[i], results[i])) {
                    state.smallest = batch[i];
                    state.result = results[i];
                    if (budget.progress) {
                        budget.progress(state.runs, state.smallest);
                    }
                    return search::found;
                }
            }
            if (budget.progress) {
                budget.progress(state.runs, state.smallest);
            }
        }
    }
};

}  // namespace

std::string failure_kind(const test_result& result)
{
    switch (result.verdict) {
    case test_verdict::accepted:
        return "";
    case test_verdict::wrong_answer:
        for (const char* numbered : {"ERROR: Too long step number ", "ERROR: Wrong min "}) {
            if (result.detail.rfind(numbered, 0) == 0) {
                return numbered[7] == 'T' ? "ERROR: Too long step number k!"
                                          : "ERROR: Wrong min S. Have to be K!";
            }
        }
        return result.detail;
    case test_verdict::time_limit:
        return "a time limit";
    case test_verdict::run_time_error:
        return result.detail.rfind("exit status ", 0) == 0
                   ? "a non-zero exit status"
                   : "run-time error (" + result.detail + ")";
    case test_verdict::output_limit:
        return "an output limit";
    case test_verdict::memory_limit:
        break;
    }
    return "the memory limit";
}

shrunk_test shrink_while(const line_instance& start, const test_result& run,
                         const batch_runner& run_batch, const kept_when& keeps,
                         const shrink_budget& budget, bool halving_only)
{
    shrinking work{run_batch, budget, keeps, {start, run, 0, false, false}, {}};
    work.tried.insert(fingerprint(start));
    const int limit =
        halving_only ? std::min(TIME_LIMIT_SHRINK_RUNS, budget.most_runs) : budget.most_runs;
    search last = search::found;
    while (last == search::found) {
        move_sequence moves(work.state.smallest, halving_only);
        auto next = [&](line_instance& into) { return moves.next(into); };
        last = work.first_failing(next, limit);
    }
    work.state.one_minimal = !halving_only && last == search::none;
    work.state.out_of_runs = last == search::out_of_runs;
    if (work.state.one_minimal && work.state.smallest.n <= LARGEST_SEARCHED) {
        // The first smaller test that keeps it is the smallest; when none
        // does, this one is.
        const std::vector<line_instance> smaller = smaller_tests(work.state.smallest);
        std::size_t at = 0;
        auto next = [&](line_instance& into) {
            if (at == smaller.size()) {
                return false;
            }
            into = smaller[at++];
            return true;
        };
        last = work.first_failing(next, limit);
        work.state.smallest_of_its_kind = last != search::out_of_runs;
        work.state.out_of_runs = last == search::out_of_runs;
    }
    return work.state;
}

shrunk_test shrink(const line_instance& failing, const test_result& run,
                   const batch_runner& run_batch, const shrink_budget& budget)
{
    const std::string kind = failure_kind(run);
    const kept_when same_kind = [&kind](const line_instance&, const test_result& result) {
        return failure_kind(result) == kind;
    };
    return shrink_while(failing, run, run_batch, same_kind, budget,
                        run.verdict == test_verdict::time_limit);
}
