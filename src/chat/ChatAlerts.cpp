#include "chat/ChatAlerts.h"

#include "platform/Notifier.h"
#include "settings/ProfileFile.h"

ChatAlerts::ChatAlerts(Notifier& notifier)
    : m_notifier(notifier) {}

bool ChatAlerts::isOnFor(const QString& notifyValue) {
    return notifyValue.compare(QLatin1String("no"), Qt::CaseInsensitive) != 0;
}

bool ChatAlerts::isOnInFile(const QString& path) {
    return isOnFor(ProfileFile(path).read(QStringLiteral("Kestrel"), QStringLiteral("Notify"), QString()));
}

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
