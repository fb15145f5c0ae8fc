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
    return m_iconShown && click == Click::Left ? Action::ShowMenu : Action::None;
}

TrayIconState::Action TrayIconState::closing() {
    if (!m_iconShown)
        return Action::None;
    m_iconShown = false;
    return Action::RemoveIcon;
}
