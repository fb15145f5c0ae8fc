#pragma once

#include <QString>
#include <QStringList>

// Cuts a plain chat line that a chat server's flood limit would refuse into lines it takes. The server
// counts the bytes it receives, and a line goes out as UTF-8, so the limit is in UTF-8 bytes: 160 by
// default, the 4 units of 40 bytes that a real server lets pass (it refuses a line of 5 units, 161 to
// 200 bytes, always, and anything longer as too long).
namespace LineSplitter {

inline constexpr int MaxPieceBytes = 160;

// The line itself when it fits or starts with "/" (a command is never cut: its pieces would mean
// something else). Otherwise pieces of at most `maxBytes` bytes each, cut at the last space that lets the
// piece fit (the spaces at the cut are dropped); a word longer than a whole piece is cut between
// characters as the text shows them, or between code points when one such character is longer still.
QStringList split(const QString& line, int maxBytes = MaxPieceBytes);

} // namespace LineSplitter
