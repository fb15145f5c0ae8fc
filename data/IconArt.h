#pragma once

#include <QImage>

// The program's icon, drawn in code: a rufous kestrel hovering with its wings spread, on a sky-blue
// round badge. The build draws it into picture files; the program shows those.
namespace IconArt {

// The icon drawn at `size` x `size` pixels, on a transparent ground.
QImage draw(int size);

} // namespace IconArt
