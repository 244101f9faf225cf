/*
 * Puts a time limit into those files of a package that already exist: .timelimit, problem.yaml and
 * task.yaml under its root. The YAML files are edited as lines of text, not parsed and printed
 * again, so the setter's comments and order of fields stay outside the one line set.
 * write_time_limit first builds the new texts in memory and only then writes them one after
 * another, stopping at the first that fails.
 */
#include "time_limit_writing.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "text_files.h"

namespace fs = std::filesystem;

namespace {

// As kav-package writes it: "2" in .timelimit, "2.0" in YAML.
std::string plain_seconds(double seconds)
{
    char text[32];
    // %g keeps six significant digits and drops trailing zeros: 2.0 gives "2", 1.5 gives "1.5".
    std::snprintf(text, sizeof text, "%g", seconds);
    return text;
}

std::string yaml_seconds(double seconds)
{
    const std::string text = plain_seconds(seconds);
    // "2" has neither a point nor an exponent and becomes "2.0"; "1.5" and "1e+06" stay as they
    // are.
    return text.find_first_of(".e") == std::string::npos ? text + ".0" : text;
}

std::size_t indent_of(const std::string& line)
{
    const std::size_t indent = line.find_first_not_of(' ');
    // A blank line's indent is its whole length; place_of knows blank lines by that.
    return indent == std::string::npos ? line.size() : indent;
}

bool is_key(const std::string& line, std::size_t indent, const std::string& key)
{
    // The indent is compared first: it is never beyond the line's end, so compare cannot throw.
    // The colon is part of the match, so time_limit does not match a longer key that begins the
    // same.
    return indent_of(line) == indent && line.compare(indent, key.size() + 1, key + ":") == 0;
}

std::vector<std::string> lines_of(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream read(text);
    for (std::string line; std::getline(read, line);) {
        lines.push_back(line);
    }
    return lines;
}

// Where a YAML file's key is, at the top (parent "") or in the top
// mapping parent: the lines to look in and their indent.
struct yaml_place {
    std::size_t parent_line = std::string::npos;  // npos: no parent, or none there
    std::size_t from = 0;
    std::size_t to = 0;
    std::size_t indent = 0;
};

yaml_place place_of(const std::vector<std::string>& lines, const std::string& parent)
{
    yaml_place place;
    place.to = lines.size();
    if (parent.empty()) {
        return place;
    }
    // The loop runs on after a match: where parent stands more than once, the last one counts.
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (is_key(lines[i], 0, parent)) {
            place.parent_line = i;
        }
    }
    if (place.parent_line == std::string::npos) {
        // An empty range at the end: key_line finds nothing in it, and the indent of 2 is for the
        // line that with_yaml_value adds.
        place.from = place.to = lines.size();
        place.indent = 2;
        return place;
    }
    place.from = place.to = place.parent_line + 1;
    // The block runs over blank and indented lines up to the next line that starts at column 0.
    // With "limits:", "  memory: 512", "name: x" it is from = 1, to = 2, and a new key goes in at
    // 2, before "name: x".
    while (place.to < lines.size() && (indent_of(lines[place.to]) == lines[place.to].size() ||
                                       indent_of(lines[place.to]) > 0)) {
        ++place.to;
    }
    // A new key takes the indent of the block's first line, so it lines up with its siblings; an
    // empty block gets 2.
    place.indent = place.from < place.to ? indent_of(lines[place.from]) : 2;
    return place;
}

std::size_t key_line(const std::vector<std::string>& lines, const yaml_place& place,
                     const std::string& key)
{
    for (std::size_t i = place.from; i < place.to; ++i) {
        // Only the exact indent counts: a key of the same name nested deeper is passed over.
        if (is_key(lines[i], place.indent, key)) {
            return i;
        }
    }
    return std::string::npos;
}

// The text with key: value set; every other line as it was.
std::string with_yaml_value(const std::string& text, const std::string& parent,
                            const std::string& key, const std::string& value)
{
    std::vector<std::string> lines = lines_of(text);
    const yaml_place place = place_of(lines, parent);
    const std::string set = std::string(place.indent, ' ') + key + ": " + value;
    if (const std::size_t at = key_line(lines, place, key); at != std::string::npos) {
        // The whole line is replaced, with any comment that stood after the old value.
        lines[at] = set;
    } else {
        if (!parent.empty() && place.parent_line == std::string::npos) {
            lines.push_back(parent + ":");
        }
        const std::size_t at_end =
            !parent.empty() && place.parent_line == std::string::npos ? lines.size() : place.to;
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at_end), set);
    }
    std::string out;
    for (const std::string& line : lines) {
        // A newline after each line, so a text that lacked its last one gains it.
        out += line + "\n";
    }
    return out;
}

bool has_yaml_value(const std::string& text, const std::string& parent, const std::string& key)
{
    const std::vector<std::string> lines = lines_of(text);
    const yaml_place place = place_of(lines, parent);
    return (parent.empty() || place.parent_line != std::string::npos) &&
           key_line(lines, place, key) != std::string::npos;
}

bool write_text(const fs::path& path, const std::string& text)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << text;
    // Closing flushes what is still buffered, so that a write that fails only then, as on a full
    // disk, shows in the stream's state.
    file.close();
    return static_cast<bool>(file);
}

}  // namespace

written_time_limit write_time_limit(const problem_package& package, double seconds)
{
    written_time_limit written;
    if (package.root.empty()) {
        written.problem = "the tests lie in no package (no problem.yaml, .timelimit or task.yaml)";
        return written;
    }
    const fs::path root = package.root;
    std::vector<std::pair<fs::path, std::string>> files;
    if (fs::exists(root / ".timelimit")) {
        files.emplace_back(root / ".timelimit", plain_seconds(seconds) + "\n");
    }
    if (fs::exists(root / "problem.yaml")) {
        const std::string text = whole_file((root / "problem.yaml").string());
        // The legacy layout keeps it in .timelimit, and problem.yaml only
        // where the setter wrote one there too.
        if (package.format_2025 || has_yaml_value(text, "limits", "time_limit") || files.empty()) {
            // files is empty here when there is no .timelimit; problem.yaml then takes the limit
            // whatever its format, as otherwise it might be written nowhere.
            files.emplace_back(root / "problem.yaml", with_yaml_value(text, "limits", "time_limit",
                                                                      yaml_seconds(seconds)));
        }
    }
    if (fs::exists(root / "task.yaml")) {
        const std::string text = whole_file((root / "task.yaml").string());
        files.emplace_back(root / "task.yaml",
                           with_yaml_value(text, "", "time_limit", yaml_seconds(seconds)));
    }
    for (const auto& [path, text] : files) {
        if (!write_text(path, text)) {
            // The files before this one keep their new text and stay listed in written.files, so
            // both members can be filled.
            written.problem = "cannot write " + path.string();
            return written;
        }
        written.files.push_back(path.string());
    }
    return written;
}
