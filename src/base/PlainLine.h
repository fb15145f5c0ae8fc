#pragma once

#include <QString>

// A server's text made fit to stand inside one line of the chat view, among the program's own words:
// each line break (CR LF, CR, LF, and the line and paragraph separators U+2028 and U+2029) shows as
// U+21B5, and every other control character and every bidirectional embedding, override or isolate
// control (U+202A to U+202E, U+2066 to U+2069) as U+FFFD. So the text can neither start a line of its
// own nor reorder the words printed around it. Everything else, right-to-left letters among them,
// stays as it is. Every server text the program shows on a line goes through it: chat lines, the realm's
// message of the day, channel names, user and character names, profile fields, captions.
QString plainLine(const QString& text);

// The same for a server's text shown on lines of its own, in a box that holds nothing else (a
// profile's description): its line breaks stay as they are, every other control character and every
// direction control shows as U+FFFD.
QString plainLines(const QString& text);
