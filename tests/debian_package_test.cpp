// The manual pages against the programs' --help, and the Debian package:
// made by CPack from this build, checked by lintian, installed in a
// throwaway root, used there and removed.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>
#include <string>

#include "run_program.h"

namespace {

// The helpers serve only the tests that a build with the pages and the package
// compiles (none under the sanitizers): maybe unused elsewhere.
[[maybe_unused]] run_options long_run(unsigned seconds)
{
    // Only the time limit is set here; the other run_options fields keep their defaults.
    run_options options;
    options.time_limit_seconds = seconds;
    return options;
}

// The page's text with its escapes for a minus and for fonts taken out, so
// that an option reads as --help writes it.
[[maybe_unused]] std::string plain_page(const std::string& page)
{
    // For example, "\fB\-\-time\-limit\fR" loses its font escapes in this step and has each "\-"
    // turned into "-" in the last one, giving "--time-limit".
    std::string text = std::regex_replace(page, std::regex(R"(\\f[BIRP])"), "");
    text = std::regex_replace(text, std::regex(R"(\\f\(CW|\\,|\\/)"), "");
    return std::regex_replace(text, std::regex(R"(\\-)"), "-");
}

// Collects the option names that open the indented lines of a help text. From "  -j, --jobs N  see
// --tests" it takes -j and --jobs, but not --tests, which stands in the description.
[[maybe_unused]] std::set<std::string> options_listed(const std::string& help)
{
    std::set<std::string> options;
    // Both option groups are optional, so this pattern also matches the bare indentation of a
    // description line. The test below that the first character other than a space is '-' rules
    // those lines out.
    const std::regex option_line(R"(^\s+(-[A-Za-z0-9](, )?)?(--[a-z][a-z0-9-]*)?)");
    const std::regex option(R"(--?[A-Za-z0-9][a-z0-9-]*)");
    std::size_t start = 0;
    while (start < help.size()) {
        const std::size_t end = help.find('\n', start);
        // On a last line without a newline, end is npos; the count is then larger than what is
        // left, and substr stops at the end of the text.
        const std::string line = help.substr(start, end - start);
        std::smatch lead;
        if (std::regex_search(line, lead, option_line) && lead.length(0) > 0 &&
            line.find_first_not_of(' ') != std::string::npos &&
            line[line.find_first_not_of(' ')] == '-') {
            const std::string head = lead.str(0);
            for (std::sregex_iterator it(head.begin(), head.end(), option), last; it != last;
                 ++it) {
                options.insert(it->str());
            }
        }
        // Without the npos case, end + 1 would wrap to 0 and the scan would start over for ever.
        start = end == std::string::npos ? help.size() : end + 1;
    }
    return options;
}

TEST(manual_pages, hold_every_option_of_help_and_render_without_a_warning)
{
#ifndef KAV_MAN_DIR
    GTEST_SKIP() << "help2man was not found when configuring: no manual pages were made";
#else
    if (run_program("/bin/sh", {"-c", "command -v groff"}, ".").status != 0) {
        GTEST_SKIP() << "groff is not installed";
    }
    // The folder part of kav-check's path: each page's program is run from there, so the programs
    // must be built side by side.
    const std::string programs =
        std::string(KAV_CHECK).substr(0, std::string(KAV_CHECK).rfind('/'));
    int pages = 0;
    for (const auto& entry : std::filesystem::directory_iterator(KAV_MAN_DIR)) {
        if (entry.path().extension() != ".1") {
            continue;
        }
        ++pages;
        const std::string program = entry.path().stem().string();
        // With -z groff prints no page and with -ww it gives every warning, so standard error must
        // stay empty. The path is passed as $0, which keeps the shell from parsing it.
        const program_result rendered = run_program(
            "/bin/sh", {"-c", "LC_ALL=C.UTF-8 groff -ww -z -man \"$0\"", entry.path().string()},
            ".");
        EXPECT_EQ(rendered.status, 0) << program;
        EXPECT_EQ(rendered.err, "") << program;
        if (program == "kav-check") {
            continue;  // it takes no arguments, --help included
        }
        const std::string page = plain_page(read_file(entry.path().string()));
        const program_result help = run_program(programs + "/" + program, {"--help"}, ".");
        // An option holds only letters, digits and hyphens, so it can be put into the pattern
        // below unescaped.
        for (const std::string& option : options_listed(help.out)) {
            // The whole option, not the start of a longer one (--time of --time-limit).
            const std::regex whole("(^|[^a-z0-9-])" + option + "([^a-z0-9-]|$)");
            EXPECT_TRUE(std::regex_search(page, whole)) << program << " " << option;
        }
        EXPECT_NE(page.find(".SH EXAMPLES"), std::string::npos) << program;
        if (program == "kav-judge") {
            // Made from the reference's paragraphs on it.
            EXPECT_NE(page.find(".SH SANDBOX\nThe sandbox. Where bubblewrap runs"),
                      std::string::npos);
        }
    }
    // Guards against a folder with few or no pages, where the loop would pass having checked
    // little. kav-check's page counts too, as it is counted before it is skipped.
    EXPECT_GE(pages, 13);
#endif
}

#if defined(KAV_CPACK_CONFIG) && !defined(KAV_SANITIZED)
// Makes the .deb from this build into folder, "" when it cannot be made.
std::string make_package(const temp_folder& folder)
{
    const program_result made =
        run_program(KAV_CPACK, {"-G", "DEB", "--config", KAV_CPACK_CONFIG, "-B", folder.path()},
                    folder.path(), long_run(120));
    // ASSERT_EQ needs a function returning void, so a failure is only recorded here; callers stop
    // on the empty path.
    EXPECT_EQ(made.status, 0) << made.out << made.err;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
        if (entry.path().extension() == ".deb") {
            return entry.path().string();
        }
    }
    return "";
}
#endif

