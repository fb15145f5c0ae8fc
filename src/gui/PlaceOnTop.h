#pragma once

class QWidget;

// Floats a window above other windows, in the topmost band, keeping its place and size. A window that is
// showing stays shown; one not yet shown gets the topmost band when it shows.
void placeOnTop(QWidget* window);
