// kav-explain's colours and pictures, the Kattis output visualizer, and what
// the explanations say of seeded random answers, checked against the rules.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cctype>
#include <filesystem>
#include <random>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "expect_verdict.h"
#include "generated_cases.h"
#include "route_oracle.h"
#include "run_program.h"

namespace {

// The goal is position 6 and only 2 is marked, so the answer "1 4" goes 0, 4, 6 in steps of 4 and
// 2 that touch no mark.
const std::string MARKED_2_OF_5 = "5 1\n2\n";

// Whether text is well-formed XML, as far as the pictures need: one root
// element, every tag closed in order, quoted attribute values, only the
// predefined and numeric character references. Not a validator, but it
// catches what a browser or a judge's web page refuses to show.
class xml_checker {
public:
    explicit xml_checker(const std::string& text) : text_(text) {}

    // Empty when well-formed, else what is wrong and where.
    std::string problem()
    {
        // Counts only elements opened at the top level, while open holds the names still to be
        // closed, innermost last.
        int roots = 0;
        std::vector<std::string> open;
        while (at_ < text_.size()) {
            // The longer openings are tried before a bare '<', which would match them all and read
            // them as an element with a bad name.
            if (text_.compare(at_, 4, "<!--") == 0) {
                const std::size_t end = text_.find("-->", at_);
                if (end == std::string::npos) {
                    return where("unclosed comment");
                }
                at_ = end + 3;
            } else if (text_.compare(at_, 2, "<?") == 0) {
                const std::size_t end = text_.find("?>", at_);
                // A declaration may stand only before the root element, so both the stack and the
                // count must still be empty.
                if (end == std::string::npos || !(open.empty() && roots == 0)) {
                    return where("misplaced declaration");
                }
                at_ = end + 2;
            } else if (text_.compare(at_, 2, "</") == 0) {
                at_ += 2;
                const std::string name = read_name();
                // The empty test comes first because back() needs an element. A closing tag with
                // no name needs no test of its own: names on the stack are never empty, so it
                // cannot match.
                if (open.empty() || open.back() != name || !take('>')) {
                    return where("closing tag " + name + " does not match");
                }
                open.pop_back();
            } else if (text_[at_] == '<') {
                ++at_;
                // The count rises only when nothing is open, so nested elements leave it alone. In
                // "<a/><b/>" the first tag makes it 1, and the second finds 1 > 0 and fails.
                if (open.empty() && roots++ > 0) {
                    return where("a second root element");
                }
                const std::string name = read_name();
                if (name.empty()) {
                    return where("a tag without a name");
                }
                // insert() reports through its second value whether the name is new, which is how
                // an attribute given twice in one tag is caught.
                std::set<std::string> attributes;
                for (;;) {
                    skip_spaces();
                    if (take('>')) {
                        open.push_back(name);
                        break;
                    }
                    // A self-closed element is never pushed, as no closing tag will come to pop
                    // it. If it is the root, the document may end right after it.
                    if (text_.compare(at_, 2, "/>") == 0) {
                        at_ += 2;
                        break;
                    }
                    const std::string attribute = read_name();
                    if (attribute.empty() || !attributes.insert(attribute).second || !take('=')) {
                        return where("bad attribute in " + name);
                    }
                    // At the end of the text the zero byte stands in for a quote. It equals
                    // neither kind, so a cut-off tag is reported instead of being read past its
                    // end.
                    const char quote = at_ < text_.size() ? text_[at_] : '\0';
                    if ((quote != '"' && quote != '\'') || !take(quote)) {
                        return where("unquoted value of " + attribute);
                    }
                    // Stops at the same kind of quote that opened the value, so the other kind may
                    // appear inside. If the text ends first there is no problem to name, but the
                    // take that follows fails.
                    const std::string problem = character_data(quote);
                    if (!problem.empty() || !take(quote)) {
                        return where("value of " + attribute + ": " + problem);
                    }
                }
            } else {
                // character_data moves at_ past the run, so its start is kept for the blank test
                // below.
                const std::size_t start = at_;
                const std::string problem = character_data('<');
                if (!problem.empty()) {
                    return where(problem);
                }
                // Blanks around the root are allowed: a newline after "</svg>" makes the search
                // return npos, which is not below the bound.
                if (open.empty() &&
                    text_.find_first_not_of(" \t\r\n", start) < std::min(at_, text_.size())) {
                    return where("text outside the root element");
                }
            }
        }
        // A second root has already been refused, so a count other than 1 means here that no
        // element was found, as in an empty text.
        if (!open.empty() || roots != 1) {
            return "the document ends inside " + (open.empty() ? "nothing" : open.back());
        }
        return "";
    }

private:
    std::string where(const std::string& what) const
    {
        return what + " at byte " + std::to_string(at_);
    }

