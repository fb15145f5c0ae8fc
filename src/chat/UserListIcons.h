#pragma once

#include <QImage>

// The pictures of the channel user list, numbered from 1 as the list refers to them. They are drawn
// here in code (product badges with a tiny pixel font, status symbols with shapes), so they need no
// font, no image files and no GUI application: a core test can ask for them.
namespace UserListIcons {

constexpr int Count = 22;
constexpr int Width = 28;
constexpr int Height = 14;

enum Icon : int {
    Blizzard = 1,
    Chat = 2,
    DiabloExpansion = 3,
    DiabloII = 4,
    Diablo = 5,
    Gavel = 6,
    StarcraftJapan = 7,
    Starcraft = 8,
    Megaphone = 9,
    Squelched = 10,
    BroodWar = 11,
    StarcraftShareware = 12,
    WarcraftII = 13,
    WarcraftIII = 14,
    Plug = 15,
    LagBars1 = 16, // 16 to 21: one to six lag bars
    LagBars6 = 21,
    GFPlayer = 22,
};

// Picture `number` (1 to Count) of the list's image list, Width x Height; a null image for any other
// number. Each picture is drawn once and shared afterwards.
QImage image(int number);

} // namespace UserListIcons
