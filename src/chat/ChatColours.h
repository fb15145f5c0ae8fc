#pragma once

#include <QColor>
#include <QtGlobal>

// Turns a chat colour into the colour to draw on the black chat view. Plain values are 0x00BBGGRR (red
// in the low byte; the top byte is ignored). A value with the top bit set, 0x80000000 + n, names the
// Windows system colour number n (0 scroll bar, 5 window, 8 window text, 15 button face, ...). Those are
// resolved to fixed light colours that stay readable on black; an unknown number gives a light grey.
QColor ChatColour(quint32 colour);
