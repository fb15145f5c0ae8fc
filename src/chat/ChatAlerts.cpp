#include "chat/ChatAlerts.h"

#include "base/PlainLine.h"
#include "platform/Notifier.h"

ChatAlerts::ChatAlerts(Notifier& notifier)
    : m_notifier(notifier) {}

bool ChatAlerts::isMention(const QString& account, const QString& text, const QString& ourAccount) {
    if (!ourAccount.isEmpty() && account.compare(ourAccount, Qt::CaseInsensitive) == 0)
        return false;
    m_mentions.setAccount(ourAccount);
    return m_mentions.matches(text);
}

bool ChatAlerts::whisperReceived(const QString& account, const QString& text, bool windowActive) {
    if (windowActive)
        return false;
    return alert(account, text);
}

bool ChatAlerts::talkReceived(const QString& account, const QString& text, const QString& ourAccount,
                              bool windowActive) {
    if (windowActive || !isMention(account, text, ourAccount))
        return false;
    return alert(account, text);
}

bool ChatAlerts::alert(const QString& account, const QString& text) {
    ++m_unseen;
    if (!m_enabled)
        return false;
    // A notification holds server text alone, but on its lines as the chat view shows it.
    m_notifier.notify(plainLine(account), plainLine(text));
    return true;
}
