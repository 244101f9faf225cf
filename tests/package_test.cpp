// kav-package's test set and problem package, used as a judge would: the
// tree against the Kattis format, its validators built from the package
// alone and run with the format's statuses, its solutions judged.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "expect_verdict.h"
#include "run_program.h"

namespace fs = std::filesystem;

namespace {

// A package made into a fresh folder.
struct made_package {
    // Must stay declared above dir: members are initialised in declaration order, and dir is
    // computed from folder.
    temp_folder folder;
    std::string dir;
    // dir is a path inside the fresh folder, and kav-package itself has to create it. A failed run
    // is recorded with EXPECT, since gtest's ASSERT macros cannot be used in a constructor, so the
    // test body still runs after it, on whatever tree there is.
    explicit made_package(const char* layout) : dir(folder.file("package"))
    {
        const program_result made =
            run_program(KAV_PACKAGE, {"--layout", layout, dir}, folder.path());
        EXPECT_EQ(made.status, 0) << made.err;
    }
};

// Every file of a tree, by its path in the tree.
std::map<std::string, std::string> tree_of(const std::string& dir)
{
    // A map keyed by relative path, so two trees compare equal whatever order the directory
    // iterator walks them in and wherever they stand.
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
        // Folders are skipped here, so an empty folder leaves no trace in the result; entries_of
        // lists folders too.
        if (entry.is_regular_file()) {
            files[fs::relative(entry.path(), dir).string()] = read_file(entry.path().string());
        }
    }
    return files;
}

// Every entry of a folder, recursively, by its path in it.
std::vector<std::string> entries_of(const std::string& dir)
{
    std::vector<std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
        found.push_back(fs::relative(entry.path(), dir).string());
    }
    // Directory iteration has no specified order. The sort lets callers compare the list with ==.
    std::sort(found.begin(), found.end());
    return found;
}

// Lists one folder without going into its subfolders. The extension includes its dot, as in ".in",
// and the results keep dir in front, so they can be opened as they are. The order is that of
// strings: "10.in" comes before "9.in". A dir that is not there makes the iterator throw, which
// fails the test instead of giving an empty list.
std::vector<std::string> files_in(const std::string& dir, const std::string& extension)
{
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(dir)) {
        if (entry.path().extension() == extension) {
            found.push_back(entry.path().string());
        }
    }
    std::sort(found.begin(), found.end());
    return found;
}

// Cuts at the last dot of the whole path, so the path must end in a file name with an extension:
// "data/sample/1.in" gives "data/sample/1", to which callers add ".ans", ".out" or ".yaml".
std::string without_extension(const std::string& path) { return path.substr(0, path.rfind('.')); }

// A name the format allows for a test, and more: lower case letters, digits
// and underscores, starting with a letter or digit.
bool is_plain_name(const std::string& name)
{
    const auto plain = [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); };
    // The first character is tested on its own because an underscore is allowed later but not
    // there: "a_1" passes, "_a" does not.
    return !name.empty() && plain(name[0]) &&
           std::all_of(name.begin(), name.end(), [&](char c) { return plain(c) || c == '_'; });
}

