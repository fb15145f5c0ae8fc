#include "platform/TrayIconState.h"

TrayIconState::Action TrayIconState::windowStateChanged(bool minimised, bool trayAvailable) {
    if (minimised && trayAvailable && !m_iconShown) {
        m_iconShown = true;
        return Action::AddIcon;
    }
    if (!minimised && m_iconShown) {
        m_iconShown = false;
        return Action::RemoveIcon;
    }
    return Action::None;
}

TrayIconState::Action TrayIconState::iconClicked(Click click) const {
    return m_iconShown && (click == Click::Left || click == Click::Right) ? Action::ShowMenu : Action::None;
}

TrayIconState::Action TrayIconState::closing() {
    if (!m_iconShown)
        return Action::None;
    m_iconShown = false;
    return Action::RemoveIcon;
}

QPoint TrayIconState::menuPlace(const QPoint& pointer, const QSize& size, const QRect& screen) {
    // A gap of a few pixels keeps the pointer off the menu's frame as well.
    constexpr int Gap = 4;
    int x = pointer.x() + Gap;
    if (x + size.width() - 1 > screen.right())
        x = pointer.x() - Gap - size.width();
    int y = pointer.y() + Gap;
    if (y + size.height() - 1 > screen.bottom())
        y = pointer.y() - Gap - size.height();
    // A screen too small for the menu beside the pointer: the menu stays on it, off the pointer in one
    // direction at least where it can.
    x = qBound(screen.left(), x, qMax(screen.left(), screen.right() - size.width() + 1));
    y = qBound(screen.top(), y, qMax(screen.top(), screen.bottom() - size.height() + 1));
    return QPoint(x, y);
}
