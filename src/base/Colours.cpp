#include "base/Colours.h"

namespace {
constexpr quint32 SystemColourFlag = 0x80000000;
constexpr QRgb UnknownSystemColour = 0xC0C0C0;

struct SystemColour {
    quint32 index;
    QRgb rgb; // 0xRRGGBB
};

// The system colours the program and its users are likely to name, each as a light colour for the
// black view. Background colours (window, button face) become near-white; text colours, which are dark
// on a Windows desktop, become white or a light tint.
constexpr SystemColour SystemColours[] = {
    {0, 0xC8C8C8},  // scroll bar: the program's own notices
    {1, 0xA0C8F0},  // desktop
    {2, 0x99CCFF},  // active caption
    {3, 0xC0D0E0},  // inactive caption
    {4, 0xF0F0F0},  // menu
    {5, 0xFFFFFF},  // window
    {6, 0xB4B4B4},  // window frame
    {7, 0xFFFFFF},  // menu text
    {8, 0xFFFFFF},  // window text
    {9, 0xFFFFFF},  // caption text
    {12, 0xD0D0D0}, // application workspace
    {13, 0x66B3FF}, // highlight
    {14, 0xFFFFFF}, // highlighted text
    {15, 0xE0E0E0}, // button face
    {16, 0xA0A0A0}, // button shadow
    {17, 0xA0A0A0}, // grey text
    {18, 0xFFFFFF}, // button text
    {19, 0xD0D0D0}, // inactive caption text
    {20, 0xFFFFFF}, // button highlight
    {22, 0xE3E3E3}, // 3D light
    {23, 0xFFFFE1}, // tool tip text
    {24, 0xFFFFE1}, // tool tip background
    {26, 0x66B3FF}, // hot-tracked item
};
} // namespace

QColor Colour::toQColor(quint32 colour) {
    if (colour & SystemColourFlag) {
        const quint32 index = colour & ~SystemColourFlag;
        for (const SystemColour& system : SystemColours) {
            if (system.index == index)
                return QColor(system.rgb);
        }
        return QColor(UnknownSystemColour);
    }
    return QColor(int(colour & 0xFF), int((colour >> 8) & 0xFF), int((colour >> 16) & 0xFF));
}