    // Advances only on a match. A failed take leaves at_ on the offending byte, which is the
    // position that where() reports.
    bool take(char c)
    {
        if (at_ < text_.size() && text_[at_] == c) {
            ++at_;
            return true;
        }
        return false;
    }

    void skip_spaces()
    {
        // The cast matters because isspace is undefined for a negative char, which bytes above 127
        // can be.
        while (at_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[at_]))) {
            ++at_;
        }
    }

    // Returns an empty string and does not move when no name character stands here; the callers
    // turn that into an error.
    std::string read_name()
    {
        const std::size_t start = at_;
        while (at_ < text_.size() && (std::isalnum(static_cast<unsigned char>(text_[at_])) ||
                                      std::string("-_:.").find(text_[at_]) != std::string::npos)) {
            ++at_;
        }
        return text_.substr(start, at_ - start);
    }

    // Text up to end: no '<', and every '&' a reference.
    std::string character_data(char end)
    {
        // Static, so that the pattern is compiled once and not for each run of text.
        static const std::regex reference("&(amp|lt|gt|quot|apos|#[0-9]+|#x[0-9a-fA-F]+);");
        while (at_ < text_.size() && text_[at_] != end) {
            const char c = text_[at_];
            if (c == '<') {
                return "'<' in text";
            }
            // Compared as unsigned, since a signed char would make the bytes of UTF-8 letters
            // negative and thus count them as control bytes.
            if (static_cast<unsigned char>(c) < 32 && c != '\n' && c != '\t' && c != '\r') {
                return "a control byte";
            }
            if (c == '&') {
                std::smatch found;
                // Twelve bytes are enough for a reference as long as &#x10FFFF;, which has 10, and
                // spare copying the rest of the picture. The copy has a name because found keeps
                // iterators into it.
                const std::string rest = text_.substr(at_, 12);
                // The match must begin at this '&'. Without match_continuous, the first '&' in "&
                // &lt;" would pass on the strength of the second.
                if (!std::regex_search(rest, found, reference,
                                       std::regex_constants::match_continuous)) {
                    return "a bare '&'";
                }
                at_ += found.length(0);
                continue;
            }
            ++at_;
        }
        return "";
    }

    // Only a reference, so the text must outlive the checker.
    const std::string& text_;
    std::size_t at_ = 0;
};

// Makes a new checker for each call, because problem() moves at_ through the text and never
// rewinds it.
std::string xml_problem(const std::string& text) { return xml_checker(text).problem(); }

// The texts of the elements that a picture gives class css_class.
std::vector<std::string> texts_of_class(const std::string& svg, const std::string& css_class)
{
    // Finds only elements whose class is the first attribute and whose content has no child
    // elements. References in the content come back as written, not decoded.
    const std::regex text("<text class=\"" + css_class + "\"[^>]*>([^<]*)</text>");
    std::vector<std::string> found;
    for (std::sregex_iterator i(svg.begin(), svg.end(), text), end; i != end; ++i) {
        found.push_back((*i)[1]);
    }
    return found;
}