bool is_number(const std::string& text)
{
    // The empty text needs its own test, since all_of is true for an empty range.
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The command goes through sh -c, so quoting in it is the caller's job, and a relative program
// such as ./build is looked up in cwd.
program_result shell(const std::string& command, const std::string& cwd)
{
    return run_program("/bin/sh", {"-c", command}, cwd);
}

// Builds a packaged validator with its own build script, as the judge does.
std::string build_validator(const std::string& folder)
{
    // The script runs inside its own folder and is expected to leave its program there under the
    // name run. A failed build is recorded but the path is returned all the same, so the runs that
    // follow fail as well.
    const program_result built = shell("./build", folder);
    EXPECT_EQ(built.status, 0) << built.err;
    return folder + "/run";
}

// The data of the Kattis layouts: data/sample and data/secret, .in beside
// .ans, every test in index.txt; returns how many tests.
std::size_t expect_kattis_data(const std::string& dir)
{
    // Read once and searched below for an entry for each test.
    const std::string index = read_file(dir + "/index.txt");
    std::size_t tests = 0;
    for (const char* group : {"sample", "secret"}) {
        const std::string data = dir + "/data/" + group;
        const std::vector<std::string> inputs = files_in(data, ".in");
        // Without this a group with no inputs would pass, because the loop below would have
        // nothing to check.
        EXPECT_FALSE(inputs.empty()) << group;
        // Equal counts, together with the check below that each .in has its .ans, mean that no
        // answer stands without an input.
        EXPECT_EQ(files_in(data, ".ans").size(), inputs.size()) << group;
        for (const std::string& input : inputs) {
            const std::string stem = fs::path(input).stem().string();
            EXPECT_TRUE(is_plain_name(stem)) << stem;
            EXPECT_TRUE(fs::is_regular_file(without_extension(input) + ".ans")) << input;
            // The blank after the stem makes the whole name match: the entry of test 10 does not
            // count for test 1, as "data/sample/1 " is not found in "data/sample/10 ".
            EXPECT_NE(index.find(std::string("data/") + group + "/" + stem + " "),
                      std::string::npos)
                << stem;
        }
        tests += inputs.size();
    }
    return tests;
}

// Looks at the owner's execute bit and no other.
bool is_executable(const std::string& path)
{
    return (fs::status(path).permissions() & fs::perms::owner_exec) != fs::perms::none;
}

void expect_pdf(const std::string& path)
{
    const std::string pdf = read_file(path);
    // rfind with position 0 can match at the start alone, so this is a "starts with" test that
    // does not search the rest of the text. The same form is used for messages and other files
    // below.
    EXPECT_EQ(pdf.rfind("%PDF-", 0), 0U) << path;
    EXPECT_NE(pdf.find("%%EOF"), std::string::npos) << path;
    // No date: the same bytes on every run.
    EXPECT_EQ(pdf.find("CreationDate"), std::string::npos) << path;
}

TEST(kattis_package, tree_follows_the_format)
{
    const made_package package("kattis");
    const std::string& dir = package.dir;
    for (const char* required :
         {"problem.yaml", ".timelimit", "problem_statement/problem.en.tex",
          "problem_statement/problem.pdf", "problem_statement/problem.html", "index.txt",
          "output_validators/kav_check/build", "input_validators/kav_validate/build",
          "submissions/accepted/kav.cpp"}) {
        EXPECT_TRUE(fs::is_regular_file(dir + "/" + required)) << required;
    }
    // The whole file is compared, not single keys, so an added, dropped or moved line fails too.
    EXPECT_EQ(read_file(dir + "/problem.yaml"),
              "# The route task \"kav\", judged by kav-check's own code (output_validators/).\n"
              "name: Kav\n"
              "uuid: 0c5b8f3e-7a4d-4e21-9b6f-3d2a1e8c4f57\n"
              "license: public domain\n"
              "validation: custom\n"
              "limits:\n"
              "  memory: 256\n");
    // The time limit has a file of its own in this layout: the problem.yaml compared above holds
    // the memory limit alone.
    EXPECT_EQ(read_file(dir + "/.timelimit"), "1\n");
    expect_pdf(dir + "/problem_statement/problem.pdf");
    EXPECT_EQ(read_file(dir + "/problem_statement/problem.html").rfind("<!DOCTYPE html>", 0), 0U);
    for (const char* script :
         {"output_validators/kav_check/build", "input_validators/kav_validate/build"}) {
        EXPECT_TRUE(is_executable(dir + "/" + script)) << script;
    }
    // Asks for at least one wrong solution. Whether the test set catches them is for
    // the_wrong_solutions_fail_and_the_accepted_one_passes.
    EXPECT_FALSE(files_in(dir + "/submissions/wrong_answer", ".cpp").empty());
    const std::size_t tests = expect_kattis_data(dir);
    // A header, then one line a test.
    const std::string index = read_file(dir + "/index.txt");
    // Counts newlines, so the last line must end with one too. Three tests, for example, need four
    // newlines: the header's and three more.
    EXPECT_EQ(static_cast<std::size_t>(std::count(index.begin(), index.end(), '\n')), tests + 1);
}

TEST(kattis_2025_package, tree_follows_the_format)
{
    const made_package package("kattis-2025");
    const std::string& dir = package.dir;
    for (const char* required :
         {"problem.yaml", "statement/problem.en.tex", "output_validator/build",
          "output_validator/kattis_main.cpp", "output_visualizer/build",
          "output_visualizer/kav_explain.cpp", "input_validators/kav_validate/build",
          "submissions/accepted/kav.cpp"}) {
        EXPECT_TRUE(fs::is_regular_file(dir + "/" + required)) << required;
    }
    // The legacy format's places are not there: the newer tools reject them.
    // One statement file per language: no PDF beside the LaTeX.
    for (const char* legacy :
         {"problem_statement", "output_validators", ".timelimit", "statement/problem.en.pdf"}) {
        EXPECT_FALSE(fs::exists(dir + "/" + legacy)) << legacy;
    }
    // Compares the full listing, so any further file or folder beside the LaTeX fails, not just
    // the PDF named above.
    EXPECT_EQ(entries_of(dir + "/statement"), std::vector<std::string>{"problem.en.tex"});
    EXPECT_EQ(read_file(dir + "/problem.yaml"), "problem_format_version: 2025-09\n"
                                                "type: pass-fail\n"
                                                "name: Kav\n"
                                                "uuid: 0c5b8f3e-7a4d-4e21-9b6f-3d2a1e8c4f57\n"
                                                "license: public domain\n"
                                                "limits:\n"
                                                "  time_limit: 1.0\n"
                                                "  memory: 256\n");
    EXPECT_TRUE(is_executable(dir + "/output_validator/build"));
    expect_kattis_data(dir);
    // The same nine that says_what_it_made expects in the report; a change to the set of invalid
    // inputs has to be made in both places.
    EXPECT_EQ(files_in(dir + "/data/invalid_input", ".in").size(), 9U);
    // An input that must be refused has no answer to go with it.
    EXPECT_TRUE(files_in(dir + "/data/invalid_input", ".ans").empty());
}

TEST(cms_package, tree_follows_the_italy_yaml_loader)
{
    const made_package package("cms");
    const std::string& dir = package.dir;
    const std::string task = read_file(dir + "/task.yaml");
    // Used for its size alone, as its string order puts input10.txt before input2.txt. The
    // expected task.yaml is built from that size: the first score group takes the 4 samples and
    // the second takes the rest, so 69 inputs would give [[0, 4], [100, 65]].
    const std::vector<std::string> inputs = files_in(dir + "/input", ".txt");
    // English, without tokens; the samples worth nothing, the secret tests
    // 100 together.
    EXPECT_EQ(task, "name: kav\n"
                    "title: Kav route\n"
                    "primary_language: en\n"
                    "time_limit: 1.0\n"
                    "memory_limit: 256\n"
                    "n_input: " +
                        std::to_string(inputs.size()) +
                        "\n"
                        "public_testcases: \"0,1,2,3\"\n"
                        "score_type: GroupMin\n"
                        "score_type_parameters: [[0, 4], [100, " +
                        std::to_string(inputs.size() - 4) +
                        "]]\n"
                        "token_mode: disabled\n"
                        "infile: \"\"\n"
                        "outfile: \"\"\n");
    // The folder holds as many .txt files as there are numbers tried here, so finding each number
    // from 0 up means there is no gap and no input under another name.
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        EXPECT_TRUE(fs::is_regular_file(dir + "/input/input" + std::to_string(i) + ".txt")) << i;
        EXPECT_TRUE(fs::is_regular_file(dir + "/output/output" + std::to_string(i) + ".txt")) << i;
    }
    EXPECT_TRUE(is_executable(dir + "/check/checker"));
    // The package carries a byte for byte copy of the built checker, not sources to compile as the
    // Kattis layouts do.
    EXPECT_EQ(read_file(dir + "/check/checker"), read_file(KAV_CHECK_CMS));
    expect_pdf(dir + "/statement/statement.pdf");
    EXPECT_TRUE(fs::is_regular_file(dir + "/sol/kav.cpp"));
    // The samples come first: public_testcases names them.
    EXPECT_EQ(read_file(dir + "/input/input0.txt"), "5 1\n2\n");

    // CMS runs check/checker as a comparator: input, correct output, the
    // contestant's output.
    const temp_folder work;
    // The correct output is passed twice, the second time as the contestant's, so each test must
    // get the full score.
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        const std::string number = std::to_string(i);
        const std::string input = dir + "/input/input" + number + ".txt";
        const std::string output = dir + "/output/output" + number + ".txt";
        const program_result judged =
            run_program(dir + "/check/checker", {input, output, output}, work.path());
        // The score is expected on standard output and the message on standard error, and the two
        // streams are compared separately and in full.
        EXPECT_EQ(judged.out, "1.0\n") << number;
        EXPECT_EQ(judged.err, "translate:success\n") << number;
    }
}

TEST(kav_package, the_same_bytes_on_every_run)
{
    // The two packages are made in different folders, so a path of the run that found its way into
    // a file would show up as a difference, just as a time or a random value would.
    for (const char* layout : {"kattis", "kattis-2025", "cms", "legacy", "flat"}) {
        const made_package first(layout);
        const made_package second(layout);
        std::map<std::string, std::string> first_tree = tree_of(first.dir);
        std::map<std::string, std::string> second_tree = tree_of(second.dir);
        // The one file that differs by machine: the CMS checker's binary.
        first_tree.erase("check/checker");
        // Erasing a key that is not there does nothing, so the layouts without a checker can go
        // through the same lines.
        second_tree.erase("check/checker");
        EXPECT_EQ(first_tree, second_tree) << layout;
    }
}

TEST(kav_package, no_two_inputs_are_equal)
{
    const made_package package("flat");
    std::map<std::string, std::string> seen;
    // The flat layout keeps its inputs side by side in the package folder, so one listing without
    // subfolders finds them.
    for (const std::string& input : files_in(package.dir, ".in")) {
        // The content is the key. emplace leaves an existing entry alone and returns it, so for a
        // repeated input at->second is the file that had the same content first, and the message
        // names both.
        const auto [at, fresh] = seen.emplace(read_file(input), input);
        EXPECT_TRUE(fresh) << input << " repeats " << at->second;
    }
}

