#include "yaml_subset.h"

#include <fstream>
#include <sstream>

namespace {

// The text is never empty, since lines_of skips blank lines; key_end looks at its first character
// without a check.
struct yaml_line {
    std::size_t indent;
    std::string text;  // without its indent, comment and trailing blanks
};

// A comment starts at a '#' after a blank (or at the start) outside quotes.
std::string without_comment(const std::string& line)
{
    char quote = 0;
    for (std::size_t at = 0; at < line.size(); ++at) {
        const char c = line[at];
        if (quote != 0) {
            // Only the character that opened the quote closes it: in "it's # 1" within double
            // quotes, the apostrophe and the '#' are both text.
            quote = c == quote ? 0 : quote;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '#' && (at == 0 || line[at - 1] == ' ' || line[at - 1] == '\t')) {
            return line.substr(0, at);
        }
    }
    return line;
}

std::vector<yaml_line> lines_of(const std::string& text)
{
    std::vector<yaml_line> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        line = without_comment(line);
        const std::size_t start = line.find_first_not_of(' ');
        // getline leaves the '\r' of a CRLF line end on the line, so it is cut with the trailing
        // blanks.
        const std::size_t end = line.find_last_not_of(" \t\r");
        if (start == std::string::npos || end == std::string::npos || end < start ||
            line == "---") {
            continue;
        }
        lines.push_back({start, line.substr(start, end - start + 1)});
    }
    return lines;
}

// A quoted scalar's text; in single quotes, '' stands for one quote.
std::string unquoted(const std::string& text)
{
    if (text.size() < 2 || (text[0] != '"' && text[0] != '\'') || text.back() != text[0]) {
        return text;
    }
    std::string inside = text.substr(1, text.size() - 2);
    if (text[0] == '\'') {
        for (std::size_t at = inside.find("''"); at != std::string::npos;
             at = inside.find("''", at + 1)) {
            inside.erase(at, 1);
        }
    }
    return inside;
}

// A scalar, or a flow list of scalars.
yaml_node value_node(const std::string& text)
{
    yaml_node node;
    if (text.size() >= 2 && text.front() == '[' && text.back() == ']') {
        std::istringstream items(text.substr(1, text.size() - 2));
        for (std::string item; std::getline(items, item, ',');) {
            const std::size_t start = item.find_first_not_of(' ');
            // A piece of nothing but spaces adds no item, as after the last comma of "[a, b, ]".
            if (start != std::string::npos) {
                item = item.substr(start, item.find_last_not_of(' ') - start + 1);
                node.items.push_back(yaml_node{unquoted(item), {}, {}});
            }
        }
    } else {
        node.scalar = unquoted(text);
    }
    return node;
}

// Where the key of "key: value" or "key:" ends, or npos when the line is
// no field.
std::size_t key_end(const std::string& text)
{
    std::size_t at = 0;
    if (text[0] == '"' || text[0] == '\'') {
        at = text.find(text[0], 1);
        if (at == std::string::npos) {
            return at;
        }
        ++at;
        // After a quoted key the colon must follow at once; colons inside the quotes are part of
        // the key.
        return at < text.size() && text[at] == ':' ? at : std::string::npos;
    }
    for (at = text.find(':'); at != std::string::npos; at = text.find(':', at + 1)) {
        // A colon ends the key only before a space or at the line's end: "12:30" is no field, and
        // "a:b: c" has the key "a:b".
        if (at + 1 == text.size() || text[at + 1] == ' ') {
            return at;
        }
    }
    return at;
}

// Declared ahead because nested and block call each other.
yaml_node block(std::vector<yaml_line>& lines, std::size_t& next, std::size_t indent);

// The node a field or an item opens on the lines after it, deeper than indent.
yaml_node nested(std::vector<yaml_line>& lines, std::size_t& next, std::size_t indent)
{
    if (next < lines.size() && lines[next].indent > indent) {
        return block(lines, next, lines[next].indent);
    }
    // A list may stand at its key's own indent.
    if (next < lines.size() && lines[next].indent == indent &&
        lines[next].text.rfind("-", 0) == 0) {
        return block(lines, next, indent);
    }
    // Nothing belongs to the key or dash: its node stays empty, and next is not moved.
    return {};
}

// The lines from next on at indent: a list, a mapping or a scalar.
yaml_node block(std::vector<yaml_line>& lines, std::size_t& next, std::size_t indent)
{
    yaml_node node;
    // A line at another indent ends the block; next stays on it for the caller.
    while (next < lines.size() && lines[next].indent == indent) {
        yaml_line& line = lines[next];
        if (line.text == "-" || line.text.rfind("- ", 0) == 0) {
            // An item: what follows its dash is read as lines of its own,
            // one level deeper.
            const std::size_t start = line.text.find_first_not_of(' ', 1);
            if (start == std::string::npos) {
                ++next;
                node.items.push_back(nested(lines, next, indent));
            } else {
                // The line is rewritten in place and next stays on it. "- name: x" at indent 2
                // becomes "name: x" at indent 4, so a following line at indent 4 joins the same
                // mapping. This is why the lines are passed as non-const.
                line = {indent + start, line.text.substr(start)};
                node.items.push_back(block(lines, next, line.indent));
            }
            continue;
        }
        const std::size_t end = key_end(line.text);
        if (end == std::string::npos) {
            // A scalar is one line: the block ends here, as for the "a" left of the item "- a".
            node.scalar = unquoted(line.text);
            ++next;
            return node;
        }
        const std::string key = unquoted(line.text.substr(0, end));
        const std::size_t value = line.text.find_first_not_of(' ', end + 1);
        // Must come before the call of nested, which looks at lines[next] for what stands below
        // the key.
        ++next;
        node.fields.emplace_back(key, value == std::string::npos
                                          ? nested(lines, next, indent)
                                          : value_node(line.text.substr(value)));
    }
    return node;
}

}  // namespace

yaml_node read_yaml(const std::string& text)
{
    std::vector<yaml_line> lines = lines_of(text);
    std::size_t next = 0;
    // The first line sets the top indent, so a text indented as a whole is read too.
    return lines.empty() ? yaml_node{} : block(lines, next, lines[0].indent);
}

yaml_node read_yaml_file(const std::string& path)
{
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return read_yaml(text.str());
}

const yaml_node* field_of(const yaml_node& node, const std::string& key)
{
    // Where a key is repeated, the first one counts. The pointer returned leads into node and is
    // good only as long as node is unchanged.
    for (const auto& [name, value] : node.fields) {
        if (name == key) {
            return &value;
        }
    }
    return nullptr;
}

// A list's items are taken whole and a scalar is split at whitespace: the item "a b" is one word,
// the scalar "a b" two. An item that is itself a list or a mapping gives an empty word.
std::vector<std::string> words_of(const yaml_node& node)
{
    std::vector<std::string> words;
    for (const yaml_node& item : node.items) {
        words.push_back(item.scalar);
    }
    std::istringstream scalar(node.scalar);
    for (std::string word; scalar >> word;) {
        words.push_back(word);
    }
    return words;
}
