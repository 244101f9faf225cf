// Programs found as a shell finds them: in the folders of the PATH.
#pragma once

#include <string>

// The first executable file named name in a folder of the PATH, as an
// absolute path; "" when there is none.
std::string on_path(const std::string& name);
