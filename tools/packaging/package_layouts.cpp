#include "package_layouts.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "package_files.h"
#include "package_output.h"
#include "statement.h"

namespace fs = std::filesystem;

const invalid_test INVALID_TESTS[] = {
    {"blank_added", "5  1\n2\n"},
    {"blank_at_the_end_of_a_line", "5 1 \n2\n"},
    {"newline_added", "5 1\n\n2\n"},
    {"leading_zero", "5 1\n02\n"},
    {"sign", "5 1\n+2\n"},
    {"crlf_line_ends", "5 1\r\n2\r\n"},
    {"no_final_newline", "5 1\n2"},
    {"positions_out_of_order", "5 2\n3\n2\n"},
    {"position_repeated", "5 2\n2\n2\n"},
};
const std::size_t INVALID_TEST_COUNT = sizeof INVALID_TESTS / sizeof INVALID_TESTS[0];

namespace {

// Outputs for the output validator, each on a small instance: the invalid
// ones (data/invalid_output/) one for each of kav-check's rejections, where
// it is the first thing wrong; the valid ones (data/valid_output/) other
// shortest routes than the jury's. A missing output file has no place here:
// the team's output is the validator's standard input, and an empty one
// stands for it.
struct output_case {
    const char* name;
    const char* instance;
    const char* answer;
    const char* output;
    const char* line;  // kav-check's line for it; "" for a valid output
    bool trailing;     // rejected only where trailing output is
};
constexpr output_case OUTPUT_CASES[] = {
    {"empty_output", "5 1\n2\n", "1\n3\n", "\n", "ERROR: Empty output file!", false},
    {"bad_integer", "5 1\n2\n", "1\n3\n", "1\nthree\n", "ERROR: Bad integer in output file!",
     false},
    {"wrong_min", "5 1\n2\n", "1\n3\n", "2\n1\n4\n", "ERROR: Wrong min 2. Have to be 1!", false},
    {"output_incomplete", "5 1\n2\n", "1\n3\n", "1\n", "ERROR: Output imcomplete!", false},
    {"too_long_step", "8 1\n5\n", "2\n4\n8\n", "2\n3\n5\n", "ERROR: Too long step number 2!",
     false},
    {"too_long_last_step", "5 1\n2\n", "1\n3\n", "1\n1\n", "ERROR: Too long last step!", false},
    {"word_after_the_last_stop", "5 1\n2\n", "1\n3\n", "1\n3\nhello\n",
     "ERROR: Output after the last stop!", true},
    {"number_after_the_last_stop", "5 1\n2\n", "1\n3\n", "1 3 4\n",
     "ERROR: Output after the last stop!", true},
    {"the_other_stop", "5 1\n2\n", "1\n3\n", "1\n4\n", "", false},
    {"a_step_of_1_first", "8 0\n", "2\n4\n8\n", "2\n1\n5\n", "", false},
    {"on_one_line", "8 0\n", "2\n4\n8\n", "2 3 7\n", "", false},
};

// A limit in seconds as YAML writes a float: "1.0", "2.5".
std::string seconds_as_float(const std::string& seconds)
{
    return seconds.find('.') == std::string::npos ? seconds + ".0" : seconds;
}

// The validator flag that makes kav-check-kattis reject trailing output.
constexpr const char* REJECT_TRAILING_OUTPUT = "reject_trailing_output";

// A line of index.txt: where the test is, its name, N, M, the stop count
// of its answer and the package's submissions it kills (- for none).
std::string index_line(const std::string& entry, const made_test& test)
{
    std::string kills;
    for (const std::string& submission : test.plan.kills) {
        kills += (kills.empty() ? "" : ",") + submission;
    }
    return entry + " " + test.plan.name + " " + std::to_string(test.n) + " " +
           std::to_string(test.m) + " " + std::to_string(test.stops) + " " +
           (kills.empty() ? "-" : kills) + "\n";
}

std::string numbered(std::size_t number, std::size_t total)
{
    const int width = total < 100 ? 2 : 3;
    char text[24];
    std::snprintf(text, sizeof text, "%0*zu", width, number);
    return text;
}

// A YAML scalar in double quotes, for text a setter gave.
std::string quoted(const std::string& text)
{
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
        }
        out += c;
    }
    return out + "\"";
}

