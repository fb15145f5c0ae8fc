#include "chat/ChatAlerts.h"

#include "base/PlainLine.h"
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
    // A notification holds server text alone, but on its lines as the chat view shows it.
    m_notifier.notify(plainLine(account), plainLine(text));
    return true;
}
