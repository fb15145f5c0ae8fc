#include "gui/PlaceOnTop.h"

#include <QWidget>

void placeOnTop(QWidget* window) {
    if (window == nullptr || window->windowFlags().testFlag(Qt::WindowStaysOnTopHint))
        return;
    // Changing the flags hides a window and may forget where it was: put it back as it was.
    const bool visible = window->isVisible();
    const bool placed =
        visible || window->testAttribute(Qt::WA_Moved) || window->testAttribute(Qt::WA_Resized);
    const QRect place = window->geometry();
    window->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    if (placed)
        window->setGeometry(place);
    if (visible)
        window->show();
}