bool holds(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// A picture for each kind of verdict: the line as its title, the failing
// step drawn in its own class, the window's bounds labelled.
struct picture_case {
    // Becomes part of the test's name through case_name, so it may hold only letters, digits and
    // underscores.
    const char* name;
    std::string instance;
    std::string answer;
    std::string line;  // kav-check's, without its newline
    bool failing_step;
    // In the long-line cases the window is 40 positions wide: 0 to 39 at the start, 99962 to
    // 100001 at the end.
    std::vector<std::string> bounds;  // the window's first and last positions
};

// The stops 4, 8, ... up to last, each after a blank.
std::string stops_by_4(long long last)
{
    std::string stops;
    // Up to 100000 this gives 25000 stops, the count that the long-line answers state. Up to 99988
    // it gives 24997, so the 99990 put after them is stop 24998, whose step is the one that fails.
    for (long long p = 4; p <= last; p += 4) {
        stops += ' ';
        stops += std::to_string(p);
    }
    return stops;
}

// clang-format off
const picture_case PICTURES[] = {
    {"accepted", MARKED_2_OF_5, "1 4", "OK!", false, {"0", "6"}},
    {"step_onto_a_mark", MARKED_2_OF_5, "1 2", "ERROR: Too long step number 1!", true, {"0", "6"}},
    {"last_step", MARKED_2_OF_5, "1 1", "ERROR: Too long last step!", true, {"0", "6"}},
    {"wrong_count", MARKED_2_OF_5, "2 1 4", "ERROR: Wrong min 2. Have to be 1!", false, {"0", "6"}},
    {"bad_integer", MARKED_2_OF_5, "\"<&>\"", "ERROR: Bad integer in output file!", false, {"0", "6"}},
    {"accepted_long_line_shows_its_start", "100000 0\n", "25000" + stops_by_4(100000), "OK!", false, {"0", "39"}},
    // Marks at 99990 and 99995 leave 25000 stops the fewest: the step onto
    // 99990 fails, near the line's end.
    {"step_near_the_end_of_a_long_line", "100000 2\n99990\n99995\n", "25000" + stops_by_4(99988) + " 99990 99994 99998", "ERROR: Too long step number 24998!", true, {"99962", "100001"}},
    {"step_far_beyond_the_line", "100000 0\n", "25000 2000000000", "ERROR: Too long step number 1!", true, {"99962", "100001"}},
};
// clang-format on

void PrintTo(const picture_case& c, std::ostream* os) { *os << c.name; }

// Holds nothing: it only binds the parameter type to the test below, and each case makes a folder
// of its own.
class kav_explain_svg : public testing::TestWithParam<picture_case> {};

// Runs the program without file names, so that it takes kav.inp and kav.out from its working
// folder, and then checks the verdict in the printed text and in the picture.
TEST_P(kav_explain_svg, is_well_formed_and_shows_the_verdict)
{
    const picture_case& c = GetParam();
    const temp_folder folder;
    folder.write("kav.inp", c.instance);
    folder.write("kav.out", c.answer);
    const program_result result = run_program(KAV_EXPLAIN, {"--svg", "picture.svg"}, folder.path());
    // Only the first line is the verdict; the explanation may follow it.
    EXPECT_EQ(result.out.substr(0, result.out.find('\n')), c.line);
    EXPECT_EQ(result.err, "");
    const std::string svg = read_file(folder.file("picture.svg"));
    // The bad_integer case matters most here: its answer is made of characters that would break
    // the XML if the picture quoted them unescaped.
    EXPECT_EQ(xml_problem(svg), "") << svg;
    EXPECT_TRUE(holds(svg, "<title>" + c.line + "</title>")) << svg;
    // Comparing the two booleans also fails a picture that draws a failing step where the case has
    // none.
    EXPECT_EQ(holds(svg, "class=\"failing-step\""), c.failing_step) << svg;
    EXPECT_EQ(texts_of_class(svg, "bound"), c.bounds) << svg;
}

INSTANTIATE_TEST_SUITE_P(verdicts, kav_explain_svg, testing::ValuesIn(PICTURES),
                         case_name<picture_case>);

TEST(kav_explain, writes_the_readmes_picture_byte_for_byte)
{
    const temp_folder folder;
    // Paths start at the source folder because the program runs in a temporary one, where the
    // picture is also written.
    const std::string example = std::string(KAV_SOURCE_DIR) + "/examples/explained/";
    const program_result result = run_program(
        KAV_EXPLAIN, {"--svg", "explained.svg", example + "kav.inp", example + "kav.out"},
        folder.path());
    // The status is 0 although the verdict on this example is an error at step 7, as the next test
    // shows.
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(read_file(folder.file("explained.svg")),
              read_file(std::string(KAV_SOURCE_DIR) + "/docs/explained.svg"))
        << "regenerate docs/explained.svg with: kav-explain --svg docs/explained.svg "
           "examples/explained/kav.inp examples/explained/kav.out";
}

// Options stand anywhere, as getopt_long permutes them: --svg after the two
// files is no visualizer's feedback folder, and nothing waits on standard input.
TEST(kav_explain, takes_options_after_the_files)
{
    const std::string example = std::string(KAV_SOURCE_DIR) + "/examples/explained/";
    const std::string picture = read_file(std::string(KAV_SOURCE_DIR) + "/docs/explained.svg");
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {example + "kav.inp", example + "kav.out", "--svg", "explained.svg"},
             {example + "kav.inp", "--svg=explained.svg", example + "kav.out"},
             {"--svg", "explained.svg", "--", example + "kav.inp", example + "kav.out"}}) {
        const temp_folder folder;
        run_options closed_input;
        // A run that took these words for the visualizer's arguments would need standard input,
        // and with descriptor 0 closed it would fail instead of waiting.
        closed_input.closed_descriptors = {0};
        const program_result result = run_program(KAV_EXPLAIN, args, folder.path(), closed_input);
        // The third argument differs in all three orders (--svg, the answer's path, --), so it
        // tells in a failure which one broke.
        EXPECT_EQ(result.status, 0) << args[2];
        // rfind with position 0 tests for a prefix and does not search the rest of the text.
        EXPECT_EQ(result.out.rfind("ERROR: Too long step number 7!\n", 0), 0U) << args[2];
        EXPECT_EQ(read_file(folder.file("explained.svg")), picture) << args[2];
    }
}

