#pragma once

#include <QColor>
#include <QtGlobal>

// Colours are 0x00BBGGRR, red in the low byte. A value with the top bit set names a system colour,
// which is resolved when the colour is drawn.
namespace Colour {
constexpr quint32 White = 0xFFFFFF;
constexpr quint32 Grey = 0x808080;
constexpr quint32 Green = 0x00FF00;
constexpr quint32 Red = 0x0000FF;
constexpr quint32 Yellow = 0x00FFFF;
constexpr quint32 Cyan = 0xFFFF00;
constexpr quint32 Notice = 0x80000000; // the system's scroll-bar colour, used for the program's notices

// The colour to draw on the black chat view and user list. Plain values are 0x00BBGGRR (the top byte is
// ignored). A value with the top bit set, 0x80000000 + n, names the Windows system colour number n (0
// scroll bar, 5 window, 8 window text, 15 button face, ...). Those are resolved to fixed light colours
// that stay readable on black; an unknown number gives a light grey.
QColor toQColor(quint32 colour);

// The contrast of `colour` on black, 1 to 21, as the accessibility guidelines measure it (relative
// luminances, each plus 0.05, divided).
double contrastOnBlack(const QColor& colour);
// The least contrast on black of any text the program draws on its black areas.
constexpr double LeastContrast = 4.5;
// `colour` as drawn on the program's black areas: as it is where it reads at LeastContrast at least,
// otherwise mixed with white just enough to reach it (a dark green, a pure blue, black itself).
QColor onBlack(quint32 colour);
} // namespace Colour
