/*
 * Reads files, cuts text to its first lines and makes the nameless files that runs write their
 * streams to. A file that cannot be opened or made shows in the value returned.
 */
#include "text_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>

std::string whole_file(const std::string& path)
{
    std::string text;
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return text;
    }
    char block[65536];
    for (ssize_t got; (got = read(fd, block, sizeof block)) > 0;) {
        text.append(block, static_cast<std::size_t>(got));
    }
    close(fd);
    return text;
}

std::string first_lines(const std::string& text, int count)
{
    std::size_t at = 0;
    for (int line = 0; line < count; ++line) {
        const std::size_t end = text.find('\n', at);
        // Text with fewer lines comes back whole, an unfinished last line included.
        if (end == std::string::npos) {
            return text;
        }
        at = end + 1;
    }
    return text.substr(0, at);
}

int unnamed_file(const std::string& folder)
{
    int fd = open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    // Not every file system supports O_TMPFILE; there a named file is made and its name removed at
    // once.
    if (fd < 0) {
        std::string path = folder + "/stream-XXXXXX";
        fd = mkostemp(path.data(), O_CLOEXEC);
        if (fd >= 0) {
            unlink(path.c_str());
        }
    }
    return fd;
}