TEST(kav_explain, names_the_instance_it_cannot_read)
{
    const temp_folder folder;
    folder.write("kav.out", "1 4");
    const program_result result = run_program(KAV_EXPLAIN, {"absent.inp"}, folder.path());
    EXPECT_EQ(result.out, "FAIL: Missing input file!\n");
    EXPECT_EQ(result.err, "kav-explain: cannot read absent.inp: No such file or directory\n");
    // The expected status comes from kav-check in the same folder, which has no kav.inp either, so
    // the two programs must agree on it.
    EXPECT_EQ(result.status, run_program(KAV_CHECK, {}, folder.path()).status);

    // The unreadable instance does not stop the attempt to write the picture, so both failures are
    // reported, in this order.
    const program_result unwritable = run_program(
        KAV_EXPLAIN, {"--svg", "no/such/folder/picture.svg", "absent.inp"}, folder.path());
    EXPECT_EQ(unwritable.err, "kav-explain: cannot read absent.inp: No such file or directory\n"
                              "kav-explain: cannot write no/such/folder/picture.svg\n");
}

#ifdef KAV_SCRIPT
// Runs kav-explain on a terminal, as script(1) gives it one; the terminal
// turns each newline into CR LF.
program_result explain_on_a_terminal(const temp_folder& folder,
                                     const std::vector<std::string>& environment)
{
    run_options options;
    options.environment = environment;
    // The option -e makes script return the command's own status, which the test compares with the
    // plain run's. -q leaves out script's own messages, and /dev/null takes the recording.
    program_result result = run_program(KAV_SCRIPT, {"-qec", std::string(KAV_EXPLAIN), "/dev/null"},
                                        folder.path(), options);
    result.out = std::regex_replace(result.out, std::regex("\r\n"), "\n");
    return result;
}

TEST(kav_explain, colours_marks_and_the_failing_step_only_on_a_terminal)
{
    const temp_folder folder;
    folder.write("kav.inp", MARKED_2_OF_5);
    folder.write("kav.out", "1 2");
    // This output is captured and not a terminal, so it serves as the uncoloured text that the
    // terminal runs are measured against.
    const program_result plain = run_program(KAV_EXPLAIN, {}, folder.path());
    EXPECT_FALSE(holds(plain.out, "\x1b[")) << plain.out;

    const program_result coloured = explain_on_a_terminal(folder, {});
    EXPECT_EQ(coloured.status, plain.status);
    EXPECT_TRUE(holds(coloured.out, "\x1b[31mx\x1b[0m")) << coloured.out;
    // Checks that the colour is reset right after the carets, whichever colour they have.
    EXPECT_TRUE(holds(coloured.out, "^^^\x1b[0m")) << coloured.out;
    // The colours change nothing else.
    EXPECT_EQ(std::regex_replace(coloured.out, std::regex("\x1b\\[[0-9;]*m"), ""), plain.out);

    // Any non-empty NO_COLOR must give exactly the plain text, even on a terminal.
    EXPECT_EQ(explain_on_a_terminal(folder, {"NO_COLOR=1"}).out, plain.out);
    // An empty NO_COLOR does not count.
    EXPECT_EQ(explain_on_a_terminal(folder, {"NO_COLOR="}).out, coloured.out);
}
#endif