// The statement's worked example is sample 1, with the sample's answer.
TEST(kattis_package, the_statement_shows_sample_1)
{
    const made_package package("kattis");
    const std::vector<std::string> samples = files_in(package.dir + "/data/sample", ".in");
    // ASSERT, not EXPECT: samples[0] below must not be reached with an empty list.
    ASSERT_FALSE(samples.empty());
    // Here N is 5, M is 1 and the one marked position is 2. The answer file spreads 1 and 3 over
    // two lines, while the statements are searched for them as "1 3", on one line.
    EXPECT_EQ(read_file(samples[0]), "5 1\n2\n");
    EXPECT_EQ(read_file(without_extension(samples[0]) + ".ans"), "1\n3\n");
    for (const char* statement :
         {"/problem_statement/problem.en.tex", "/problem_statement/problem.html"}) {
        const std::string text = read_file(package.dir + statement);
        EXPECT_NE(text.find("one shortest answer"), std::string::npos) << statement;
        EXPECT_NE(text.find("1 3"), std::string::npos) << statement;
    }
}

TEST(kav_package, problem_yaml_carries_the_options)
{
    const temp_folder folder;
    // This run writes the layout as --layout=kattis-2025, while others pass --layout and its value
    // as two arguments, so the tests cover both spellings.
    const program_result made =
        run_program(KAV_PACKAGE,
                    {"--license", "cc by-sa", "--rights-owner", "Jury \"K\"", "--uuid",
                     "12345678-9abc-def0-1234-56789abcdef0", "--source", "Winter Cup 2026",
                     "--credits", "A. Setter", "--layout=kattis-2025", "out"},
                    folder.path());
    ASSERT_EQ(made.status, 0) << made.err;
    // Text from the options is written in double quotes with inner quotes escaped: Jury "K"
    // becomes "Jury \"K\"". The licence stays bare. The uuid given replaces the default one, and
    // the keys come in a fixed order whatever the order of the options.
    EXPECT_EQ(read_file(folder.file("out/problem.yaml")),
              "problem_format_version: 2025-09\n"
              "type: pass-fail\n"
              "name: Kav\n"
              "uuid: 12345678-9abc-def0-1234-56789abcdef0\n"
              "credits:\n"
              "  authors: \"A. Setter\"\n"
              "source: \"Winter Cup 2026\"\n"
              "license: cc by-sa\n"
              "rights_owner: \"Jury \\\"K\\\"\"\n"
              "limits:\n"
              "  time_limit: 1.0\n"
              "  memory: 256\n");
    // The legacy format has no credits: its key is author, a string.
    const program_result legacy = run_program(
        KAV_PACKAGE, {"--credits", "Łukasz Ó", "--source", "Cup", "--layout=kattis", "legacy"},
        folder.path());
    // Both runs share one folder, so the second needs a DIR of its own, legacy beside out.
    ASSERT_EQ(legacy.status, 0) << legacy.err;
    // Letters beyond ASCII stay as they are in the file, without escapes. With no --license the
    // licence is public domain, and no rights_owner line is written.
    EXPECT_EQ(read_file(folder.file("legacy/problem.yaml")),
              "# The route task \"kav\", judged by kav-check's own code (output_validators/).\n"
              "name: Kav\n"
              "uuid: 0c5b8f3e-7a4d-4e21-9b6f-3d2a1e8c4f57\n"
              "author: \"Łukasz Ó\"\n"
              "source: \"Cup\"\n"
              "license: public domain\n"
              "validation: custom\n"
              "limits:\n"
              "  memory: 256\n");
    // Command lines that must be refused. Keep out2 as the DIR in a new case, since the check
    // after each run looks for that name to see that nothing was made.
    const struct {
        std::vector<std::string> args;
        // The part of the message that differs: the loop puts "kav-package: " before it and the
        // line about --help after it.
        std::string named;
    } refused[] = {
        {{"--license", "cc0", "out2"}, "--rights-owner is needed with the licence cc0"},
        {{"--rights-owner", "X", "out2"},
         "--rights-owner is not allowed with the licence public domain"},
        {{"--license", "gpl", "out2"}, "unknown licence gpl"},
        {{"--uuid", "1234", "out2"}, "not a uuid (8-4-4-4-12 hexadecimal digits): 1234"},
        // What YAML loaders refuse: control characters, DEL, bytes that are not UTF-8.
        {{"--source", "Cup\x7f", "out2"},
         "--source takes one line of text, without control characters"},
        {{"--credits", "A\nB", "out2"},
         "--credits takes one line of text, without control characters"},
        {{"--credits", "Caf\xe9", "out2"},
         "--credits takes UTF-8 text: a byte that is not UTF-8 is in it"},
        {{"--license", "cc0", "--rights-owner", "\xc0\xafJury", "out2"},
         "--rights-owner takes UTF-8 text: a byte that is not UTF-8 is in it"},
        {{"--source", "\xed\xa0\x80", "out2"},
         "--source takes UTF-8 text: a byte that is not UTF-8 is in it"},
        {{"--time-limit", "0", "out2"}, "--time-limit takes seconds above 0, at most 3600: 0"},
        {{"--time-limit", "1e3", "out2"}, "--time-limit takes seconds above 0, at most 3600: 1e3"},
        {{"--memory-limit", "-5", "out2"}, "--memory-limit takes MiB from 1 to 1048576: -5"},
        {{"--layout", "cms", "--reject-trailing-output", "out2"},
         "--reject-trailing-output is for the kattis and kattis-2025 layouts, whose output "
         "validator takes it"},
    };
    for (const auto& c : refused) {
        // Status 2 stands for a command line that is refused, against the 1 expected further down
        // when a run fails at its work.
        expect_diagnosed(run_program(KAV_PACKAGE, c.args, folder.path()),
                         "kav-package: " + c.named + "\ntry 'kav-package --help'\n", 2);
        // The refusal has to come before DIR is made. The cases share one folder, so a DIR left by
        // one of them would fail the later ones too.
        EXPECT_FALSE(fs::exists(folder.file("out2")));
    }
}

// The limits stand where each judge reads them.
TEST(kav_package, writes_the_limits_where_each_judge_reads_them)
{
    const temp_folder folder;
    const std::vector<std::string> limits = {"--time-limit", "2.5", "--memory-limit", "512"};
    // The layout's name serves twice, as the value of --layout and as DIR, so the three packages
    // stand side by side in one folder without clashing. Returns the path of the package.
    const auto make = [&](const char* layout) {
        // A copy, so each call starts again from the shared limits.
        std::vector<std::string> args = limits;
        args.insert(args.end(), {"--layout", layout, layout});
        const program_result made = run_program(KAV_PACKAGE, args, folder.path());
        EXPECT_EQ(made.status, 0) << made.err;
        return folder.file(layout);
    };
    const std::string kattis = make("kattis");
    EXPECT_EQ(read_file(kattis + "/.timelimit"), "2.5\n");
    // The newline at the end of the searched text matters: without it a limit of 5120 would match
    // as well. Having memory directly under limits: also shows that no time limit stands between
    // them in this layout.
    EXPECT_NE(read_file(kattis + "/problem.yaml").find("limits:\n  memory: 512\n"),
              std::string::npos);
    EXPECT_NE(read_file(make("kattis-2025") + "/problem.yaml")
                  .find("limits:\n  time_limit: 2.5\n  memory: 512\n"),
              std::string::npos);
    // CMS reads both limits from task.yaml, where the time limit and the memory limit follow each
    // other.
    const std::string task = read_file(make("cms") + "/task.yaml");
    EXPECT_NE(task.find("time_limit: 2.5\nmemory_limit: 512\n"), std::string::npos) << task;
}

