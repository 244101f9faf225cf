/*
 * Stores each compiled program as one file in a private folder, whose descriptor is opened once
 * and reused for every lookup and store. The key from compile_key goes to fetch_compiled before a
 * compile and to keep_compiled after one; an empty key makes both return without doing anything.
 * An entry is FILE_HEAD, the header records, then the program's bytes, so the writer in
 * keep_compiled and the parser in fetch_compiled must change together. A failure on the way counts
 * as a miss or as nothing kept, not as an error to report.
 */
#include "compile_cache.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <random>
#include <sstream>

#include "sha256.h"

namespace {

bool cache_on = true;
// Starts every entry and is hashed into every key, so changing it both leads to new file names and
// makes fetch_compiled refuse older entries.
constexpr const char* FILE_HEAD = "kav-check compiled program 1\n";

// The whole of an open file; false when it cannot be read.
bool read_all(int descriptor, std::string& into)
{
    char buffer[65536];
    for (;;) {
        const ssize_t got = read(descriptor, buffer, sizeof buffer);
        if (got == 0) {
            return true;
        }
        // An interrupted read fails neither this test nor the next, so the loop simply reads
        // again.
        if (got < 0 && errno != EINTR) {
            return false;
        }
        if (got > 0) {
            into.append(buffer, static_cast<std::size_t>(got));
        }
    }
}

bool write_all(int descriptor, const std::string& bytes)
{
    std::size_t at = 0;
    while (at < bytes.size()) {
        const ssize_t put = write(descriptor, bytes.data() + at, bytes.size() - at);
        if (put < 0 && errno != EINTR) {
            return false;
        }
        // A write may take only part: 4 of 10 bytes taken leaves the next call 6 bytes from offset
        // 4. An interrupted one adds nothing and is tried again.
        at += put > 0 ? static_cast<std::size_t>(put) : 0;
    }
    return true;
}

bool read_file(const std::string& path, std::string& into)
{
    const int descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) {
        return false;
    }
    const bool read = read_all(descriptor, into);
    close(descriptor);
    return read;
}

// Each missing folder of an absolute path made, as the user's alone.
void make_folders(const std::string& path)
{
    // The search starts at 1 to skip the root's slash: "/home/u/.cache" makes "/home" and
    // "/home/u" here and the last part after the loop. Results are ignored, since a folder that
    // exists also fails; a real failure shows when cache_folder opens the path.
    for (std::size_t slash = path.find('/', 1); slash != std::string::npos;
         slash = path.find('/', slash + 1)) {
        mkdir(path.substr(0, slash).c_str(), 0700);
    }
    mkdir(path.c_str(), 0700);
}

// The cache's folder, open, or -1: $XDG_CACHE_HOME/kav-check, else
// $HOME/.cache/kav-check (none without either); used only when it is a real folder (no link), the
// user's own, and no one else may read or write it.
int cache_folder()
{
    // Worked out on the first call and kept for the life of the process, a -1 included, so later
    // changes to the environment have no effect and callers must not close the descriptor.
    static const int folder = [] {
        const char* xdg = std::getenv("XDG_CACHE_HOME");
        std::string base;
        if (xdg != nullptr && xdg[0] == '/') {
            base = xdg;
        } else if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') {
            base = std::string(home) + "/.cache";
        }
        if (base.empty()) {
            return -1;
        }
        const std::string path = base + "/kav-check";
        make_folders(path);
        const int opened = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        struct stat seen {};
        // The checks look at the opened folder, not at its path again, so what was checked is what
        // is used. Mode 0750 fails, as 0750 & 077 is 050; 0700 gives 0.
        if (opened >= 0 && (fstat(opened, &seen) != 0 || !S_ISDIR(seen.st_mode) ||
                            seen.st_uid != geteuid() || (seen.st_mode & 077) != 0)) {
            close(opened);
            return -1;
        }
        return opened;
    }();
    return folder;
}

struct header_record {
    std::string path;
    long long size = 0;
    long long modified_ns = 0;
    std::string sha;
};

bool stat_of(const std::string& path, long long& size, long long& modified_ns)
{
    struct stat seen {};
    if (stat(path.c_str(), &seen) != 0 || !S_ISREG(seen.st_mode)) {
        return false;
    }
    size = seen.st_size;
    modified_ns = seen.st_mtim.tv_sec * 1000000000LL + seen.st_mtim.tv_nsec;
    return true;
}

// Whether the header is as it was: the same size and time of change, or
// else the same contents.
bool unchanged(const header_record& header)
{
    long long size = 0;
    long long modified_ns = 0;
    if (!stat_of(header.path, size, modified_ns)) {
        return false;
    }
    if (size == header.size && modified_ns == header.modified_ns) {
        return true;
    }
    std::string contents;
    // A header that was only touched still matches here, at the price of reading and hashing it at
    // each use, as the entry keeps the old time.
    return read_file(header.path, contents) && sha256_hex(contents) == header.sha;
}

}  // namespace

// Words split at blanks, a backslash keeping the next character ("\ " a
// space), a backslash at a line's end going on to the next, "$$" a dollar.
std::vector<std::string> make_rule_files(const std::string& rule)
{
    std::vector<std::string> files;
    const std::size_t colon = rule.find(": ");
    std::string word;
    for (std::size_t i = colon == std::string::npos ? rule.size() : colon + 1; i < rule.size();
         ++i) {
        const char c = rule[i];
        if (c == '\\' && i + 1 < rule.size()) {
            if (rule[i + 1] != '\n') {
                word += rule[i + 1];
            }
            ++i;
        } else if (c == '$' && i + 1 < rule.size() && rule[i + 1] == '$') {
            word += '$';
            ++i;
        } else if (c == ' ' || c == '\t' || c == '\n') {
            if (!word.empty()) {
                files.push_back(word);
            }
            word.clear();
        } else {
            word += c;
        }
    }
    if (!word.empty()) {
        files.push_back(word);
    }
    return files;
}

