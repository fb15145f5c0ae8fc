#pragma once

#include <QIcon>

// The program's icon: a rufous kestrel hovering with its wings spread, on a sky-blue round badge.
namespace ProgramIcon {

// The sizes the icon comes in, small to large: those of title bars, task bars, task switchers and
// trays; the desktop scales one of them for any other size. The build draws each into the program.
inline constexpr int Sizes[] = {16, 22, 24, 32, 48, 64};

// The icon in every size of Sizes, loaded at the first call and kept while the application lasts. Needs a
// GUI application.
QIcon icon();

} // namespace ProgramIcon