// The lines of problem.yaml both Kattis layouts share; the legacy format
// names the authors author, version 2025-09 credits.
std::string metadata_lines(const problem_metadata& metadata, bool legacy)
{
    std::string yaml = "uuid: " + metadata.uuid + "\n";
    if (!metadata.credits.empty()) {
        yaml += legacy ? "author: " + quoted(metadata.credits) + "\n"
                       : "credits:\n  authors: " + quoted(metadata.credits) + "\n";
    }
    if (!metadata.source.empty()) {
        yaml += "source: " + quoted(metadata.source) + "\n";
    }
    yaml += "license: " + metadata.license + "\n";
    if (!metadata.rights_owner.empty()) {
        yaml += "rights_owner: " + quoted(metadata.rights_owner) + "\n";
    }
    return yaml;
}

// The embedded files of one part (their paths start with part, a folder's
// name and its slash), written under folder with that part's name taken off.
void write_part(const char* part, const fs::path& folder)
{
    const std::size_t length = std::strlen(part);
    for (std::size_t i = 0; i < PACKAGE_FILE_COUNT; ++i) {
        const package_file& file = PACKAGE_FILES[i];
        if (std::strncmp(file.path, part, length) == 0) {
            write_file(folder / (file.path + length), file.content, file.executable);
        }
    }
}

// A program folder as the Kattis formats build it: the sources of part, and
// the build script that makes `run` of them.
void write_program(const char* part, const fs::path& folder)
{
    write_part(part, folder);
    for (std::size_t i = 0; i < PACKAGE_FILE_COUNT; ++i) {
        if (std::strcmp(PACKAGE_FILES[i].path, "build") == 0) {
            write_file(folder / "build", PACKAGE_FILES[i].content, true);
        }
    }
}

// The tests as the Kattis formats hold them: data/sample/ and data/secret/,
// .in beside .ans, numbered within their group.
std::string write_kattis_data(const fs::path& root, const std::vector<made_test>& tests,
                              written_package& written)
{
    std::size_t totals[2] = {0, 0};
    for (const made_test& test : tests) {
        ++totals[test.plan.sample ? 0 : 1];
    }
    std::size_t numbers[2] = {0, 0};
    std::string index;
    for (const made_test& test : tests) {
        const int group = test.plan.sample ? 0 : 1;
        const std::string folder = group == 0 ? "data/sample/" : "data/secret/";
        const std::string stem = numbered(++numbers[group], totals[group]) + "_" + test.plan.name;
        write_file(root / (folder + stem + ".in"), test.instance);
        write_file(root / (folder + stem + ".ans"), test.answer);
        index += index_line(folder + stem, test);
    }
    written.samples = totals[0];
    written.secret = totals[1];
    return index;
}

void write_submissions(const fs::path& root) { write_part("submissions/", root / "submissions"); }

std::string write_kattis(const problem_metadata& metadata, const fs::path& root,
                         const std::vector<made_test>& tests, written_package& written)
{
    const bool strict = metadata.reject_trailing_output;
    write_file(
        root / "problem.yaml",
        "# The route task \"kav\", judged by kav-check's own code (output_validators/).\n"
        "name: Kav\n" +
            metadata_lines(metadata, true) + "validation: custom\n" +
            (strict ? std::string("validator_flags: ") + REJECT_TRAILING_OUTPUT + "\n" : "") +
            "limits:\n  memory: " + std::to_string(metadata.memory_limit) + "\n");
    write_file(root / ".timelimit", metadata.time_limit + "\n");
    write_file(root / "problem_statement/problem.en.tex", statement_tex(strict));
    write_file(root / "problem_statement/problem.pdf", statement_pdf(strict));
    write_file(root / "problem_statement/problem.html", statement_html(strict));
    write_program("output_validator/", root / "output_validators/kav_check");
    write_program("input_validator/", root / "input_validators/kav_validate");
    write_submissions(root);
    return write_kattis_data(root, tests, written);
}