// The output visualizer, called as the Kattis format calls the output
// validator: two images in the feedback folder, and nothing else.
TEST(kav_explain_visualizer, writes_only_its_two_images)
{
    struct visualized {
        const char* answer;
        bool failing_step;
        bool shortest_route;
    };
    // With 2 marked and the goal at 6, the four answers are accepted, fail at step 1, take legal
    // steps but one stop too many, and hold no integer. Only the third calls for a shortest route.
    for (const visualized& v : {visualized{"1 4", false, false}, visualized{"1 2", true, false},
                                visualized{"2 1 4", false, true}, visualized{"x", false, false}}) {
        const temp_folder folder;
        folder.write("in", MARKED_2_OF_5);
        folder.write("ans", "1 3\n");
        folder.write("team", v.answer);
        // The folder has to exist beforehand: the visualizer does not create it, as the last
        // visualizer test shows.
        mkdir(folder.file("feedback").c_str(), 0755);
        // The team's answer arrives on standard input, and case_sensitive stands for the extra
        // arguments a problem may pass to its validator.
        const program_result result =
            run_program(KAV_EXPLAIN, {"in", "ans", "feedback", "case_sensitive"}, folder.path(),
                        folder.file("team"));
        EXPECT_EQ(result.status, 0) << v.answer;
        EXPECT_EQ(result.out, "") << v.answer;
        EXPECT_EQ(result.err, "") << v.answer;
        // Collects every name in the folder, so that the comparison also catches a stray file.
        std::set<std::string> written;
        for (const auto& entry : std::filesystem::directory_iterator(folder.file("feedback"))) {
            written.insert(entry.path().filename().string());
        }
        EXPECT_EQ(written, (std::set<std::string>{"judgeimage.svg", "teamimage.svg"}));
        const std::string judge = read_file(folder.file("feedback/judgeimage.svg"));
        const std::string team = read_file(folder.file("feedback/teamimage.svg"));
        EXPECT_EQ(xml_problem(judge), "") << v.answer;
        EXPECT_EQ(xml_problem(team), "") << v.answer;
        EXPECT_EQ(holds(judge, "class=\"failing-step\""), v.failing_step) << v.answer;
        EXPECT_EQ(holds(team, "class=\"failing-step\""), v.failing_step) << v.answer;
        // The jury's route is the jury's.
        EXPECT_EQ(holds(judge, "shortest-route"), v.shortest_route) << v.answer;
        EXPECT_FALSE(holds(team, "shortest-route")) << v.answer;
    }
}

TEST(kav_explain_visualizer, closed_standard_input_fails_the_visualizer)
{
    const temp_folder folder;
    folder.write("in", MARKED_2_OF_5);
    // An empty jury answer is enough, as the complaint below is about standard input alone.
    folder.write("ans", "");
    mkdir(folder.file("feedback").c_str(), 0755);
    run_options closed;
    closed.closed_descriptors = {0};
    const program_result result =
        run_program(KAV_EXPLAIN, {"in", "ans", "feedback"}, folder.path(), closed);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err,
              "kav-explain: standard input is closed: there is no team output to draw\n");
    // The failure must come before any image is begun, leaving no half-finished feedback.
    EXPECT_TRUE(std::filesystem::is_empty(folder.file("feedback")));
}

TEST(kav_explain_visualizer, an_unwritable_feedback_folder_fails_the_visualizer)
{
    const temp_folder folder;
    folder.write("in", MARKED_2_OF_5);
    folder.write("ans", "");
    folder.write("team", "1 2");
    // The folder named absent is never made, so neither image can be written there.
    const program_result result =
        run_program(KAV_EXPLAIN, {"in", "ans", "absent"}, folder.path(), folder.file("team"));
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "kav-explain: cannot write the images in absent\n");
}

// The checker's step rule, over the brute force's marks: a position off
// the line counts as free.
bool step_allowed(const std::vector<bool>& marked, long long from, long long to, bool end_counts)
{
    // Mutated answers can leave the line at either end, so the range is tested before marked is
    // indexed.
    const auto is_marked = [&](long long p) {
        return p >= 0 && p < static_cast<long long>(marked.size()) && marked[p];
    };
    const long long length = to - from;
    // Length 1 or less passes whatever the marks, and that includes standing still and going back.
    // With only 2 marked, 2 to 3 is allowed, 2 to 4 is not, and 1 to 4 is. For the last step
    // end_counts is false, so only its start is consulted.
    return length <= 1 || (length <= 4 && !is_marked(from) && !(end_counts && is_marked(to)));
}

