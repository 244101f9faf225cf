// Compiled programs kept between runs, so that a second run of an
// unchanged package compiles nothing: in $XDG_CACHE_HOME/kav-check (else
// ~/.cache/kav-check), a folder of the user's own that no one else may
// write (0700; any other is not used), each program in one file named by
// the SHA-256 of what made it: the compiler (its real path and what its
// --version says), the flags, the sources' paths and contents. The headers
// the compiler read beside the system's are kept with their own SHA-256 and
// checked at each use. The compiler runs as it always does (in the sandbox
// where there is one); what it made is copied into the cache by the tool,
// and out of it into the run's own folder, so that no run ever writes the
// cache.
#pragma once

#include <string>
#include <vector>

// Turns the cache off for this process (--no-cache).
void compile_cache_off();

// The key of a compile, or "" when the cache is off or cannot be used.
// identity: the compiler's; flags: every word of the command but the
// compiler's own, the output and the sources; sources: their real paths.
std::string compile_key(const std::string& identity, const std::vector<std::string>& flags,
                        const std::vector<std::string>& sources);

// Writes the program kept under key to program (mode 0700); false when none
// is kept, or a header it was made with has changed since.
bool fetch_compiled(const std::string& key, const std::string& program);

// The files a make rule (from -MD -MF) names after its target.
std::vector<std::string> make_rule_files(const std::string& rule);

// Keeps the program just compiled under key, with the headers it was made
// with beside its sources (each by its size, time of change and SHA-256).
// Written whole under a name of its own, then renamed: a run beside it
// finds the whole file or none. Nothing is kept when a header cannot be
// read or is named by no absolute path.
void keep_compiled(const std::string& key, const std::string& program,
                   const std::vector<std::string>& headers,
                   const std::vector<std::string>& sources);
