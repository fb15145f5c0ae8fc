#pragma once

#include <QProxyStyle>

// The desktop's own style, with one change: the icons of the extension buttons that menu bars and tool bars
// show when their items do not fit are read when a button is first drawn, not when the bar is made. Every
// main window has such a button and seldom shows it, and reading its picture file at start-up would make
// Qt look through all of its image plugins before the first window is on the screen.
//
// Made after the QApplication and before any window, and handed to QApplication::setStyle().
class ApplicationStyle : public QProxyStyle {
public:
    ApplicationStyle();

    QIcon standardIcon(StandardPixmap icon, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;
};
