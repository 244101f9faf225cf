# Writes a section of a manual page, as help2man includes it, from the
# paragraphs of a Markdown file between two lead-ins, so that the page says
# what the reference says and cannot drift from it:
#   cmake -DSOURCE=FILE.md -DFIRST=LEAD -DSTOP=LEAD -DTITLE=NAME -DOUTPUT=FILE.h2m
#         -P roff_from_markdown.cmake
# The paragraphs from the one that starts with FIRST up to the one that
# starts with STOP (not included). The Markdown they hold is the plain kind
# the references are written in: **bold** and `code`, both set in bold.
file(READ ${SOURCE} text)
string(FIND "${text}" "\n${FIRST}" first)
string(FIND "${text}" "\n${STOP}" stop)
if(first EQUAL -1 OR stop LESS_EQUAL first)
    message(FATAL_ERROR "${SOURCE} has no paragraphs from '${FIRST}' to '${STOP}'")
endif()
math(EXPR first "${first} + 1")
math(EXPR length "${stop} - ${first}")
string(SUBSTRING "${text}" ${first} ${length} text)
string(STRIP "${text}" text)

# roff's own characters first, then the markup, then the paragraphs.
string(REPLACE "\\" "\\e" text "${text}")
string(REPLACE "-" "\\-" text "${text}")
string(REGEX REPLACE "\\*\\*([^*]+)\\*\\*" "\\\\fB\\1\\\\fR" text "${text}")
string(REGEX REPLACE "`([^`]+)`" "\\\\fB\\1\\\\fR" text "${text}")
# A line that starts with a dot or an apostrophe would be read as a request.
string(REGEX REPLACE "\n([.'])" "\n\\\\&\\1" text "${text}")
string(REGEX REPLACE "\n\n+" "\n.PP\n" text "${text}")
file(WRITE ${OUTPUT} "[${TITLE}]\n${text}\n")
