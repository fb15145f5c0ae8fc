#pragma once

// When the main window's tray icon comes and goes, and what a click on it does. The icon exists exactly
// while the window is minimised and the desktop has a tray; a left click on it opens the tray menu,
// every other click does nothing. The window carries out the returned actions.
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

private:
    bool m_iconShown = false;
};
