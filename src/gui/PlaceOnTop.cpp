#include "gui/PlaceOnTop.h"

#include <QWidget>

void placeOnTop(QWidget* window) {
    if (window == nullptr || window->windowFlags().testFlag(Qt::WindowStaysOnTopHint))
        return;
    // Changing the flags hides a window and may forget where it was: put it back as it was. A window
    // that was only given a size keeps it and is still placed when it shows, as a dialog is over its
    // parent.
    const bool visible = window->isVisible();
    const bool placed = visible || window->testAttribute(Qt::WA_Moved);
    const bool sized = window->testAttribute(Qt::WA_Resized);
    const QRect place = window->geometry();
    window->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    if (placed)
        window->setGeometry(place);
    else if (sized)
        window->resize(place.size());
    if (visible)
        window->show();
}