// Says what it made, in a few lines on standard output.
TEST(kav_package, says_what_it_made)
{
    const temp_folder folder;
    const program_result made =
        run_program(KAV_PACKAGE, {"--layout", "kattis-2025", "pkg"}, folder.path());
    EXPECT_EQ(made.status, 0);
    EXPECT_EQ(made.err, "");
    // The counts are written out, 4 + 65 = 69, so a change to the test set must be followed here.
    // The 9, 6 and 3 agree with what other tests find in data/invalid_input, data/invalid_output
    // and data/valid_output. DIR is reported as it was given, pkg, not as a full path.
    EXPECT_EQ(made.out, "kav-package: the kattis-2025 layout in pkg\n"
                        "  69 tests: 4 samples, 65 secret; 9 invalid inputs; 6 invalid outputs; "
                        "3 valid outputs\n"
                        "  every test validated strictly (kav-validate --strict), every jury "
                        "answer (kav-solve's) accepted by kav-check\n");
}

// With --reject-trailing-output the output validator gets its flag where
// each format passes it, the statement says nothing may follow the last
// stop, and the validator built from the package rejects what follows it.
TEST(kav_package, rejects_trailing_output_where_asked)
{
    const temp_folder folder;
    for (const char* layout : {"kattis", "kattis-2025"}) {
        const program_result made = run_program(
            KAV_PACKAGE, {"--reject-trailing-output", "--layout", layout, layout}, folder.path());
        // Stops the test at once, because the reads below need both packages.
        ASSERT_EQ(made.status, 0) << made.err;
    }
    const std::string legacy = folder.file("kattis");
    const std::string version_2025 = folder.file("kattis-2025");
    // The legacy layout states the flag once for the problem, directly after validation: custom.
    EXPECT_NE(read_file(legacy + "/problem.yaml")
                  .find("validation: custom\nvalidator_flags: reject_trailing_output\n"),
              std::string::npos);
    // The newer layout states the flag in a file of its own in each of these groups, the outputs
    // made for the validator included, so a group left out would be judged without it.
    for (const char* group : {"sample", "secret", "invalid_output", "valid_output"}) {
        EXPECT_EQ(read_file(version_2025 + "/data/" + group + "/test_group.yaml"),
                  "output_validator_args: [reject_trailing_output]\n")
            << group;
    }
    // The LaTeX form, with S in math mode. The HTML statement marks the letter up in another way,
    // so it is searched for separately below.
    const char* const strict_sentence = "nothing but whitespace may follow the $S$-th stop.";
    EXPECT_NE(read_file(legacy + "/problem_statement/problem.en.tex").find(strict_sentence),
              std::string::npos);
    EXPECT_NE(read_file(version_2025 + "/statement/problem.en.tex").find(strict_sentence),
              std::string::npos);
    EXPECT_NE(read_file(legacy + "/problem_statement/problem.html")
                  .find("nothing but whitespace may follow the <i>S</i>-th stop."),
              std::string::npos);

    // One validator is built and then run with and without the flag, which shows that the
    // strictness comes from the argument and not from how it was built.
    const std::string validator = build_validator(version_2025 + "/output_validator");
    const temp_folder feedback;
    const std::vector<std::string> invalid = files_in(version_2025 + "/data/invalid_output", ".in");
    // The 6 outputs that are rejected in either mode, plus 2 that go on after the last stop and
    // are there because of the option.
    EXPECT_EQ(invalid.size(), 8U);
    for (const std::string& input : invalid) {
        const std::string stem = without_extension(input);
        // The other six are rejected even without the flag, so the second run below, which expects
        // 42, would fail for them.
        if (stem.find("after_the_last_stop") == std::string::npos) {
            continue;
        }
        // The format's arguments for an output validator: the input, the jury's answer and the
        // feedback folder. The output to judge comes on standard input, from the path given to
        // run_program after the working folder.
        const std::vector<std::string> judged = {input, stem + ".ans", feedback.path()};
        std::vector<std::string> flagged = judged;
        flagged.push_back("reject_trailing_output");
        EXPECT_EQ(run_program(validator, flagged, feedback.path(), stem + ".out").status, 43)
            << stem;
        // Read before the second run, which is given the same feedback folder.
        EXPECT_EQ(read_file(feedback.file("judgemessage.txt"))
                      .rfind("ERROR: Output after the last stop!\n", 0),
                  0U);
        // Without the flag the answer passes: nothing after the last stop is read.
        EXPECT_EQ(run_program(validator, judged, feedback.path(), stem + ".out").status, 42)
            << stem;
    }
}

// The outputs of a 2025-09 package for its output validator: one invalid
// output for each of kav-check's rejections, which the package's validator
// rejects with the line its description names, and valid ones, other shortest
// routes than the jury's, which it accepts; with the flag, the outputs that
// go on after the last stop too.
TEST(kav_package, holds_outputs_for_the_validator_to_judge)
{
    const temp_folder folder;
    for (const bool strict : {false, true}) {
        // Adds the mode to the messages of failures inside the loop, where the lines are the same
        // for both modes.
        SCOPED_TRACE(strict);
        std::vector<std::string> args = {"--layout", "kattis-2025", strict ? "strict" : "plain"};
        if (strict) {
            // The flag goes in front so that DIR remains the last argument.
            args.insert(args.begin(), "--reject-trailing-output");
        }
        ASSERT_EQ(run_program(KAV_PACKAGE, args, folder.path()).status, 0);
    }
    // Built from the plain package but used on both data sets: the strict one is judged with the
    // flag as an argument, not with another build.
    const std::string validator = build_validator(folder.file("plain/output_validator"));
    const temp_folder feedback;
    // The first lines the validator must give, in the order in which files_in sorts the names of
    // the invalid outputs. The text is compared byte for byte, so a renamed file or a changed
    // message has to be followed here.
    const std::string rejections = "ERROR: Empty output file!\n"
                                   "ERROR: Bad integer in output file!\n"
                                   "ERROR: Wrong min 2. Have to be 1!\n"
                                   "ERROR: Output imcomplete!\n"
                                   "ERROR: Too long step number 2!\n"
                                   "ERROR: Too long last step!\n";
    // One line for each of the two outputs that only the strict package holds. They are expected
    // after the six others, so their names must sort last.
    const std::string trailing = "ERROR: Output after the last stop!\n"
                                 "ERROR: Output after the last stop!\n";
    for (const bool strict : {false, true}) {
        const std::string data = folder.file(strict ? "strict/data" : "plain/data");
        std::vector<std::string> flags;
        if (strict) {
            flags.push_back("reject_trailing_output");
        }
        std::string lines;
        for (const std::string& input : files_in(data + "/invalid_output", ".in")) {
            const std::string stem = without_extension(input);
            std::vector<std::string> judged = {input, stem + ".ans", feedback.path()};
            // The flags stand after the three fixed arguments; in plain mode the list is empty and
            // nothing is added.
            judged.insert(judged.end(), flags.begin(), flags.end());
            EXPECT_EQ(run_program(validator, judged, feedback.path(), stem + ".out").status, 43)
                << stem;
            const std::string message = read_file(feedback.file("judgemessage.txt"));
            // The first line with its newline. If there is no newline, npos + 1 wraps to 0 and
            // line is empty, and the comparisons below then fail. The description holds the line
            // without its newline, in a single-quoted YAML string, where two quotes in a row stand
            // for one.
            const std::string line = message.substr(0, message.find('\n') + 1);
            // The test case's description names the line at its end.
            EXPECT_EQ(read_file(stem + ".yaml"),
                      "description: 'The output validator must reject it, with kav-check''s "
                      "line: " +
                          line.substr(0, line.size() - 1) + "'\n")
                << stem;
            // The description belongs in the .yaml file alone; a .desc beside it would state it a
            // second time.
            EXPECT_FALSE(fs::exists(stem + ".desc")) << stem;
            lines += line;
        }
        // One comparison covers the number of invalid outputs, their order and the text of each
        // line.
        EXPECT_EQ(lines, rejections + (strict ? trailing : ""));
        const std::vector<std::string> valid = files_in(data + "/valid_output", ".in");
        EXPECT_EQ(valid.size(), 3U);
        for (const std::string& input : valid) {
            const std::string stem = without_extension(input);
            std::vector<std::string> judged = {input, stem + ".ans", feedback.path()};
            judged.insert(judged.end(), flags.begin(), flags.end());
            EXPECT_EQ(run_program(validator, judged, feedback.path(), stem + ".out").status, 42)
                << stem;
            // An output equal to the jury's answer would be accepted too, but would not show that
            // another shortest route is.
            EXPECT_NE(read_file(stem + ".out"), read_file(stem + ".ans")) << stem;
        }
    }
}

