// The globs of submissions.yaml, for submissions and for test data: a glob
// with braces stands for each of its expansions ("x.{cpp,py}" for x.cpp and
// x.py), and a path is matched where the glob matches it or a folder above
// it ("accepted" matches accepted/kav.cpp as "accepted/*" does).
#pragma once

#include <string>
#include <vector>

// The globs that braces stand for, each brace's choices in order; a glob
// without braces (or with one left open) is its own only expansion.
std::vector<std::string> brace_expansions(const std::string& glob);

// Whether the glob (with its braces, without a trailing '/') matches the
// relative path or one of its parent folders, '*' and '?' not matching '/'.
bool glob_matches(const std::string& glob, const std::string& path);