// A scalar in single quotes, its quotes doubled.
std::string yaml_quoted(const std::string& text)
{
    std::string quoted = "'";
    for (const char c : text) {
        quoted += c == '\'' ? "''" : std::string(1, c);
    }
    return quoted + "'";
}

// data/invalid_output/ and data/valid_output/: each case's .in, .ans, the
// .out the validator judges and its test case's .yaml, whose description
// says what the validator must make of it (an invalid one's line at its
// end), numbered within its group.
std::string write_output_cases(const fs::path& root, bool strict, written_package& written)
{
    std::vector<const output_case*> groups[2];
    for (const output_case& output : OUTPUT_CASES) {
        const bool valid = output.line[0] == '\0';
        if (valid || !output.trailing || strict) {
            groups[valid ? 1 : 0].push_back(&output);
        }
    }
    std::string index;
    for (const int group : {0, 1}) {
        const std::string folder = group == 0 ? "data/invalid_output/" : "data/valid_output/";
        for (std::size_t i = 0; i < groups[group].size(); ++i) {
            const output_case& output = *groups[group][i];
            const std::string stem =
                folder + numbered(i + 1, groups[group].size()) + "_" + output.name;
            write_file(root / (stem + ".in"), output.instance);
            write_file(root / (stem + ".ans"), output.answer);
            write_file(root / (stem + ".out"), output.output);
            write_file(root / (stem + ".yaml"),
                       "description: " +
                           yaml_quoted(group == 0 ? std::string("The output validator must reject "
                                                                "it, with kav-check's line: ") +
                                                        output.line
                                                  : "Another shortest route than the jury's: the "
                                                    "output validator must accept it.") +
                           "\n");
            index += stem + " " + output.name + (group == 0 ? " invalid\n" : " valid\n");
        }
    }
    written.invalid_outputs = groups[0].size();
    written.valid_outputs = groups[1].size();
    return index;
}

std::string write_kattis_2025(const problem_metadata& metadata, const fs::path& root,
                              const std::vector<made_test>& tests, written_package& written)
{
    const bool strict = metadata.reject_trailing_output;
    write_file(root / "problem.yaml",
               "problem_format_version: 2025-09\n"
               "type: pass-fail\n"
               "name: Kav\n" +
                   metadata_lines(metadata, false) +
                   "limits:\n  time_limit: " + seconds_as_float(metadata.time_limit) +
                   "\n  memory: " + std::to_string(metadata.memory_limit) + "\n");
    // One statement file per language: the PDF would be a second one.
    write_file(root / "statement/problem.en.tex", statement_tex(strict));
    write_program("output_validator/", root / "output_validator");
    write_program("output_visualizer/", root / "output_visualizer");
    write_program("input_validator/", root / "input_validators/kav_validate");
    write_submissions(root);
    std::string index = write_kattis_data(root, tests, written);
    for (std::size_t i = 0; i < INVALID_TEST_COUNT; ++i) {
        const std::string stem = "data/invalid_input/" + numbered(i + 1, INVALID_TEST_COUNT) + "_" +
                                 INVALID_TESTS[i].name;
        write_file(root / (stem + ".in"), INVALID_TESTS[i].instance);
        index += stem + " " + INVALID_TESTS[i].name + " invalid\n";
    }
    written.invalid_inputs = INVALID_TEST_COUNT;
    if (strict) {
        // The output validator's flag, for every test group the tools look
        // it up for, from a test's folder up to data/.
        const std::string flag =
            std::string("output_validator_args: [") + REJECT_TRAILING_OUTPUT + "]\n";
        for (const char* group :
             {"data/sample", "data/secret", "data/invalid_output", "data/valid_output"}) {
            write_file(root / group / "test_group.yaml", flag);
        }
    }
    return index + write_output_cases(root, strict, written);
}

