/*
 * Searches the PATH folders in order for the first executable regular file of that name, giving
 * its absolute path or "".
 */
#include "program_lookup.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

namespace fs = std::filesystem;

std::string on_path(const std::string& name)
{
    const char* path = std::getenv("PATH");
    std::istringstream folders(path != nullptr ? path : "/usr/bin:/bin");
    for (std::string folder; std::getline(folders, folder, ':');) {
        // An empty entry is the current folder: "/bin::/opt" tries ./name second.
        const std::string candidate = (folder.empty() ? "." : folder) + "/" + name;
        std::error_code error;
        // X_OK alone would also accept a searchable folder.
        if (fs::is_regular_file(candidate, error) && access(candidate.c_str(), X_OK) == 0) {
            return fs::absolute(candidate, error).string();
        }
    }
    return "";
}