// Whether the explanation gives the reasons that the marks give for a step
// the rule rejects: too long, and which of its consulted ends is marked.
void expect_reasons(const std::string& explained, const std::vector<bool>& marked, long long from,
                    long long to, bool end_counts, const std::string& context)
{
    const auto is_marked = [&](long long p) {
        return p >= 0 && p < static_cast<long long>(marked.size()) && marked[p];
    };
    const bool start = is_marked(from);
    const bool end = end_counts && is_marked(to);
    const std::string a = std::to_string(from);
    const std::string b = std::to_string(to);
    EXPECT_EQ(holds(explained, "a step may be at most 4 long"), to - from > 4) << context;
    EXPECT_EQ(holds(explained, "both " + a + " and " + b +
                                   " are marked: a step longer than 1 "
                                   "may neither start nor end"),
              start && end)
        << context;
    // The leading space keeps position 2 from being found at the end of 12. The three sentences
    // about marks exclude one another.
    EXPECT_EQ(holds(explained, " " + a + " is marked: a step longer than 1 may not start"),
              start && !end)
        << context;
    EXPECT_EQ(holds(explained, " " + b + " is marked: a step longer than 1 may not end"),
              end && !start)
        << context;
}

// The integers after a prefix on a line of text.
std::vector<long long> numbers_after(const std::string& text, const std::string& prefix)
{
    // A missing prefix gives an empty list, which the caller relies on when the shortest route has
    // no stops.
    const std::size_t start = text.find(prefix);
    if (start == std::string::npos) {
        return {};
    }
    const std::size_t end = text.find('\n', start);
    // If no newline follows, end is npos and the length comes out huge; substr then cuts it to
    // what is left of the text.
    return parse_answer(text.substr(start + prefix.size(), end - start - prefix.size()));
}

class explanation_properties : public testing::TestWithParam<int> {};

// The range leaves out its end, so the shards are 0 to 3 and their seeds 500 to 503.
INSTANTIATE_TEST_SUITE_P(shards, explanation_properties, testing::Range(0, 4));