std::string write_cms(const problem_metadata& metadata, const fs::path& root,
                      const std::vector<made_test>& tests, const fs::path& tools,
                      written_package& written)
{
    std::string public_testcases;
    std::string index;
    for (std::size_t i = 0; i < tests.size(); ++i) {
        const made_test& test = tests[i];
        const std::string number = std::to_string(i);
        if (test.plan.sample) {
            public_testcases += (public_testcases.empty() ? "" : ",") + number;
            ++written.samples;
        } else {
            ++written.secret;
        }
        write_file(root / ("input/input" + number + ".txt"), test.instance);
        write_file(root / ("output/output" + number + ".txt"), test.answer);
        index += index_line("input/input" + number + ".txt", test);
    }
    // Standard input and output ("" for infile and outfile); the checker
    // compares through check/checker. The samples come first and are worth
    // nothing; the secret tests are worth 100 together, all or nothing. The
    // statement is English, and tokens are off.
    write_file(root / "task.yaml", "name: kav\n"
                                   "title: Kav route\n"
                                   "primary_language: en\n"
                                   "time_limit: " +
                                       seconds_as_float(metadata.time_limit) + "\n" +
                                       "memory_limit: " + std::to_string(metadata.memory_limit) +
                                       "\n" + "n_input: " + std::to_string(tests.size()) + "\n" +
                                       "public_testcases: \"" + public_testcases + "\"\n" +
                                       "score_type: GroupMin\n"
                                       "score_type_parameters: [[0, " +
                                       std::to_string(written.samples) + "], [100, " +
                                       std::to_string(written.secret) + "]]\n" +
                                       "token_mode: disabled\n"
                                       "infile: \"\"\noutfile: \"\"\n");
    copy_package_file(tools / "kav-check-cms", root / "check/checker");
    write_file(root / "statement/statement.pdf", statement_pdf(false));
    write_part("submissions/accepted/", root / "sol");
    return index;
}

std::string write_legacy(const fs::path& root, const std::vector<made_test>& tests)
{
    std::string index;
    for (std::size_t i = 0; i < tests.size(); ++i) {
        const made_test& test = tests[i];
        const std::string folder = numbered(i + 1, tests.size()) + "_" + test.plan.name;
        write_file(root / folder / "kav.inp", test.instance);
        write_file(root / folder / "kav.out", test.answer);
        index += index_line(folder, test);
    }
    return index;
}

std::string write_flat(const fs::path& root, const std::vector<made_test>& tests)
{
    std::string index;
    for (std::size_t i = 0; i < tests.size(); ++i) {
        const made_test& test = tests[i];
        const std::string stem = numbered(i + 1, tests.size());
        write_file(root / (stem + ".in"), test.instance);
        write_file(root / (stem + ".ans"), test.answer);
        index += index_line(stem, test);
    }
    return index;
}

}  // namespace

written_package write_layout(layout chosen, const problem_metadata& metadata, const fs::path& root,
                             const std::vector<made_test>& tests, const fs::path& tools)
{
    written_package written;
    std::string index = "test name N M stops kills\n";
    switch (chosen) {
    case layout::kattis:
        index += write_kattis(metadata, root, tests, written);
        break;
    case layout::kattis_2025:
        index += write_kattis_2025(metadata, root, tests, written);
        break;
    case layout::cms:
        index += write_cms(metadata, root, tests, tools, written);
        break;
    case layout::legacy:
        index += write_legacy(root, tests);
        break;
    case layout::flat:
        index += write_flat(root, tests);
        break;
    }
    write_file(root / "index.txt", index);
    if (chosen == layout::legacy || chosen == layout::flat) {
        for (const made_test& test : tests) {
            ++(test.plan.sample ? written.samples : written.secret);
        }
    }
    return written;
}