void compile_cache_off() { cache_on = false; }

std::string compile_key(const std::string& identity, const std::vector<std::string>& flags,
                        const std::vector<std::string>& sources)
{
    if (!cache_on || cache_folder() < 0) {
        return "";
    }
    // Each part with its length: no two lists of parts read alike.
    std::string made = FILE_HEAD;
    // The parts "ab", "c" become "2:ab", "1:c" while "a", "bc" become "1:a", "2:bc", each on its
    // own line, so their keys differ.
    const auto add = [&made](const std::string& part) {
        made += std::to_string(part.size()) + ":" + part + "\n";
    };
    add(identity);
    for (const std::string& flag : flags) {
        add(flag);
    }
    for (const std::string& source : sources) {
        std::string contents;
        if (!read_file(source, contents)) {
            return "";
        }
        add(source);
        add(contents);
    }
    return sha256_hex(made);
}

bool fetch_compiled(const std::string& key, const std::string& program)
{
    const int folder = cache_folder();
    if (key.empty() || folder < 0) {
        return false;
    }
    const int kept = openat(folder, key.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (kept < 0) {
        return false;
    }
    struct stat seen {};
    std::string bytes;
    // Tested from left to right, so the contents are read only once the file is known to be
    // regular, the user's own and writable by no one else.
    const bool trusted = fstat(kept, &seen) == 0 && S_ISREG(seen.st_mode) &&
                         seen.st_uid == geteuid() && (seen.st_mode & 022) == 0 &&
                         read_all(kept, bytes);
    close(kept);
    if (!trusted || bytes.rfind(FILE_HEAD, 0) != 0) {
        return false;
    }
    // The headers, a line each ("header SIZE NS SHA PATH-LENGTH" then the
    // path), then "program SIZE" and the program.
    std::istringstream lines(bytes.substr(std::string(FILE_HEAD).size()));
    for (std::string word; lines >> word;) {
        if (word == "program") {
            std::size_t size = 0;
            lines >> size;
            // tellg stands just after the size's digits; 1 skips the newline, and the head's
            // length is added because lines was made without it. With no headers and "program 5",
            // that is 9 + 1 + 29 = 39, so the entry must be exactly 44 bytes long.
            const std::size_t start =
                static_cast<std::size_t>(lines.tellg()) + 1 + std::string(FILE_HEAD).size();
            if (!lines || start + size != bytes.size()) {
                return false;
            }
            // With O_EXCL a file already at this path is never overwritten; the fetch fails
            // instead.
            const int written =
                open(program.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0700);
            if (written < 0) {
                return false;
            }
            const bool whole = write_all(written, bytes.substr(start));
            // close can report a write error that came late, so it counts too, and no partial
            // program is left behind.
            if (close(written) != 0 || !whole) {
                unlink(program.c_str());
                return false;
            }
            return true;
        }
        header_record header;
        std::size_t path_size = 0;
        lines >> header.size >> header.modified_ns >> header.sha >> path_size;
        // Takes the one newline before the path, which is then read by its length and so may hold
        // spaces.
        lines.get();
        header.path.resize(path_size);
        lines.read(header.path.data(), static_cast<std::streamsize>(path_size));
        // One changed header is enough to refuse the whole entry.
        if (word != "header" || !lines || !unchanged(header)) {
            return false;
        }
    }
    return false;
}

void keep_compiled(const std::string& key, const std::string& program,
                   const std::vector<std::string>& headers, const std::vector<std::string>& sources)
{
    const int folder = cache_folder();
    std::string compiled;
    if (key.empty() || folder < 0 || !read_file(program, compiled)) {
        return;
    }
    std::string bytes = FILE_HEAD;
    for (const std::string& file : headers) {
        // The sources' contents are already in the key, so they need no record. The names are
        // compared as plain strings.
        bool source = false;
        for (const std::string& named : sources) {
            source = source || named == file;
        }
        if (source) {
            continue;
        }
        header_record header{file, 0, 0, ""};
        std::string contents;
        if (file[0] != '/' || !stat_of(file, header.size, header.modified_ns) ||
            !read_file(file, contents)) {
            return;
        }
        bytes += "header " + std::to_string(header.size) + " " +
                 std::to_string(header.modified_ns) + " " + sha256_hex(contents) + " " +
                 std::to_string(file.size()) + "\n" + file + "\n";
    }
    bytes += "program " + std::to_string(compiled.size()) + "\n" + compiled;
    std::random_device random;
    // The random number and the process id keep apart two runs storing the same key. Being in the
    // cache's own folder, the file can be renamed into place in one step.
    const std::string temporary =
        ".new-" + key.substr(0, 16) + "-" + std::to_string(random()) + std::to_string(getpid());
    const int written = openat(folder, temporary.c_str(),
                               O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (written < 0) {
        return;
    }
    // Flushed before the rename, so that the final name is not given to contents that have yet to
    // reach the disk.
    const bool whole = write_all(written, bytes) && fsync(written) == 0;
    if (close(written) != 0 || !whole ||
        renameat(folder, temporary.c_str(), folder, key.c_str()) != 0) {
        unlinkat(folder, temporary.c_str(), 0);
    }
}
