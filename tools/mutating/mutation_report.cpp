/*
 * Turns the outcomes of a mutation run into a text report and a JSON document. Both tally the
 * outcomes by status, score the killed mutants against those that compiled, and end with a small
 * set of tests picked by greedy cover. Outcomes are matched by index to the source's mutants, and
 * after a hunt to the hunted tests, so these vectors must stay in one order. Tests are known by
 * their index in test_names. The results are only read, never changed.
 */
#include "mutation_report.h"

#include <algorithm>
#include <fstream>

#include "json_text.h"
#include "shown_text.h"

namespace {

// A mutant stopped for its time counts as killed in the score, in the sole kills and in the
// smallest set; only the tally and the listings keep it apart.
bool is_killed(mutant_status status)
{
    return status == mutant_status::killed || status == mutant_status::timed_out;
}

// Each outcome adds to exactly one of these, so the four sum to the number of outcomes.
struct counts {
    std::size_t killed = 0;
    std::size_t timed_out = 0;
    std::size_t survived = 0;
    std::size_t stillborn = 0;
};

counts count_of(const mutation_results& results)
{
    counts counted;
    for (const mutant_outcome& outcome : results.outcomes) {
        // The conditional chain yields the chosen field itself, not a copy, because all its
        // branches are lvalues of one type; that is why ++ can act on it. A status that is none of
        // the three named is counted as stillborn.
        ++(outcome.status == mutant_status::killed      ? counted.killed
           : outcome.status == mutant_status::timed_out ? counted.timed_out
           : outcome.status == mutant_status::survived  ? counted.survived
                                                        : counted.stillborn);
    }
    return counted;
}

// For each test, the killed mutants that it alone kills (every test run),
// or that it killed first (each mutant stopped at its first killing test).
std::vector<std::size_t> sole_kills(const mutation_results& results)
{
    std::vector<std::size_t> kills(results.test_names.size(), 0);
    for (const mutant_outcome& outcome : results.outcomes) {
        if (!is_killed(outcome.status)) {
            continue;
        }
        // A killed outcome must have a valid killer here: a negative index cast to size_t would
        // reach far outside the vector. With every test run, only a single entry in kills earns
        // credit: {2} credits test 2, while {0, 2} credits nobody.
        if (!results.every_test) {
            ++kills[static_cast<std::size_t>(outcome.killer)];
        } else if (outcome.kills.size() == 1) {
            ++kills[static_cast<std::size_t>(outcome.kills.front())];
        }
    }
    return kills;
}

// Test names, paths and source fragments pass through here before they are printed; the JSON uses
// json_string instead.
std::string shown(const std::string& text) { return escaped_for_terminal(text); }

// The index serves for the outcome and the mutant alike, and results.source must be set.
std::string diff_of(const mutation_results& results, std::size_t i)
{
    return shown(mutant_diff(results.shown_path, results.source->mutants[i]));
}

// The whole must not be 0; print_report returns before this call when no mutant was judged. 1 of 3
// gives "33.3%".
std::string percent(std::size_t part, std::size_t whole)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f%%",
                  100.0 * static_cast<double>(part) / static_cast<double>(whole));
    return text;
}

// "1 test", "2 tests".
std::string counted_words(std::size_t count, const char* thing)
{
    return std::to_string(count) + " " + thing + (count == 1 ? "" : "s");
}

}  // namespace

// The greedy choice gives a small set, not always the least possible one. With kills {0, 1}, {1}
// and {2}, the gains are 1, 2, 1, so test 1 is taken; then 0, 0, 1, so test 2; the result is {1,
// 2}. The tests come in the order chosen, not by index.
std::vector<int> smallest_killing_set(const mutation_results& results)
{
    std::vector<bool> covered(results.outcomes.size(), false);
    for (std::size_t i = 0; i < results.outcomes.size(); ++i) {
        // Mutants that were not killed start as covered, so they add no gain.
        covered[i] = !is_killed(results.outcomes[i].status);
    }
    std::vector<int> chosen;
    for (;;) {
        std::vector<std::size_t> gain(results.test_names.size(), 0);
        for (std::size_t i = 0; i < results.outcomes.size(); ++i) {
            if (!covered[i]) {
                for (const int test : results.outcomes[i].kills) {
                    ++gain[static_cast<std::size_t>(test)];
                }
            }
        }
        // max_element returns the first of equal gains, so the test with the lowest index wins a
        // tie and the same results give the same set.
        const auto best = std::max_element(gain.begin(), gain.end());
        // The end iterator means there are no tests. A gain of 0 ends the loop even if a killed
        // mutant has an empty kills list; otherwise each round covers at least one more mutant, so
        // the loop must finish.
        if (best == gain.end() || *best == 0) {
            return chosen;
        }
        const int test = static_cast<int>(best - gain.begin());
        chosen.push_back(test);
        for (std::size_t i = 0; i < results.outcomes.size(); ++i) {
            const std::vector<int>& kills = results.outcomes[i].kills;
            covered[i] = covered[i] || std::find(kills.begin(), kills.end(), test) != kills.end();
        }
    }
}

