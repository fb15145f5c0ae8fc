#include "base/Colours.h"

#include <cmath>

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

namespace {
double linear(double channel) {
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}
} // namespace

double Colour::contrastOnBlack(const QColor& colour) {
    const double luminance =
        0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) + 0.0722 * linear(colour.blueF());
    return (luminance + 0.05) / 0.05;
}

QColor Colour::onBlack(quint32 colour) {
    const QColor drawn = toQColor(colour);
    if (contrastOnBlack(drawn) >= LeastContrast)
        return drawn;
    const auto mixed = [&drawn](int part) {
        const auto channel = [part](int value) {
            return value + ((255 - value) * part + 254) / 255;
        };
        return QColor(channel(drawn.red()), channel(drawn.green()), channel(drawn.blue()));
    };
    // The least share of white, in 1/255 steps, that reaches the contrast.
    int low = 0;
    int high = 255;
    while (low < high) {
        const int middle = (low + high) / 2;
        if (contrastOnBlack(mixed(middle)) >= LeastContrast)
            high = middle;
        else
            low = middle + 1;
    }
    return mixed(low);
}
