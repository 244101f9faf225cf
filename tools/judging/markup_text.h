// Text of any bytes as HTML and XML take it, for kav-judge's page and its
// JUnit file.
#pragma once

#include <string>

// The text as character data or an attribute's value: & < > " ' as
// references, UTF-8 as it is, newlines and tabs kept, and every other
// control byte and byte that is not UTF-8 shown as \xNN (XML allows none).
std::string markup_text(const std::string& text);