// The variants a problem package verifier adds to a test, and more; the
// strict validator rejects each, naming the line and the column.
struct strict_case {
    // Stands for the case in test output, through PrintTo and the messages, so that the raw bytes
    // of the instance are not printed.
    const char* name;
    // The whole content of the file, byte for byte. The final newline, or its absence, is part of
    // the case.
    const char* instance;
    // The whole of the message with its newline. Columns count from 1: in "5  1" the first blank
    // is column 2 and the one too many is column 3. In 99999999999 the first nine digits still fit
    // in 32 bits and the tenth does not, hence column 10.
    const char* line;
};

// clang-format off
const strict_case STRICT_CASES[] = {
    {"blank_added", "5  1\n2\n", "FAIL: Line 1, column 3: one blank, and nothing else, between N and M!\n"},
    {"blank_at_the_end_of_a_line", "5 1 \n2\n", "FAIL: Line 1, column 4: the line must end here, with a newline alone!\n"},
    {"newline_added", "5 1\n\n2\n", "FAIL: Line 2, column 1: an empty line!\n"},
    {"newline_added_at_the_end", "5 1\n2\n\n", "FAIL: Line 3, column 1: nothing may follow the last marked position's line!\n"},
    {"leading_zero", "5 1\n02\n", "FAIL: Line 2, column 1: a leading zero!\n"},
    {"sign", "5 1\n+2\n", "FAIL: Line 2, column 1: a number carries no sign!\n"},
    {"crlf", "5 1\r\n2\r\n", "FAIL: Line 1, column 4: the line must end here, with a newline alone!\n"},
    {"no_final_newline", "5 1\n2", "FAIL: Line 2, column 2: the file ends without a final newline!\n"},
    {"out_of_order", "5 2\n3\n2\n", "FAIL: Line 3: marked position 2 is not above the one before!\n"},
    {"repeated", "5 2\n2\n2\n", "FAIL: Line 3: marked position 2 is not above the one before!\n"},
    {"tab", "5\t1\n2\n", "FAIL: Line 1, column 2: one blank, and nothing else, between N and M!\n"},
    {"two_on_a_line", "5 2\n2 3\n", "FAIL: Line 2, column 2: the line must end here, with a newline alone!\n"},
    {"position_beyond_n", "5 1\n6\n", "FAIL: Line 2: marked position 6 is not within 1 ... N!\n"},
    {"n_too_large", "100001 0\n", "FAIL: Line 1: N 100001 is not within 0 ... 100000!\n"},
    {"m_above_n", "2 3\n1\n2\n3\n", "FAIL: Line 1: M 3 is not within 0 ... N!\n"},
    {"beyond_32_bits", "99999999999 0\n", "FAIL: Line 1, column 10: a number beyond 32 bits!\n"},
    {"too_few_positions", "5 2\n2\n", "FAIL: Line 3, column 1: the file ends before the M-th marked position!\n"},
};
// clang-format on

void PrintTo(const strict_case& c, std::ostream* os) { *os << c.name; }

// Has no state of its own; it ties the table's cases to the test below, which runs once for each.
class strict_validation : public testing::TestWithParam<strict_case> {};

TEST_P(strict_validation, rejects_the_variant)
{
    const strict_case& c = GetParam();
    const temp_folder folder;
    folder.write("test.in", c.instance);
    // The same bytes go through two programs. This one needs --strict, takes the file by name and
    // ends with 3. The Kattis one below takes no arguments, reads standard input and ends with 43.
    // Both must give the same line, so a new message has to be the same in both.
    expect_diagnosed(run_program(KAV_VALIDATE, {"--strict", "test.in"}, folder.path()), c.line, 3);
    const program_result kattis =
        run_program(KAV_VALIDATE_KATTIS, {}, folder.path(), folder.file("test.in"));
    EXPECT_EQ(kattis.status, 43);
    EXPECT_EQ(kattis.err, c.line);
}

INSTANTIATE_TEST_SUITE_P(variants, strict_validation, testing::ValuesIn(STRICT_CASES),
                         case_name<strict_case>);

// Each Kattis layout's validators, built from the package alone as the judge
// builds them: every test valid and its answer accepted, every invalid input
// and variant rejected.
class kattis_validators : public testing::TestWithParam<const char*> {};

TEST_P(kattis_validators, accept_every_test_and_answer)
{
    // The parameter is a const char*, so it is made a string first: == on the pointers would
    // compare addresses, not text.
    const bool version_2025 = std::string(GetParam()) == "kattis-2025";
    const made_package package(GetParam());
    const std::string input_validator =
        build_validator(package.dir + "/input_validators/kav_validate");
    // The newer format has one output validator, directly in output_validator, while the legacy
    // one keeps it in a named folder under output_validators.
    const std::string output_validator = build_validator(
        package.dir + (version_2025 ? "/output_validator" : "/output_validators/kav_check"));
    const temp_folder feedback;
    for (const char* group : {"sample", "secret"}) {
        for (const std::string& input : files_in(package.dir + "/data/" + group, ".in")) {
            const std::string answer = without_extension(input) + ".ans";
            // The input validator takes the test on standard input and says valid with 42. The
            // next check puts the same file to kav-validate --strict, which says it with 0, so the
            // packaged validator and the tool must agree on each test.
            EXPECT_EQ(run_program(input_validator, {}, feedback.path(), input).status, 42) << input;
            EXPECT_EQ(run_program(KAV_VALIDATE, {"--strict", input}, feedback.path()).status, 0)
                << input;
            // The jury's answer appears twice, as the answer argument and, on standard input, as
            // the output to judge.
            const program_result judged = run_program(
                output_validator, {input, answer, feedback.path()}, feedback.path(), answer);
            EXPECT_EQ(judged.status, 42) << answer << judged.err;
        }
    }
    // The ready-made invalid inputs are looked for in the newer layout alone; both layouts get the
    // variants below.
    if (version_2025) {
        for (const std::string& input : files_in(package.dir + "/data/invalid_input", ".in")) {
            EXPECT_EQ(run_program(input_validator, {}, feedback.path(), input).status, 43) << input;
        }
    }
    // The table is used again because these validators are compiled from the package's own
    // sources, so a source left out of date there would show here. variant.in is rewritten for
    // each case.
    for (const strict_case& c : STRICT_CASES) {
        feedback.write("variant.in", c.instance);
        EXPECT_EQ(
            run_program(input_validator, {}, feedback.path(), feedback.file("variant.in")).status,
            43)
            << c.name;
    }
}

