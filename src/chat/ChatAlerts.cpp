#include "chat/ChatAlerts.h"

#include "platform/Notifier.h"

ChatAlerts::ChatAlerts(Notifier& notifier)
    : m_notifier(notifier) {}

bool ChatAlerts::whisperReceived(const QString& account, const QString& text, bool windowActive) {
    if (!m_enabled || windowActive)
        return false;
    return alert(account, text);
}

bool ChatAlerts::talkReceived(const QString& account, const QString& text, const QString& ourAccount,
                              bool windowActive) {
    if (!m_enabled || windowActive || ourAccount.isEmpty() || !text.contains(ourAccount, Qt::CaseInsensitive))
        return false;
    return alert(account, text);
}

bool ChatAlerts::alert(const QString& account, const QString& text) {
    m_notifier.notify(account, text);
    return true;
}
