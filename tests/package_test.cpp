// kav-package's test set and problem package, used as a judge would: the
// tree against the Kattis format, its validators built from the package
// alone and run with the format's statuses, its solutions judged.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "expect_verdict.h"
#include "run_program.h"

namespace fs = std::filesystem;

namespace {

// A package made into a fresh folder.
struct made_package {
    temp_folder folder;
    std::string dir;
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
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
        if (entry.is_regular_file()) {
            files[fs::relative(entry.path(), dir).string()] = read_file(entry.path().string());
        }
    }
    return files;
}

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

std::string without_extension(const std::string& path) { return path.substr(0, path.rfind('.')); }

// A name the format allows for a test, and more: lower case letters, digits
// and underscores, starting with a letter or digit.
bool is_plain_name(const std::string& name)
{
    const auto plain = [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); };
    return !name.empty() && plain(name[0]) &&
           std::all_of(name.begin(), name.end(), [&](char c) { return plain(c) || c == '_'; });
}

bool is_number(const std::string& text)
{
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

program_result shell(const std::string& command, const std::string& cwd)
{
    return run_program("/bin/sh", {"-c", command}, cwd);
}

// Builds a packaged validator with its own build script, as the judge does.
std::string build_validator(const std::string& folder)
{
    const program_result built = shell("./build", folder);
    EXPECT_EQ(built.status, 0) << built.err;
    return folder + "/run";
}

TEST(kattis_package, tree_follows_the_format)
{
    const made_package package("kattis");
    const std::string& dir = package.dir;
    for (const char* required :
         {"problem.yaml", "problem_statement/problem.en.tex", "index.txt",
          "output_validators/kav_check/build", "input_validators/kav_validate/build",
          "submissions/accepted/kav.cpp"}) {
        EXPECT_TRUE(fs::is_regular_file(dir + "/" + required)) << required;
    }
    EXPECT_NE(read_file(dir + "/problem.yaml").find("validation: custom"), std::string::npos);
    for (const char* script :
         {"output_validators/kav_check/build", "input_validators/kav_validate/build"}) {
        EXPECT_NE(fs::status(dir + "/" + script).permissions() & fs::perms::owner_exec,
                  fs::perms::none);
    }
    EXPECT_FALSE(files_in(dir + "/submissions/wrong_answer", ".cpp").empty());

    const std::string index = read_file(dir + "/index.txt");
    std::size_t tests = 0;
    for (const char* group : {"sample", "secret"}) {
        const std::string data = dir + "/data/" + group;
        const std::vector<std::string> inputs = files_in(data, ".in");
        EXPECT_FALSE(inputs.empty()) << group;
        EXPECT_EQ(files_in(data, ".ans").size(), inputs.size()) << group;
        for (const std::string& input : inputs) {
            const std::string stem = fs::path(input).stem().string();
            EXPECT_TRUE(is_plain_name(stem)) << stem;
            EXPECT_TRUE(fs::is_regular_file(without_extension(input) + ".ans")) << input;
            EXPECT_NE(index.find(std::string("data/") + group + "/" + stem + " "),
                      std::string::npos)
                << stem;
        }
        tests += inputs.size();
    }
    // A header, then one line a test.
    EXPECT_EQ(static_cast<std::size_t>(std::count(index.begin(), index.end(), '\n')), tests + 1);
}

TEST(kattis_package, the_same_bytes_on_every_run)
{
    for (const char* layout : {"kattis", "legacy", "flat"}) {
        const made_package first(layout);
        const made_package second(layout);
        EXPECT_EQ(tree_of(first.dir), tree_of(second.dir)) << layout;
    }
}

TEST(kattis_package, validators_accept_every_test_and_answer)
{
    const made_package package("kattis");
    const std::string input_validator =
        build_validator(package.dir + "/input_validators/kav_validate");
    const std::string output_validator =
        build_validator(package.dir + "/output_validators/kav_check");
    const temp_folder feedback;
    for (const char* group : {"sample", "secret"}) {
        for (const std::string& input : files_in(package.dir + "/data/" + group, ".in")) {
            const std::string answer = without_extension(input) + ".ans";
            EXPECT_EQ(run_program(input_validator, {}, feedback.path(), input).status, 42) << input;
            const program_result judged = run_program(
                output_validator, {input, answer, feedback.path()}, feedback.path(), answer);
            EXPECT_EQ(judged.status, 42) << answer << judged.err;
        }
    }
    const temp_folder broken;
    for (const char* instance : {"100001 0\n", "5 1\n9\n", "5 2\n3 3\n", "5"}) {
        broken.write("broken.in", instance);
        EXPECT_EQ(run_program(input_validator, {}, broken.path(), broken.file("broken.in")).status,
                  43)
            << instance;
    }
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
        const bool accepted = source.find("/accepted/") != std::string::npos;
        const std::string program = work.file(fs::path(source).stem().string());
        ASSERT_EQ(
            shell("c++ -std=c++20 -O2 -o '" + program + "' '" + source + "'", work.path()).status,
            0)
            << source;
        int rejected = 0;
        for (const char* group : {"sample", "secret"}) {
            for (const std::string& input : files_in(package.dir + "/data/" + group, ".in")) {
                const program_result solved = run_program(program, {}, work.path(), input);
                work.write("team.out", solved.out);
                const int status =
                    run_program(output_validator,
                                {input, without_extension(input) + ".ans", work.path()},
                                work.path(), work.file("team.out"))
                        .status;
                if (accepted) {
                    EXPECT_EQ(status, 42) << input;
                }
                rejected += status == 43 ? 1 : 0;
            }
        }
        if (!accepted) {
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
            expect_printed(run_program(KAV_CHECK, {}, entry.path().string()), "OK!\n", 4);
        }
    }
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
        EXPECT_TRUE(is_number(fs::path(input).stem().string())) << input;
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
    const program_result result = run_program(KAV_PACKAGE, {"used"}, folder.path());
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.err.rfind("kav-package: DIR exists and is not an empty folder", 0), 0U)
        << result.err;
    EXPECT_EQ(tree_of(folder.file("used")),
              (std::map<std::string, std::string>{{"keep.txt", "mine"}}));
}

