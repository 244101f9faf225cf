/*
 * Settles where a solution's answer is looked for and how that choice is worded. The source is
 * fixed first, from --io or else from the layout, and the name and the description are then
 * derived from it, so the three agree. The layout's reason is worded only when the source came
 * from the layout.
 */
#include "answer_place.h"

namespace {

const char* name_of(answer_source source)
{
    switch (source) {
    case answer_source::files:
        return "files";
    case answer_source::stdio:
        return "stdio";
    case answer_source::automatic:
        break;
    }
    return "auto";
}

const char* words_of(answer_source source)
{
    switch (source) {
    case answer_source::files:
        return "kav.out";
    case answer_source::stdio:
        return "standard output alone";
    case answer_source::automatic:
        break;
    }
    return "kav.out, else standard output";
}

answer_source source_of(test_layout layout)
{
    switch (layout) {
    case test_layout::kattis:
    case test_layout::kattis_2025:
    case test_layout::cms:
        return answer_source::stdio;
    case test_layout::legacy:
    case test_layout::flat:
        return answer_source::files;
    case test_layout::unnamed:
        break;
    }
    return answer_source::automatic;
}

// Why, after the words: ", as ..." or " (...)".
const char* reason_of(test_layout layout)
{
    switch (layout) {
    case test_layout::kattis:
    case test_layout::kattis_2025:
        return ", as the Kattis judges read it";
    case test_layout::cms:
        return ", as CMS reads it (task.yaml's outfile is \"\")";
    case test_layout::legacy:
        return ", as the legacy layout's programs write it";
    case test_layout::flat:
        return ", as the task's programs write it";
    case test_layout::unnamed:
        break;
    }
    return " (no layout names the tests)";
}

}  // namespace

answer_place place_of_answers(test_layout layout, std::optional<answer_source> given)
{
    answer_place place;
    // The test is whether --io was given, not its value: an explicit automatic also overrides the
    // layout.
    place.source = given ? *given : source_of(layout);
    place.name = name_of(place.source);
    // Needs place.name already set. The kattis layout with --io files gives "kav.out (--io
    // files)"; without --io it gives "standard output alone, as the Kattis judges read it".
    place.described = std::string(words_of(place.source)) +
                      (given ? " (--io " + place.name + ")" : reason_of(layout));
    return place;
}
