#pragma once

#include <QtGlobal>

// Colours are 0x00BBGGRR, red in the low byte. A value with the top bit set names a system colour,
// which the chat view resolves when it prints.
namespace Colour {
constexpr quint32 White = 0xFFFFFF;
constexpr quint32 Grey = 0x808080;
constexpr quint32 Green = 0x00FF00;
constexpr quint32 Red = 0x0000FF;
constexpr quint32 Yellow = 0x00FFFF;
constexpr quint32 Cyan = 0xFFFF00;
constexpr quint32 Notice = 0x80000000; // the system's scroll-bar colour, used for the program's notices
} // namespace Colour