// DIR is made with its missing parents, as mkdir -p makes them.
TEST(kav_package, makes_the_missing_parents_of_dir)
{
    const temp_folder folder;
    const program_result result =
        run_program(KAV_PACKAGE, {"--layout=flat", "deep/er/package"}, folder.path());
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_TRUE(fs::is_regular_file(folder.file("deep/er/package/index.txt")));
}

// Every entry of a folder, recursively, by its path in it.
std::vector<std::string> entries_of(const std::string& dir)
{
    std::vector<std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
        found.push_back(fs::relative(entry.path(), dir).string());
    }
    std::sort(found.begin(), found.end());
    return found;
}

// A failing run says why in one line, ends with status 1, never aborts, and
// leaves nothing behind: no work folder in the temporary folder (TMPDIR, a
// fresh one here), no DIR or parent of it that it made.
struct package_failure {
    const char* name;
    std::vector<std::string> args;
    std::string message_start;      // after "kav-package: "
    std::vector<std::string> left;  // what the folder holds afterwards
};

TEST(kav_package, a_failure_leaves_nothing_behind)
{
    const temp_folder folder;
    const temp_folder temporary;
    // Copied without its siblings, it cannot make a single test.
    fs::copy_file(KAV_PACKAGE, folder.file("kav-package"));
    fs::permissions(folder.file("kav-package"),
                    fs::perms::owner_all | fs::perms::others_exec | fs::perms::others_read);
    fs::create_directories(folder.file("locked"));
    fs::create_directories(folder.file("read_only"));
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
         "cannot make read_only/data/sample: Permission denied",
         {"kav-package", "locked", "read_only"}},
    };
    fs::permissions(folder.path(), fs::perms::others_all, fs::perm_options::add);
    fs::permissions(temporary.path(), fs::perms::others_all, fs::perm_options::add);
    fs::permissions(folder.file("locked"), fs::perms::none);
    fs::permissions(folder.file("read_only"), fs::perms::owner_read | fs::perms::owner_exec |
                                                  fs::perms::others_read | fs::perms::others_exec);
    for (const package_failure& c : failures) {
        run_options options;
        options.unprivileged = true;
        options.environment = {"TMPDIR=" + temporary.path()};
        const std::string program =
            c.name == std::string("missing sibling") ? folder.file("kav-package") : KAV_PACKAGE;
        const program_result result = run_program(program, c.args, folder.path(), options);
        EXPECT_EQ(result.status, 1) << c.name;
        EXPECT_EQ(result.err.rfind("kav-package: " + c.message_start, 0), 0U)
            << c.name << ": " << result.err;
        EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << c.name;
        EXPECT_EQ(result.out, "") << c.name;
        fs::permissions(folder.file("locked"), fs::perms::owner_all);
        std::vector<std::string> left;
        for (const auto& entry : fs::directory_iterator(folder.path())) {
            left.push_back(entry.path().filename().string());
        }
        std::sort(left.begin(), left.end());
        EXPECT_EQ(left, c.left) << c.name;
        EXPECT_TRUE(fs::is_empty(folder.file("locked"))) << c.name;
        EXPECT_TRUE(fs::is_empty(folder.file("read_only"))) << c.name;
        EXPECT_EQ(entries_of(temporary.path()), std::vector<std::string>{}) << c.name;
        fs::permissions(folder.file("locked"), fs::perms::none);
    }
}

}  // namespace
