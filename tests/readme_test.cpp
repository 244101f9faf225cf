// The shell blocks of the README and of docs/, pasted as a user pastes them:
// one after another into one shell, in the README's order then the docs'
// (by name), and backwards, starting from the root of the clone.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "run_program.h"

namespace {

// The README, then each page of docs/ by name.
std::vector<std::string> documentation_pages()
{
    std::vector<std::string> pages = {std::string(KAV_SOURCE_DIR) + "/README.md"};
    std::vector<std::string> docs;
    for (const auto& entry :
         std::filesystem::directory_iterator(std::string(KAV_SOURCE_DIR) + "/docs")) {
        if (entry.path().extension() == ".md") {
            docs.push_back(entry.path().string());
        }
    }
    std::sort(docs.begin(), docs.end());
    pages.insert(pages.end(), docs.begin(), docs.end());
    return pages;
}

// The blocks of one page that work in a temporary folder of their own: those
// a user pastes to try the programs (not the build's workflow commands).
void add_pasted_blocks(const std::string& page, bool with_zip, std::vector<std::string>& blocks)
{
    const std::string text = read_file(page);
    const std::string opening = "```sh\n";
    for (std::size_t at = text.find(opening); at != std::string::npos;
         at = text.find(opening, at)) {
        at += opening.size();
        const std::size_t end = text.find("```", at);
        const std::string block = text.substr(at, end - at);
        at = end;
#ifndef KAV_PACKAGE
        // kav-package is built only where libharu is.
        if (block.find("kav-package") != std::string::npos) {
            continue;
        }
#endif
#ifndef KAV_MUTATE
        // kav-mutate is built only where libclang is.
        if (block.find("kav-mutate") != std::string::npos) {
            continue;
        }
#endif
        if (block.find("cd \"$(mktemp -d)\"") != std::string::npos &&
            (with_zip || block.find("zip ") == std::string::npos)) {
            blocks.push_back(block);
        }
    }
}

std::vector<std::string> pasted_blocks(bool with_zip)
{
    std::vector<std::string> blocks;
    for (const std::string& page : documentation_pages()) {
        add_pasted_blocks(page, with_zip, blocks);
    }
    return blocks;
}

std::string programs_folder()
{
    const std::string checker = KAV_CHECK;
    return checker.substr(0, checker.rfind('/'));
}

TEST(readme, blocks_paste_in_any_order_into_one_shell)
{
    const bool with_zip = run_program("/bin/sh", {"-c", "command -v zip"}, ".").status == 0;
    std::vector<std::string> blocks = pasted_blocks(with_zip);
    ASSERT_GE(blocks.size(), 6U);
    // Where this build is the clone's own, the first block finds it as a
    // user's does; the sanitizers' build is given as installed programs are.
    const bool own_build = programs_folder() == std::string(KAV_SOURCE_DIR) + "/build/bin";
    for (const bool backwards : {false, true}) {
        if (backwards) {
            std::reverse(blocks.begin(), blocks.end());
        }
        std::string script;
        for (const std::string& block : blocks) {
            script += block;
        }
        const temp_folder temporary;
        run_options options;
        // Only against a hang: under the sanitizers and a loaded machine the
        // blocks take well over the default.
        options.time_limit_seconds = 240;
        // Empty is unset for the blocks, whatever the test runner has.
        options.environment = {"TMPDIR=" + temporary.path(),
                               "R=", "B=" + (own_build ? std::string() : programs_folder())};
        const program_result pasted =
            run_program("/bin/bash", {"-c", script}, KAV_SOURCE_DIR, options);
        for (const char* fault : {"No such file", "not found", "Permission denied", "cannot"}) {
            EXPECT_EQ(pasted.err.find(fault), std::string::npos) << backwards << "\n" << pasted.err;
            EXPECT_EQ(pasted.out.find(fault), std::string::npos) << backwards << "\n" << pasted.out;
        }
        EXPECT_NE(pasted.out.find("OK!\nexit status 4\n"), std::string::npos) << pasted.out;
        EXPECT_NE(pasted.out.find("ERROR: Too long step number 7!"), std::string::npos);
    }
}

}  // namespace