INSTANTIATE_TEST_SUITE_P(layouts, kattis_validators, testing::Values("kattis", "kattis-2025"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             // Names the two instances by hand, since gtest does not allow the
                             // hyphen of kattis-2025 in a test name.
                             return std::string(info.param) == "kattis" ? "legacy_format"
                                                                        : "format_2025_09";
                         });

// The 2025-09 layout's output visualizer, built from the package alone as
// the validators are, draws a sample into the feedback folder and writes
// nothing else there.
TEST(kattis_2025_package, output_visualizer_draws_into_the_feedback_folder)
{
    const made_package package("kattis-2025");
    // The visualizer keeps the validators' convention, a build script that leaves a program named
    // run, so the same helper builds it.
    const std::string visualizer = build_validator(package.dir + "/output_visualizer");
    // front() needs at least one sample; expect_kattis_data checks that for this layout in its own
    // test.
    const std::string sample = files_in(package.dir + "/data/sample", ".in").front();
    const std::string answer = without_extension(sample) + ".ans";
    const temp_folder drawn;
    // The folder drawn is both the feedback folder and the working folder, so a stray file written
    // to either place is counted below.
    const program_result visualized =
        run_program(visualizer, {sample, answer, drawn.path()}, drawn.path(), answer);
    EXPECT_EQ(visualized.status, 0) << visualized.err;
    EXPECT_EQ(
        files_in(drawn.path(), ".svg"),
        (std::vector<std::string>{drawn.file("judgeimage.svg"), drawn.file("teamimage.svg")}));
    // Counts entries of every kind, not just .svg files. Two means that the pictures listed above
    // are all there is.
    EXPECT_EQ(std::distance(fs::directory_iterator(drawn.path()), fs::directory_iterator()), 2);
    EXPECT_EQ(read_file(drawn.file("judgeimage.svg")).rfind("<svg ", 0), 0U);
}

// Each packaged solution judged on the whole test set by the packaged
// output validator: the accepted one everywhere, each wrong one somewhere not.
TEST(kattis_package, the_wrong_solutions_fail_and_the_accepted_one_passes)
{
    const made_package package("kattis");
    const std::string output_validator =
        build_validator(package.dir + "/output_validators/kav_check");
    const temp_folder work;
    std::vector<std::string> solutions = {package.dir + "/submissions/accepted/kav.cpp"};
    for (const std::string& wrong : files_in(package.dir + "/submissions/wrong_answer", ".cpp")) {
        solutions.push_back(wrong);
    }
    for (const std::string& source : solutions) {
        // The folder in the path decides what is expected: 42 on every test under accepted, at
        // least one 43 under wrong_answer.
        const bool accepted = source.find("/accepted/") != std::string::npos;
        const std::string program = work.file(fs::path(source).stem().string());
        // The quotes keep paths with blanks in one piece. A solution that does not compile ends
        // the test here, so that it cannot pass for a wrong answer.
        ASSERT_EQ(
            shell("c++ -std=c++20 -O2 -o '" + program + "' '" + source + "'", work.path()).status,
            0)
            << source;
        int rejected = 0;
        for (const char* group : {"sample", "secret"}) {
            for (const std::string& input : files_in(package.dir + "/data/" + group, ".in")) {
                const program_result solved = run_program(program, {}, work.path(), input);
                // Rewritten for each test. The solution's standard output has to become a file,
                // because the validator reads it from a path given as its standard input.
                work.write("team.out", solved.out);
                // The work folder doubles as the feedback folder here.
                const int status =
                    run_program(output_validator,
                                {input, without_extension(input) + ".ans", work.path()},
                                work.path(), work.file("team.out"))
                        .status;
                if (accepted) {
                    EXPECT_EQ(status, 42) << input;
                }
                // Counts 43 alone, so a validator that crashes or ends with another status does
                // not pass for a rejection.
                rejected += status == 43 ? 1 : 0;
            }
        }
        if (!accepted) {
            // A wrong solution that gets through means the test set has no test for its mistake.
            EXPECT_GT(rejected, 0) << source << " passes every test";
        }
    }
}

TEST(legacy_layout, kav_check_accepts_the_answer_in_every_folder)
{
    const made_package package("legacy");
    std::size_t folders = 0;
    for (const auto& entry : fs::directory_iterator(package.dir)) {
        if (entry.is_directory()) {
            ++folders;
            // kav-check gets no arguments and works on the folder it is started in, so each test
            // folder becomes its working folder in turn. With "OK!" goes status 4, not 0.
            expect_printed(run_program(KAV_CHECK, {}, entry.path().string()), "OK!\n", 4);
        }
    }
    // Guards against a loop that had nothing to check. It is a lower bound, so adding tests does
    // not break it.
    EXPECT_GT(folders, 40U);
}

TEST(flat_layout, pairs_side_by_side)
{
    const made_package package("flat");
    const std::vector<std::string> inputs = files_in(package.dir, ".in");
    EXPECT_GT(inputs.size(), 40U);
    EXPECT_EQ(files_in(package.dir, ".ans").size(), inputs.size());
    const temp_folder work;
    for (const std::string& input : inputs) {
        // The stems are plain numbers here, while the Kattis layouts allow names with letters and
        // underscores.
        EXPECT_TRUE(is_number(fs::path(input).stem().string())) << input;
        // kav-check finds its files by fixed names, so each pair is copied over the one before it
        // as kav.inp and kav.out.
        work.write("kav.inp", read_file(input));
        work.write("kav.out", read_file(without_extension(input) + ".ans"));
        expect_printed(run_program(KAV_CHECK, {}, work.path()), "OK!\n", 4);
    }
}

TEST(kav_package, a_folder_in_use_is_never_overwritten)
{
    const temp_folder folder;
    fs::create_directories(folder.file("used"));
    folder.write("used/keep.txt", "mine");
    // No --layout is given: the refusal must not depend on naming one.
    const program_result result = run_program(KAV_PACKAGE, {"used"}, folder.path());
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.err.rfind("kav-package: DIR exists and is not an empty folder", 0), 0U)
        << result.err;
    // Shows that the file kept its content and that no other file was added beside it.
    EXPECT_EQ(tree_of(folder.file("used")),
              (std::map<std::string, std::string>{{"keep.txt", "mine"}}));
}

// DIR is made with its missing parents, as mkdir -p makes them.
TEST(kav_package, makes_the_missing_parents_of_dir)
{
    const temp_folder folder;
    // A relative DIR is taken from the working folder, which is why the file is looked for under
    // folder below. Neither deep nor deep/er exists before the run.
    const program_result result =
        run_program(KAV_PACKAGE, {"--layout=flat", "deep/er/package"}, folder.path());
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_TRUE(fs::is_regular_file(folder.file("deep/er/package/index.txt")));
}

// A failing run says why in one line, ends with status 1, never aborts, and
// leaves nothing behind: no work folder in the temporary folder (TMPDIR, a
// fresh one here), no DIR or parent of it that it made.
struct package_failure {
    const char* name;
    std::vector<std::string> args;
    std::string message_start;      // after "kav-package: "
    // Names directly in the folder, in sorted order, since they are compared with a sorted
    // listing.
    std::vector<std::string> left;  // what the folder holds afterwards
};

