/*
 * Turns a folder submission into an ordered list of source paths of one language, or a sentence on
 * why it cannot run. sources_of_folder lists and sorts the entries, classes them by extension and,
 * for Python, has put_main_first bring the main file to the front. Failures come back in the
 * problem field, not as a return code, so a caller reads it before using the sources.
 * language_mismatch goes through the same listing to compare a folder's language with the one
 * submissions.yaml gives.
 */
#include "submission_folder.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

bool one_of(const std::string& extension, std::initializer_list<const char*> extensions)
{
    return std::any_of(extensions.begin(), extensions.end(),
                       [&](const char* known) { return extension == known; });
}

// A source's language, none for a header; false when it is neither.
bool language_of(const fs::path& file, source_language& language)
{
    const std::string extension = file.extension().string();
    // Extensions are compared exactly, case included: a.cpp is C++, while a.CPP matches nothing
    // here and is no header either.
    language = one_of(extension, {".cpp", ".cc", ".cxx"}) ? source_language::cpp
               : extension == ".c"                        ? source_language::c
               : extension == ".py"                       ? source_language::python
                                                          : source_language::none;
    // A header gives true with language none, so the caller must look at both: a.h is passed over,
    // notes.txt is refused.
    return language != source_language::none || one_of(extension, {".h", ".hpp", ".hh", ".hxx"});
}

bool tests_main_name(const std::string& path)
{
    // A plain text search: the two names count wherever they stand, even in a comment. A file that
    // cannot be opened reads as empty and does not match.
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    const std::string code = text.str();
    return code.find("__name__") != std::string::npos && code.find("__main__") != std::string::npos;
}

bool named(const std::string& source, const std::string& name)
{
    return fs::path(source).filename() == name;
}

// The Python main file moved first, or a problem: the entrypoint given,
// else __main__.py as the package format names it, else (told in note)
// main.py, the only .py file, or the only one that tests __name__.
void put_main_first(submission_folder& found, const std::string& entrypoint)
{
    std::vector<std::string>& sources = found.sources;
    const std::string wanted = entrypoint.empty() ? "__main__.py" : entrypoint;
    auto main = std::find_if(sources.begin(), sources.end(),
                             [&](const std::string& source) { return named(source, wanted); });
    // A given entrypoint is binding: when no file has that name, the search ends here instead of
    // falling back to main.py.
    if (main == sources.end() && !entrypoint.empty()) {
        found.problem = "its entrypoint " + entrypoint + " is none of its Python files";
        return;
    }
    if (main == sources.end()) {
        main = std::find_if(sources.begin(), sources.end(),
                            [](const std::string& source) { return named(source, "main.py"); });
    }
    if (main == sources.end() && sources.size() == 1) {
        main = sources.begin();
    }
    // Two files that both test __name__ leave the choice open, so the count must be exactly 1.
    if (main == sources.end() &&
        std::count_if(sources.begin(), sources.end(), tests_main_name) == 1) {
        main = std::find_if(sources.begin(), sources.end(), tests_main_name);
    }
    if (main == sources.end()) {
        found.problem = "no main file among its Python files: name it __main__.py, or give its "
                        "entrypoint in submissions.yaml";
        return;
    }
    if (!named(*main, wanted)) {
        found.note = "runs " + fs::path(*main).filename().string() +
                     ": it has no __main__.py, the package format's entry point for Python, "
                     "and submissions.yaml gives no entrypoint";
    }
    // Moves the main file to the front and keeps the others in order: a.py, main.py, z.py becomes
    // main.py, a.py, z.py.
    std::rotate(sources.begin(), main, main + 1);
}

}  // namespace

submission_folder sources_of_folder(const std::string& folder, const std::string& entrypoint)
{
    submission_folder found;
    std::error_code error;
    std::vector<fs::path> entries;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        entries.push_back(entry.path());
    }
    if (error) {
        found.problem = "cannot read it: " + error.message();
        return found;
    }
    // Directory order is unspecified. Sorting fixes the order of the sources and which entry is
    // reported when several are at fault.
    std::sort(entries.begin(), entries.end());
    for (const fs::path& entry : entries) {
        source_language language = source_language::none;
        // A subfolder fails the first test and is reported like a file of an unknown type.
        if (!fs::is_regular_file(entry, error) || !language_of(entry, language)) {
            found.problem = entry.filename().string() + " is no C, C++ or Python source or header";
            return found;
        }
        // Headers take no part in the language check, and a folder of headers alone ends with no
        // sources, which is a problem below.
        if (language == source_language::none) {
            continue;
        }
        if (found.language != source_language::none && language != found.language) {
            found.problem = entry.filename().string() + " is " + language_name(language) +
                            ", beside " + language_name(found.language) + " sources";
            return found;
        }
        found.language = language;
        found.sources.push_back(entry.string());
    }
    if (found.sources.empty()) {
        found.problem = "no C, C++ or Python source in it";
    } else if (found.language == source_language::python) {
        put_main_first(found, entrypoint);
    }
    return found;
}

std::string language_mismatch(const std::string& code, const std::string& path)
{
    const source_language wanted = code == "c"                             ? source_language::c
                                   : code == "cpp"                         ? source_language::cpp
                                   : code == "python3" || code == "python" ? source_language::python
                                                                           : source_language::none;
    if (wanted == source_language::none) {
        return "its language " + code +
               " (submissions.yaml) is none that kav-judge runs: c, "
               "cpp, python3";
    }
    source_language found = source_language::none;
    if (fs::is_directory(path)) {
        // The language is set before the main file is looked for, so an empty entrypoint does no
        // harm here: a missing main file changes problem, not language.
        found = sources_of_folder(path, "").language;
    } else {
        // The result can be ignored: an unknown extension leaves found at none, which differs from
        // wanted.
        language_of(path, found);
    }
    if (found != wanted) {
        return "its language " + code + " (submissions.yaml) is " + language_name(wanted) +
               ", but its sources are " + language_name(found);
    }
    return "";
}

const char* language_name(source_language language)
{
    switch (language) {
    case source_language::c:
        return "C";
    case source_language::cpp:
        return "C++";
    case source_language::python:
        return "Python";
    case source_language::none:
        break;
    }
    return "no language";
}