void print_report(std::FILE* out, const mutation_results& results)
{
    const counts counted = count_of(results);
    const std::size_t total = results.outcomes.size();
    // Stillborn mutants leave the denominator: 10 mutants with 2 stillborn and 6 killed score 6 of
    // 8, 75.0%.
    const std::size_t judged = total - counted.stillborn;
    std::fprintf(out,
                 "kav-mutate: %s of %s on %s: %zu killed, %zu killed by time, %zu survived, %zu "
                 "stillborn\n",
                 counted_words(total, "mutant").c_str(), shown(results.shown_path).c_str(),
                 counted_words(results.test_names.size(), "test").c_str(), counted.killed,
                 counted.timed_out, counted.survived, counted.stillborn);
    // Returning here keeps the division in percent away from 0, and leaves out the lists of tests,
    // which would have no kill to show.
    if (judged == 0) {
        std::fputs("mutation score: none, no mutant compiled\n", out);
        return;
    }
    const std::size_t killed = counted.killed + counted.timed_out;
    std::fprintf(out, "mutation score: %zu of %zu (%s), killed / (mutants - stillborn)\n", killed,
                 judged, percent(killed, judged).c_str());
    // Prints the mutants of one status under a title, or nothing at all when there are none. The
    // count comes from the same tally as the summary line, so the heading agrees with the entries
    // below it.
    const auto list = [&](mutant_status status, const char* title, std::size_t count) {
        if (count == 0) {
            return;
        }
        std::fprintf(out, "%s (%zu):\n", title, count);
        for (std::size_t i = 0; i < total; ++i) {
            const mutant_outcome& outcome = results.outcomes[i];
            if (outcome.status != status) {
                continue;
            }
            std::fprintf(out, "  mutant %d: %s", results.source->mutants[i].number,
                         diff_of(results, i).c_str());
            if (status == mutant_status::timed_out) {
                std::fprintf(
                    out, " (on %s)",
                    shown(results.test_names[static_cast<std::size_t>(outcome.killer)]).c_str());
            }
            std::fputc('\n', out);
            // The hunted entries are read only when a hunt ran, as the vector need not be filled
            // otherwise.
            if (status == mutant_status::survived && results.hunting) {
                const hunted_test& hunted = results.hunted[i];
                if (hunted.found) {
                    std::fprintf(out, "    killed by %s: %s\n", shown(hunted.saved).c_str(),
                                 shown(hunted.how).c_str());
                } else {
                    std::fprintf(out, "    no test found in %d runs (likely equivalent)\n",
                                 hunted.runs);
                }
            }
        }
    };
    // Survivors come first, as they show what the tests miss. Mutants killed by a failed test are
    // only counted, not listed.
    list(mutant_status::survived, "survived", counted.survived);
    list(mutant_status::timed_out, "killed by time", counted.timed_out);

    const std::vector<std::size_t> kills = sole_kills(results);
    std::vector<std::size_t> order(kills.size());
    for (std::size_t t = 0; t < order.size(); ++t) {
        order[t] = t;
    }
    // Sorting indices leaves kills in place, and the stable sort keeps tests with equal kills in
    // the set's order: kills of 0, 3, 3 give the order 1, 2, 0.
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return kills[a] > kills[b]; });
    std::fputs(results.every_test
                   ? "tests by the mutants each alone kills:\n"
                   : "tests by the mutants each killed first (each mutant stops at the first test "
                     "that kills it; --every-test for the mutants each alone kills):\n",
               out);
    // The names are escaped as they are stored, so they are printed below as they are.
    std::vector<std::string> idle;
    for (const std::size_t t : order) {
        if (kills[t] == 0) {
            idle.push_back(shown(results.test_names[t]));
        } else {
            std::fprintf(out, "  %4zu  %s\n", kills[t], shown(results.test_names[t]).c_str());
        }
    }
    // The heading has no line end: the idle names follow on the same line, and " none" stands
    // there if the list is empty.
    std::fputs(results.every_test ? "tests that kill nothing no other test kills:"
                                  : "tests that killed no mutant first:",
               out);
    for (const std::string& name : idle) {
        std::fprintf(out, " %s", name.c_str());
    }
    std::fputs(idle.empty() ? " none\n" : "\n", out);
    const std::vector<int> smallest = smallest_killing_set(results);
    std::fprintf(out,
                 "a smallest set of tests that kills every killed mutant (greedy set cover%s): "
                 "%s\n",
                 results.every_test ? "" : " over the kills seen",
                 counted_words(smallest.size(), "test").c_str());
    for (const int t : smallest) {
        std::fprintf(out, "  %s\n", shown(results.test_names[static_cast<std::size_t>(t)]).c_str());
    }
}

