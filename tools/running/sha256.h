// SHA-256 of bytes, as lowercase hex: the names of the compiled programs
// kept between runs, which must not collide by chance.
#pragma once

#include <string>
#include <string_view>

std::string sha256_hex(std::string_view bytes);
