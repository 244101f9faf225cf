// The problem statement: one text, written out in each form a judge shows.
// Every statement file of every layout comes from here, so no copy drifts.
#pragma once

#include <string>

// LaTeX in the problem package format's form (\problemname, sections).
std::string statement_tex();
// A page of HTML, for judges that show HTML.
std::string statement_html();
// A PDF of the same text on A4 pages, written by libharu with its standard
// fonts and no dates: the same bytes on every run.
std::string statement_pdf();
