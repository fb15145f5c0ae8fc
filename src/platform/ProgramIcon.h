#pragma once

#include <QIcon>
#include <QImage>

// The program's icon, drawn in code: a rufous kestrel hovering with its wings spread, on a sky-blue
// round badge.
namespace ProgramIcon {

// The sizes the icon is drawn in, small to large: those of title bars, task bars, task switchers and
// trays; the desktop scales one of them for any other size.
inline constexpr int Sizes[] = {16, 22, 24, 32, 48, 64};

// The icon drawn at `size` x `size` pixels, on a transparent ground.
QImage image(int size);

// The icon in every size of Sizes, drawn at the first call and kept while the application lasts. Needs a
// GUI application.
QIcon icon();

} // namespace ProgramIcon
