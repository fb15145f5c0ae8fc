#pragma once

#include <QProxyStyle>

// The desktop's own style, with one change: the icons of the extension buttons that menu bars and tool bars
// show when their items do not fit are read when a button is first drawn, not when the bar is made. Every
// main window has such a button and seldom shows it, and reading its picture file at start-up would make
// Qt look through all of its image plugins before the first window is on the screen.
//
// The main window makes it the application's style before it makes its menu bar (install()).
class ApplicationStyle : public QProxyStyle {
public:
    ApplicationStyle();

    // Makes it the application's style, unless it is already.
    static void install();

    QIcon standardIcon(StandardPixmap icon, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;
};