TEST(kav_package, a_failure_leaves_nothing_behind)
{
    const temp_folder folder;
    const temp_folder temporary;
    // Copied without its siblings, it cannot make a single test.
    fs::copy_file(KAV_PACKAGE, folder.file("kav-package"));
    // The runs below are unprivileged, so the user who starts the copy need not be its owner:
    // others need the read and execute bits.
    fs::permissions(folder.file("kav-package"),
                    fs::perms::owner_all | fs::perms::others_exec | fs::perms::others_read);
    // Both folders are made with ordinary rights first; their rights are taken away below, when
    // the setup is done.
    fs::create_directories(folder.file("locked"));
    fs::create_directories(folder.file("read_only"));
    // The first case runs the copy that has no siblings, the others the program in its usual
    // place. new is missing from the first list of what is left: the parent of DIR made by the run
    // has to go as well as DIR.
    const package_failure failures[] = {
        {"missing sibling",
         {"new/pkg"},
         "cannot run kav-gen, which it runs from its own folder: ",
         {"kav-package", "locked", "read_only"}},
        {"locked parent",
         {"locked/pkg"},
         "cannot read locked/pkg: Permission denied",
         {"kav-package", "locked", "read_only"}},
        {"read-only DIR",
         {"read_only"},
         "cannot write read_only/problem.yaml: Permission denied",
         {"kav-package", "locked", "read_only"}},
    };
    // Lets the unprivileged run create things in the folder, so that a failure comes from the case
    // and not from the setup. The add option keeps the rights already there; without it they would
    // be replaced.
    fs::permissions(folder.path(), fs::perms::others_all, fs::perm_options::add);
    fs::permissions(temporary.path(), fs::perms::others_all, fs::perm_options::add);
    // With no rights at all the run cannot even look whether locked/pkg exists. This needs an
    // unprivileged run, because root is not held back by permission bits.
    fs::permissions(folder.file("locked"), fs::perms::none);
    // The folder can be listed, so it is seen to be empty and accepted as DIR. The first file
    // written into it is what fails.
    fs::permissions(folder.file("read_only"), fs::perms::owner_read | fs::perms::owner_exec |
                                                  fs::perms::others_read | fs::perms::others_exec);
    for (const package_failure& c : failures) {
        run_options options;
        options.unprivileged = true;
        options.environment = {"TMPDIR=" + temporary.path()};
        // c.name is a const char*, so the literal is made a string to compare the text and not the
        // addresses.
        const std::string program =
            c.name == std::string("missing sibling") ? folder.file("kav-package") : KAV_PACKAGE;
        const program_result result = run_program(program, c.args, folder.path(), options);
        EXPECT_EQ(result.status, 1) << c.name;
        EXPECT_EQ(result.err.rfind("kav-package: " + c.message_start, 0), 0U)
            << c.name << ": " << result.err;
        // One newline means one line: the reason, with no second message after it.
        EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << c.name;
        EXPECT_EQ(result.out, "") << c.name;
        // Opened again so that is_empty below can look inside; the end of the loop closes it for
        // the next case.
        fs::permissions(folder.file("locked"), fs::perms::owner_all);
        std::vector<std::string> left;
        for (const auto& entry : fs::directory_iterator(folder.path())) {
            left.push_back(entry.path().filename().string());
        }
        std::sort(left.begin(), left.end());
        EXPECT_EQ(left, c.left) << c.name;
        // The listing above sees the top level alone, so what a run might have left inside the two
        // folders is checked here.
        EXPECT_TRUE(fs::is_empty(folder.file("locked"))) << c.name;
        EXPECT_TRUE(fs::is_empty(folder.file("read_only"))) << c.name;
        EXPECT_EQ(entries_of(temporary.path()), std::vector<std::string>{}) << c.name;
        // Back to no rights, which the "locked parent" case needs to fail as expected.
        fs::permissions(folder.file("locked"), fs::perms::none);
    }
}

// A run cut short by a full file system or a file size limit says the
// system's own reason and removes what it made, DIR's new parents too: inside
// DIR (the CMS checker's copy) as in the work folder before DIR is written.
TEST(kav_package, a_write_that_fails_for_room_leaves_nothing_behind)
{
    struct room_case {
        const char* layout;
        // A limit on the size of each single file, not on the total written.
        int kib;
        const char* failing;  // the file it cannot write, at the end of its path
    };
    // Room for every test, not for the CMS checker, when it is the larger
    // (a static build is; a sanitizer's is not).
    const auto checker_kib = static_cast<int>(fs::file_size(KAV_CHECK_CMS) / 1024);
    // With 100 KiB the run stops at a test's kav.inp, so the test set must keep an input larger
    // than that. That file is still in the work folder, before DIR is written.
    std::vector<room_case> cases = {
        room_case{"kattis", 100, "/kav.inp"}, room_case{"kattis-2025", 100, "/kav.inp"},
        room_case{"legacy", 100, "/kav.inp"}, room_case{"flat", 100, "/kav.inp"}};
    // The limit is one KiB below the checker's size: a checker of 2048 KiB gets 2047. With more
    // than 700 the limit is at least 700 KiB, which the tests must stay within for the checker to
    // be the file that fails.
    if (checker_kib > 700) {
        cases.push_back(room_case{"cms", checker_kib - 1, "fresh/deeper/pkg/check/checker"});
    }
    for (const room_case& c : cases) {
        const temp_folder folder;
        const temp_folder temporary;
        run_options options;
        // Sends the work folder to a place of the test's own, so that it can be seen afterwards
        // whether anything was left there.
        options.environment = {"TMPDIR=" + temporary.path()};
        // bash's ulimit -f counts KiB.
        const program_result result =
            run_program("/bin/bash",
                        {"-c", "trap '' XFSZ; ulimit -f " + std::to_string(c.kib) + "; exec " +
                                   KAV_PACKAGE + " --layout " + c.layout + " fresh/deeper/pkg"},
                        folder.path(), options);
        // The status is kav-package's own, since exec replaced bash with it. The trap makes the
        // shell ignore SIGXFSZ, and an ignored signal stays ignored across exec: a write beyond
        // the limit then fails with "File too large", where the signal would otherwise have ended
        // the process.
        EXPECT_EQ(result.status, 1) << c.layout;
        const std::string reason = std::string(c.failing) + ": File too large\n";
        EXPECT_EQ(result.err.rfind("kav-package: cannot write ", 0), 0U) << result.err;
        // Compares the end of the message, because the path before it varies. The min keeps the
        // start from going below zero: for a message shorter than the reason the subtraction gives
        // 0 and the whole message is compared.
        EXPECT_EQ(result.err.substr(result.err.size() - std::min(result.err.size(), reason.size())),
                  reason)
            << c.layout;
        // Empty means that fresh and deeper are gone too, not just pkg.
        EXPECT_EQ(entries_of(folder.path()), std::vector<std::string>{}) << c.layout;
        EXPECT_EQ(entries_of(temporary.path()), std::vector<std::string>{}) << c.layout;
    }
}

// SIGINT, SIGTERM and SIGHUP end a run as they would, after it has removed
// what it made: DIR, its new parents and the work folder, at whatever point
// before the package is whole. A whole package stays.

