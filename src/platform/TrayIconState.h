#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

// When the main window's tray icon comes and goes, and what a click on it does. The icon exists exactly
// while the window is minimised and the desktop has a tray; a left or a right click on it opens the tray
// menu, every other click (a double click too) does nothing. The window carries out the returned
// actions.
class TrayIconState {
public:
    enum class Action { None, AddIcon, RemoveIcon, ShowMenu };
    enum class Click { Left, Right, Double, Middle, Other };

    // The window was minimised or came back (restored or maximised).
    Action windowStateChanged(bool minimised, bool trayAvailable);
    // A click on the icon.
    Action iconClicked(Click click) const;
    // The window is closing.
    Action closing();

    bool iconShown() const { return m_iconShown; }

    // Where the tray menu of `size` goes for a click at `pointer` on a screen area `screen`: beside the
    // pointer, never under it, so that a second click (of a double click) lands outside the menu and
    // picks no item, Exit least of all. Below and right of the pointer where it fits, else above or left.
    static QPoint menuPlace(const QPoint& pointer, const QSize& size, const QRect& screen);

private:
    bool m_iconShown = false;
};