// Over seeded random instances and mutated answers: the failing step named
// is the answer's first that breaks the rule, the shortest route given is
// accepted with the fewest stops, and the team never sees that route.
TEST_P(explanation_properties, name_the_failing_step_and_a_shortest_route_that_checks)
{
    std::mt19937 random(500 + GetParam());
    const std::regex step_line(
        "Step ([0-9]+) goes from (-?[0-9]+) to (-?[0-9]+) \\(length (-?[0-9]+)\\)");
    const std::regex last_step_line(
        "The last step goes from (-?[0-9]+) to the goal ([0-9]+) \\(length (-?[0-9]+)\\)");
    int steps_seen = 0;
    int routes_seen = 0;
    for (int round = 0; round < 40; ++round) {
        const temp_folder folder;
        const std::vector<bool> marked =
            generate_instance(folder, random_generator_args(random, 40));
        const program_result solved = run_program(KAV_SOLVE, {}, folder.path());
        ASSERT_EQ(solved.status, 0);
        const std::vector<long long> shortest = parse_answer(solved.out);
        // The oracle counts steps to the goal, and a route has one stop fewer than steps: 0, 4, 6
        // has two steps and one stop. This does not depend on what kav-solve printed.
        const int fewest = breadth_first_steps(marked).back() - 1;
        mkdir(folder.file("feedback").c_str(), 0755);
        folder.write("jury.ans", "");
        for (int kind = 0; kind < ANSWER_MUTATIONS; ++kind) {
            // Every mutant starts from the solver's answer, so changes do not pile up from one
            // kind to the next.
            const std::vector<long long> answer = mutate_answer(shortest, kind, random);
            folder.write("kav.out", format_answer(answer));
            const std::string context =
                read_file(folder.file("kav.inp")) + "answer " + format_answer(answer);
            const program_result checked = run_program(KAV_CHECK, {}, folder.path());
            const program_result explained = run_program(KAV_EXPLAIN, {}, folder.path());
            // The explanation must open with the checker's whole output. Without that the
            // sentences parsed below would explain some other verdict.
            ASSERT_EQ(explained.out.substr(0, checked.out.size()), checked.out) << context;
            EXPECT_EQ(explained.status, checked.status) << context;

            // The route as the answer gives it, from 0 to the goal.
            std::vector<long long> route = {0};
            // Skips the count in front: with the goal at 6, the answer "1 2" becomes 0, 2, 6, and
            // step k runs from route[k - 1] to route[k].
            route.insert(route.end(), answer.begin() + 1, answer.end());
            route.push_back(static_cast<long long>(marked.size()) - 1);
            std::smatch found;
            if (std::regex_search(explained.out, found, step_line)) {
                ++steps_seen;
                const std::size_t k = std::stoul(found[1]);
                // The step into the goal has a sentence of its own, so a numbered step must end
                // before the route's last entry. This is an assertion because k is used as an
                // index next.
                ASSERT_LT(k, route.size() - 1) << context;
                EXPECT_EQ(std::stoll(found[2]), route[k - 1]) << context;
                EXPECT_EQ(std::stoll(found[3]), route[k]) << context;
                EXPECT_EQ(std::stoll(found[4]), route[k] - route[k - 1]) << context;
                EXPECT_FALSE(step_allowed(marked, route[k - 1], route[k], true)) << context;
                expect_reasons(explained.out, marked, route[k - 1], route[k], true, context);
                // All the steps before it must be legal, which makes the named step the first that
                // fails.
                for (std::size_t j = 1; j < k; ++j) {
                    EXPECT_TRUE(step_allowed(marked, route[j - 1], route[j], true)) << context;
                }
            } else if (std::regex_search(explained.out, found, last_step_line)) {
                ++steps_seen;
                const std::size_t last = route.size() - 1;
                EXPECT_EQ(std::stoll(found[1]), route[last - 1]) << context;
                EXPECT_EQ(std::stoll(found[2]), route[last]) << context;
                // The last step is judged by its length and its start only, hence false for the
                // end.
                EXPECT_FALSE(step_allowed(marked, route[last - 1], route[last], false)) << context;
                expect_reasons(explained.out, marked, route[last - 1], route[last], false, context);
            }
            if (holds(checked.out, "Wrong min")) {
                ++routes_seen;
                std::vector<long long> jury_route =
                    numbers_after(explained.out, "A shortest route:");
                if (fewest == 0) {
                    // The sentence for this case has no colon after "route", so numbers_after
                    // found nothing and the list is empty.
                    EXPECT_TRUE(holds(explained.out, "A shortest route has no stops")) << context;
                }
                // Puts the count in front to give the list an answer's form: the stop 4 becomes 1
                // 4, and no stops become 0.
                jury_route.insert(jury_route.begin(), fewest);
                EXPECT_TRUE(is_shortest_route(marked, jury_route)) << context << explained.out;
                folder.write("route.out", format_answer(jury_route));
                // The route is also fed back to the program as an answer, and must be accepted
                // with nothing more to explain.
                EXPECT_EQ(run_program(KAV_EXPLAIN, {"kav.inp", "route.out"}, folder.path()).out,
                          "OK!\n")
                    << context;
            }

            // The jury's feedback is the setter's view; the team's leaves out
            // the jury's route.
            const program_result kattis =
                run_program(KAV_CHECK_KATTIS, {"kav.inp", "jury.ans", "feedback"}, folder.path(),
                            folder.file("kav.out"));
            EXPECT_EQ(read_file(folder.file("feedback/judgemessage.txt")), explained.out)
                << context;
            // In the Kattis format 43 is the status for a wrong answer; the team's message is read
            // only then.
            if (kattis.status == 43) {
                const std::string team = read_file(folder.file("feedback/teammessage.txt"));
                EXPECT_FALSE(holds(team, "shortest route")) << context << team;
            }
            // The feedback folder serves all kinds of a round, so a message left here could be
            // taken for the next answer's. Removing a file that does not exist is no error.
            std::filesystem::remove(folder.file("feedback/teammessage.txt"));
        }
    }
    // Most checks above sit behind a match on the program's wording. If that wording changed they
    // would be skipped without a sound, and these counts turn that into a failure.
    EXPECT_GT(steps_seen, 0);
    EXPECT_GT(routes_seen, 0);
}

}  // namespace
