#pragma once

#include <QByteArray>

// The SHA-1 variant Battle.net servers use for passwords: no padding or length block (the last block is
// filled with zero bytes, an empty input hashes no block), little-endian words, and a schedule that
// shifts 1 instead of rotating. Returns the 20 bytes in the order they are sent.
QByteArray brokenSha1(const QByteArray& input);
