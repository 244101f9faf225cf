// The problem statement: one text, written out in each form a judge shows.
// Every statement file of every layout comes from here, so no copy drifts.
#pragma once

#include <string>

// Each form says what may follow the answer's last stop: nothing but
// whitespace where the judge rejects trailing output, anything otherwise.

// LaTeX in the problem package format's form (\problemname, sections).
std::string statement_tex(bool rejects_trailing_output);
// A page of HTML, for judges that show HTML.
std::string statement_html(bool rejects_trailing_output);
// A PDF of the same text on A4 pages, written by libharu with its standard
// fonts and no dates: the same bytes on every run.
std::string statement_pdf(bool rejects_trailing_output);
