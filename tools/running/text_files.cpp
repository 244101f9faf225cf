#include "text_files.h"

#include <fstream>
#include <iterator>

std::string whole_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string first_lines(const std::string& text, int count)
{
    std::size_t at = 0;
    for (int line = 0; line < count; ++line) {
        const std::size_t end = text.find('\n', at);
        if (end == std::string::npos) {
            return text;
        }
        at = end + 1;
    }
    return text.substr(0, at);
}
