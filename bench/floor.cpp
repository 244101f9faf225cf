// The floor under kav-check: what the checker's design cannot avoid. Starts,
// reads kav.inp and kav.out to their ends in 64 KiB reads, writes every entry
// of three static tables of 100002 signed 32-bit integers, and exits 0.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>

std::int32_t first_table[100002];
std::int32_t second_table[100002];
std::int32_t third_table[100002];

namespace {

char buffer[1 << 16];

// Returns the last byte read, so that the reads cannot be left out.
char read_to_end(const char* path)
{
    const int fd = open(path, O_RDONLY);
    char last = 0;
    for (ssize_t got; fd >= 0 && (got = read(fd, buffer, sizeof buffer)) > 0;) {
        last = buffer[got - 1];
    }
    return last;
}

}  // namespace

int main()
{
    const char last = static_cast<char>(read_to_end("kav.inp") + read_to_end("kav.out"));
    for (std::int32_t i = 0; i < 100002; ++i) {
        first_table[i] = i + last;
        second_table[i] = i;
        third_table[i] = i;
    }
    return 0;
}