// Starts kav-package into fresh/deeper/pkg with its standard output on
// output, signals it once ready(its pid) holds, and returns its wait status;
// -1 when it ended first.
int signalled_run(const temp_folder& folder, const temp_folder& temporary, int output, int signal,
                  const std::function<bool(pid_t)>& ready)
{
    // Made before the fork, in a variable that lives on: putenv keeps the pointer instead of
    // copying the text, so the string must be there until execl.
    const std::string tmpdir = "TMPDIR=" + temporary.path();
    const pid_t child = fork();
    if (child == 0) {
        // Whatever the test runner ignores, the program gets as a shell gives it.
        for (const int taken : {SIGINT, SIGTERM, SIGHUP}) {
            // An ignored signal stays ignored across exec. A test runner started with SIGHUP
            // ignored, as nohup does, would otherwise hand that on, and the program might not end
            // by the signal.
            std::signal(taken, SIG_DFL);
        }
        // Done in the child, so the parent's folder, environment and standard output stay as they
        // are. The descriptor that dup2 makes has no close-on-exec flag, so standard output stays
        // open in the program although output itself was opened with O_CLOEXEC.
        if (chdir(folder.path().c_str()) != 0 || putenv(const_cast<char*>(tmpdir.c_str())) != 0 ||
            dup2(output, 1) != 1) {
            // _exit, not exit: the child is a copy of the test process and must not run its exit
            // handlers or write out its buffered output a second time.
            _exit(127);
        }
        // execl takes a variable number of arguments, so the end of the list needs a null of
        // pointer type.
        execl(KAV_PACKAGE, KAV_PACKAGE, "--layout", "kattis", "fresh/deeper/pkg",
              static_cast<char*>(nullptr));
        // Reached when execl fails, since on success it does not return.
        _exit(127);
    }
    int status = 0;
    while (!ready(child)) {
        // WNOHANG gives 0 while the child still runs. When the child's pid comes back it has ended
        // before it was ready, and this call has already collected it, so it must not be signalled
        // or waited for again.
        if (waitpid(child, &status, WNOHANG) == child) {
            return -1;
        }
        // A short pause, 0.2 ms, so that the wanted moment is not missed by much and the loop does
        // not take a whole processor.
        usleep(200);
    }
    // The child may have ended since ready held. It has not been waited for yet, so its pid cannot
    // belong to another process, and the status below then shows an ordinary exit.
    kill(child, signal);
    waitpid(child, &status, 0);
    return status;
}

// The entries of a whole package, as a run to its end writes them.
std::vector<std::string> whole_package_entries()
{
    // DIR is the same relative path that signalled_run uses, so the listing, fresh and deeper
    // included, can be compared with one taken after a signal.
    const temp_folder folder;
    const program_result made =
        run_program(KAV_PACKAGE, {"--layout", "kattis", "fresh/deeper/pkg"}, folder.path());
    EXPECT_EQ(made.status, 0) << made.err;
    return entries_of(folder.path());
}

struct signal_case {
    int signal;
    // A path in the run's folder; the signal is sent once it exists.
    const char* waits_for;  // what the run has made when the signal comes
};

TEST(kav_package, a_signal_leaves_nothing_behind)
{
    const std::vector<std::string> whole = whole_package_entries();
    // The report is not needed here. The child gets a duplicate as its standard output, and the
    // original closes by itself at exec.
    const int quiet = open("/dev/null", O_WRONLY | O_CLOEXEC);
    for (const signal_case& c :
         {signal_case{SIGINT, "fresh/deeper/pkg"}, signal_case{SIGTERM, "fresh/deeper/pkg"},
          signal_case{SIGHUP, "fresh/deeper/pkg/problem.yaml"},
          signal_case{SIGTERM, "fresh/deeper/pkg/data/secret"}}) {
        // The package may be whole before the signal comes: then again.
        for (int attempt = 0; attempt < 5; ++attempt) {
            const temp_folder folder;
            const temp_folder temporary;
            const int status = signalled_run(folder, temporary, quiet, c.signal, [&](pid_t) {
                return fs::exists(folder.file(c.waits_for));
            });
            // Three ways for the signal to come too late: the run ended before it was sent, the
            // run ended with 0 in spite of it, or the signal struck when the package was already
            // whole. None of them says anything about the cleanup.
            if (status == -1 || (WIFEXITED(status) && WEXITSTATUS(status) == 0) ||
                entries_of(folder.path()) == whole) {
                continue;
            }
            EXPECT_TRUE(WIFSIGNALED(status)) << c.waits_for;
            // WTERMSIG has a meaning only when a signal ended the process; 0 stands in for an
            // ordinary exit, so the comparison fails cleanly. The run must end by the very signal
            // it was sent, not with an exit status of its own.
            EXPECT_EQ(WIFSIGNALED(status) ? WTERMSIG(status) : 0, c.signal) << c.waits_for;
            EXPECT_EQ(entries_of(folder.path()), std::vector<std::string>{}) << c.waits_for;
            EXPECT_EQ(entries_of(temporary.path()), std::vector<std::string>{}) << c.waits_for;
            // One run that was interrupted in time is enough for the case.
            break;
        }
    }
    close(quiet);
}

// Whether the process is blocked writing to its standard output; a system
// that does not show it fails the test rather than wait for ever.
bool writing_standard_output(pid_t process)
{
    // On Linux this file holds the number of the system call the process is blocked in, followed
    // by its arguments in hexadecimal.
    const std::string call = read_file("/proc/" + std::to_string(process) + "/syscall");
    if (call.empty()) {
        ADD_FAILURE() << "cannot read /proc/" << process << "/syscall";
        // True ends the wait in signalled_run, so the child is still signalled and collected after
        // the failure is recorded.
        return true;
    }
    // On x86-64 system call 1 is write, and 0x1 is its first argument, the descriptor of standard
    // output. The blank at the end keeps 0x10 and the like from matching.
    return call.rfind("1 0x1 ", 0) == 0;
}

// The report waits in a full pipe until the process ends, when its static
// objects are gone: a signal then ends it and keeps the whole package.
TEST(kav_package, a_signal_after_the_package_is_whole_keeps_it)
{
    const std::vector<std::string> whole = whole_package_entries();
    int ends[2];
    ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
    // The flags are saved because the pipe is made non-blocking for the filling only. In that mode
    // the write that finds no more room returns -1 and ends the loop; a blocking one would hang
    // the test, as nothing reads the other end.
    const int flags = fcntl(ends[1], F_GETFL);
    fcntl(ends[1], F_SETFL, flags | O_NONBLOCK);
    // 4096 bytes is PIPE_BUF on Linux, up to which a write goes in whole or not at all. A pipe of
    // the default 64 KiB takes 16 of these.
    const std::string filling(4096, 'x');
    while (write(ends[1], filling.data(), filling.size()) > 0) {
    }
    // The mode belongs to the open pipe, which the child shares through its duplicate. Left
    // non-blocking, the child's write would fail at once instead of waiting in the full pipe.
    fcntl(ends[1], F_SETFL, flags);
    // One full pipe serves the three runs: each child is ended while it waits to write, and
    // nothing reads from the pipe, so it stays full.
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        const temp_folder folder;
        const temp_folder temporary;
        const int status =
            signalled_run(folder, temporary, ends[1], signal, writing_standard_output);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
        EXPECT_EQ(entries_of(folder.path()), whole) << signal;
        // The package stays but the work folder does not: it has to be gone by the time the report
        // is written.
        EXPECT_EQ(entries_of(temporary.path()), std::vector<std::string>{}) << signal;
    }
    // The read end has to stay open until here. With no reader left, a child's write would end it
    // by SIGPIPE instead of blocking.
    close(ends[0]);
    close(ends[1]);
}

}  // namespace
