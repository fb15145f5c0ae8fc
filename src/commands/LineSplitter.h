#pragma once

#include <QString>
#include <QStringList>

// Cuts a plain chat line that a chat server would refuse as too long ("Your line length quota has been
// exceeded!") into lines it takes. The server counts the bytes it receives, and a line goes out as UTF-8,
// so the limit is in UTF-8 bytes: 200, the longest line a real server accepts.
namespace LineSplitter {

inline constexpr int MaxLineBytes = 200;

// The line itself when it fits or starts with "/" (a command is never cut: its pieces would mean
// something else). Otherwise pieces of at most `maxBytes` bytes each, cut at the last space that lets the
// piece fit (the spaces at the cut are dropped); a word longer than a whole piece is cut between
// characters as the text shows them, or between code points when one such character is longer still.
QStringList split(const QString& line, int maxBytes = MaxLineBytes);

} // namespace LineSplitter
