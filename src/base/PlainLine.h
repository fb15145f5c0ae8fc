#pragma once

#include <QString>

// A server's text made fit to stand inside one line of the chat view, among the program's own words:
// each line break (CR LF, CR, LF, and the line and paragraph separators U+2028 and U+2029) shows as
// U+21B5, and every other control character and every bidirectional embedding, override or isolate
// control (U+202A to U+202E, U+2066 to U+2069) as U+FFFD. So the text can neither start a line of its
// own nor reorder the words printed around it. Everything else, right-to-left letters among them,
// stays as it is.
QString plainLine(const QString& text);