TEST(debian_package, has_no_error_or_warning_of_lintian)
{
#if !defined(KAV_CPACK_CONFIG) || defined(KAV_SANITIZED)
    GTEST_SKIP() << "the package is made from the release build, where dpkg-shlibdeps is";
#else
    if (run_program("/bin/sh", {"-c", "command -v lintian"}, ".").status != 0) {
        GTEST_SKIP() << "lintian is not installed (Debian: apt-get install lintian)";
    }
    const temp_folder folder;
    const std::string deb = make_package(folder);
    ASSERT_NE(deb, "");
    // rfind with position 0 can match only at the start, so this is a prefix test: were the
    // version 1.2.0, the file name would have to begin with "kav-check_1.2.0_".
    EXPECT_EQ(
        deb.substr(deb.rfind('/') + 1).rfind("kav-check_" + std::string(KAV_VERSION_TEXT) + "_", 0),
        0U)
        << deb;
    // The pipeline ends with grep's status, not lintian's, so the result is read from the "E: "
    // and "W: " tags in the output.
    const program_result checked = run_program(
        "/bin/sh",
        {"-c", "lintian --fail-on error,warning \"$0\" 2>&1 | grep -v 'root privileges'", deb},
        folder.path(), long_run(300));
    EXPECT_EQ(checked.out.find("E: "), std::string::npos) << checked.out;
    EXPECT_EQ(checked.out.find("W: "), std::string::npos) << checked.out;
#endif
}

TEST(debian_package, installs_judges_and_removes_cleanly_in_a_throwaway_root)
{
#if !defined(KAV_CPACK_CONFIG) || defined(KAV_SANITIZED) || !defined(KAV_PACKAGE)
    GTEST_SKIP() << "the package is made from the release build, with kav-package";
#else
    if (run_program("/bin/sh", {"-c", "command -v bwrap && command -v unshare"}, ".").status != 0) {
        GTEST_SKIP() << "bubblewrap or unshare is not installed";
    }
    const temp_folder folder;
    const std::string deb = make_package(folder);
    ASSERT_NE(deb, "");
    std::filesystem::create_directory(folder.file("root"));
    const program_result installed =
        run_program(std::string(KAV_SOURCE_DIR) + "/tests/throwaway_root.sh",
                    {deb, folder.file("root")}, folder.path(), long_run(300));
    // Status 77 is the script's way to ask for a skip, so it must be handled before the assertion
    // that wants 0.
    if (installed.status == 77) {
        GTEST_SKIP() << installed.out;
    }
    ASSERT_EQ(installed.status, 0) << installed.out << installed.err;
    EXPECT_NE(installed.out.find("kav/submissions/accepted/kav.cpp: accepted, as expected"),
              std::string::npos)
        << installed.out << installed.err;
    EXPECT_NE(installed.out.find("runs: in a bubblewrap sandbox"), std::string::npos)
        << installed.out;
    EXPECT_NE(installed.out.find("kav-judge: exit status 0"), std::string::npos) << installed.out;
    // From here on the text must be absent. The space before "installed" and the newline after it
    // keep "not-installed" from matching.
    EXPECT_EQ(installed.out.find("left: "), std::string::npos) << installed.out;
    EXPECT_EQ(installed.out.find("gone: "), std::string::npos) << installed.out;
    EXPECT_EQ(installed.out.find(" installed\n"), std::string::npos) << installed.out;
    EXPECT_EQ(installed.out.find("config-files"), std::string::npos) << installed.out;
#endif
}

}  // namespace
