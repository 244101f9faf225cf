// The version every program but kav-check reports with --version.
#pragma once

inline constexpr const char* KAV_VERSION = "1.2.0";
