/*
 * Expands the braces of a glob into plain patterns and tries each with fnmatch against a path and
 * its parent folders. fnmatch knows no braces, so the expansion has to come first.
 */
#include "glob_matching.h"

#include <fnmatch.h>

#include <algorithm>

namespace {

// Where the brace that opens at open closes, or npos when it does not.
std::size_t closing_brace(const std::string& glob, std::size_t open)
{
    int depth = 0;
    for (std::size_t at = open; at < glob.size(); ++at) {
        // Inner braces raise the depth, so in "{a,{b,c}}" the last brace is the one found.
        depth += glob[at] == '{' ? 1 : glob[at] == '}' ? -1 : 0;
        if (depth == 0) {
            return at;
        }
    }
    return std::string::npos;
}

// The choices between the braces: split at the commas outside inner braces.
std::vector<std::string> choices_of(const std::string& inside)
{
    // Starting with one empty choice makes "{}" give one empty text and "{a,}" give "a" and "".
    std::vector<std::string> choices(1);
    int depth = 0;
    for (const char c : inside) {
        if (c == ',' && depth == 0) {
            choices.emplace_back();
            continue;
        }
        depth += c == '{' ? 1 : c == '}' ? -1 : 0;
        choices.back() += c;
    }
    return choices;
}

}  // namespace

std::vector<std::string> brace_expansions(const std::string& glob)
{
    const std::size_t open = glob.find('{');
    const std::size_t close =
        open == std::string::npos ? std::string::npos : closing_brace(glob, open);
    if (close == std::string::npos) {
        return {glob};
    }
    std::vector<std::string> expanded;
    const std::string before = glob.substr(0, open);
    for (const std::string& choice : choices_of(glob.substr(open + 1, close - open - 1))) {
        // The recursion expands inner and later braces: "{a,b}{c,d}" gives ac, ad, bc, bd.
        for (const std::string& each : brace_expansions(before + choice + glob.substr(close + 1))) {
            expanded.push_back(each);
        }
    }
    return expanded;
}

bool glob_matches(const std::string& glob, const std::string& path)
{
    std::string trimmed = glob;
    while (trimmed.size() > 1 && trimmed.back() == '/') {
        trimmed.pop_back();
    }
    const std::vector<std::string> globs = brace_expansions(trimmed);
    // For "secret/group1/3" this tries "secret", then "secret/group1", then the whole path, where
    // end is npos and substr takes everything.
    for (std::size_t end = path.find('/');; end = path.find('/', end + 1)) {
        const std::string part = path.substr(0, end);
        if (std::any_of(globs.begin(), globs.end(), [&](const std::string& each) {
                return fnmatch(each.c_str(), part.c_str(), FNM_PATHNAME) == 0;
            })) {
            return true;
        }
        if (end == std::string::npos) {
            return false;
        }
    }
}