// The whole document is built in memory before the output is opened. Each text from the results
// goes through json_string, which supplies the quotes too.
bool write_json(const std::string& path, const mutation_results& results)
{
    const counts counted = count_of(results);
    const std::size_t total = results.outcomes.size();
    std::string json = "{\n  \"solution\": " + json_string(results.shown_path) +
                       ",\n  \"every_test\": " + (results.every_test ? "true" : "false") +
                       ",\n  \"killed\": " + std::to_string(counted.killed) +
                       ",\n  \"timed_out\": " + std::to_string(counted.timed_out) +
                       ",\n  \"survived\": " + std::to_string(counted.survived) +
                       ",\n  \"stillborn\": " + std::to_string(counted.stillborn) +
                       ",\n  \"score\": ";
    const std::size_t judged = total - counted.stillborn;
    // The score is a fraction here, not a percentage: 6 of 8 gives 0.75. With nothing judged it is
    // null, as 0 / 0 has no JSON number.
    json += judged == 0 ? "null"
                        : json_number(static_cast<double>(counted.killed + counted.timed_out) /
                                      static_cast<double>(judged));
    json += ",\n  \"mutants\": [";
    for (std::size_t i = 0; i < total; ++i) {
        const mutant& changed = results.source->mutants[i];
        const mutant_outcome& outcome = results.outcomes[i];
        // The comma goes before each entry but the first, so no comma trails the last. The
        // std::string is needed to start the chain, since two character pointers cannot be added.
        json += std::string(i == 0 ? "" : ",") +
                "\n    {\"number\": " + std::to_string(changed.number) +
                ", \"kind\": " + json_string(changed.kind) +
                ", \"file\": " + json_string(results.shown_path) +
                ", \"line\": " + std::to_string(changed.line) +
                ", \"column\": " + std::to_string(changed.column) +
                ", \"before\": " + json_string(changed.before) +
                ", \"after\": " + json_string(changed.after) +
                ", \"status\": " + json_string(status_words(outcome.status)) + ", \"test\": " +
                (outcome.killer < 0
                     ? "null"
                     : json_string(results.test_names[static_cast<std::size_t>(outcome.killer)]));
        // "test" is written for every mutant, null without a killer, but "how" appears only beside
        // a real one.
        if (outcome.killer >= 0) {
            json += ", \"how\": " + json_string(outcome.how);
        }
        // The full list of kills has meaning only when every test was run; otherwise "test"
        // already names the one that stopped the mutant.
        if (results.every_test && is_killed(outcome.status)) {
            json += ", \"kills\": [";
            for (std::size_t k = 0; k < outcome.kills.size(); ++k) {
                json += (k == 0 ? "" : ", ") +
                        json_string(results.test_names[static_cast<std::size_t>(outcome.kills[k])]);
            }
            json += "]";
        }
        // "found_test" is null after a hunt without success, and "hunt_runs" still tells how much
        // was tried.
        if (results.hunting && outcome.status == mutant_status::survived) {
            const hunted_test& hunted = results.hunted[i];
            json += ", \"found_test\": " + (hunted.found ? json_string(hunted.saved) : "null") +
                    ", \"hunt_runs\": " + std::to_string(hunted.runs);
        }
        json += "}";
    }
    json += "\n  ],\n  \"smallest_set\": [";
    const std::vector<int> smallest = smallest_killing_set(results);
    for (std::size_t k = 0; k < smallest.size(); ++k) {
        json += (k == 0 ? "" : ", ") +
                json_string(results.test_names[static_cast<std::size_t>(smallest[k])]);
    }
    json += "]\n}\n";
    if (path == "-") {
        std::fputs(json.c_str(), stdout);
        // Output may still sit in the buffer after fputs, so the flush is what brings a late write
        // error to light.
        return std::fflush(stdout) == 0;
    }
    std::ofstream file(path, std::ios::binary);
    file << json;
    // Closing before the state is read matters: the last buffered bytes are written here, and a
    // full disk may show only now. A file that could not be opened fails the same test.
    file.close();
    return static_cast<bool>(file);
}
