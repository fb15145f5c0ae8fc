/*
 * Decides which chat lines raise a notification and keeps each sender from raising too many.
 * Whispers and mentions both end in alert(), which either notifies at once or adds to the sender's
 * counts while that sender's quiet time runs. Each quiet time leaves an entry in m_ends, and one
 * timer waits for the front entry; when it fires, a sender with counted lines gets a summary and a
 * new quiet time, and one without is forgotten.
 */
#include "chat/ChatAlerts.h"

#include "base/PlainLine.h"
#include "platform/Notifier.h"
#include "platform/TickSource.h"

ChatAlerts::ChatAlerts(Notifier& notifier, const TickSource& ticks)
    : m_notifier(notifier)
    , m_ticks(ticks)
    , m_timer(ticks) {
    m_timer.setSingleShot(true);
    // This class is no QObject, so the timer serves as the context object; being a member, it
    // takes the connection with it when this object goes.
    QObject::connect(&m_timer, &ClockTimer::timeout, &m_timer, [this] { onQuietTimeOver(); });
}

bool ChatAlerts::isMention(const QString& account, const QString& text, const QString& ourAccount) {
    // With our account still unknown (empty), no line is taken for our own, and highlight words
    // can still match.
    if (!ourAccount.isEmpty() && account.compare(ourAccount, Qt::CaseInsensitive) == 0)
        return false;
    m_mentions.setAccount(ourAccount);
    return m_mentions.matches(text);
}

bool ChatAlerts::whisperReceived(const QString& account, const QString& text, bool windowActive) {
    if (windowActive)
        return false;
    return alert(account, text, Kind::Whisper);
}

bool ChatAlerts::talkReceived(const QString& account, const QString& text, const QString& ourAccount,
                              bool windowActive) {
    if (windowActive || !isMention(account, text, ourAccount))
        return false;
    return alert(account, text, Kind::Mention);
}

bool ChatAlerts::alert(const QString& account, const QString& text, Kind kind) {
    // Counted for the caption also when the notifications are off.
    ++m_unseen;
    if (!m_enabled)
        return false;
    const qint64 now = m_ticks.now();
    const QString key = account.toLower();
    auto found = m_senders.find(key);
    // The timer may fire later than the quiet time ends, so the end is checked here too: a line at
    // exactly quietUntil is no longer held back.
    if (found == m_senders.end() || now >= found->quietUntil) {
        if (found == m_senders.end())
            found = m_senders.insert(key, Sender{account, 0, 0, 0, QString()});
        Sender& sender = *found;
        if (sender.whispers + sender.mentions > 0) {
            // The quiet time is over and its summary not out yet: this line goes into it.
            (kind == Kind::Whisper ? sender.whispers : sender.mentions) += 1;
            sender.lastText = text;
            sendSummary(sender);
        } else {
            // A notification holds server text alone, but on its lines as the chat view shows it.
            m_notifier.notify(plainLine(account), plainLine(text));
            startQuietTime(sender, key);
        }
    } else {
        Sender& sender = *found;
        (kind == Kind::Whisper ? sender.whispers : sender.mentions) += 1;
        sender.lastText = text;
    }
    return true;
}

void ChatAlerts::windowActivated() {
    m_unseen = 0;
    // The entries stay, with their quietUntil: coming back to the window drops the counts but does
    // not let a sender notify again sooner.
    for (Sender& sender : m_senders) {
        sender.whispers = 0;
        sender.mentions = 0;
        sender.lastText.clear();
    }
}

// Expects at least one count above zero. With 2 whispers and 1 mention it gives "2 more whispers
// and 1 more line naming you. The last: " and the text.
QString ChatAlerts::summary(const Sender& sender) {
    QStringList parts;
    if (sender.whispers > 0)
        parts.append(sender.whispers == 1 ? QStringLiteral("1 more whisper")
                                          : QStringLiteral("%1 more whispers").arg(sender.whispers));
    if (sender.mentions > 0)
        parts.append(sender.mentions == 1 ? QStringLiteral("1 more line naming you")
                                          : QStringLiteral("%1 more lines naming you").arg(sender.mentions));
    return parts.join(QStringLiteral(" and ")) + QStringLiteral(". The last: ") + sender.lastText;
}

void ChatAlerts::sendSummary(Sender& sender) {
    m_notifier.notify(plainLine(sender.account), plainLine(summary(sender)));
    sender.whispers = 0;
    sender.mentions = 0;
    sender.lastText.clear();
    startQuietTime(sender, sender.account.toLower());
}

void ChatAlerts::onQuietTimeOver() {
    const qint64 now = m_ticks.now();
    while (!m_ends.empty() && m_ends.front().first <= now) {
        // Copied, not bound by reference, because pop_front destroys the entry.
        const auto [at, key] = m_ends.front();
        m_ends.pop_front();
        const auto found = m_senders.find(key);
        // A quiet time that was started again since ends later, with an entry of its own.
        if (found == m_senders.end() || found->quietUntil != at)
            continue;
        // The summary's new quiet time is queued at now + QuietTime, past the loop's limit, so the
        // loop still ends.
        if (found->whispers + found->mentions > 0)
            sendSummary(*found);
        else
            m_senders.erase(found);
    }
    wakeAtNextEnd();
}

void ChatAlerts::startQuietTime(Sender& sender, const QString& key) {
    sender.quietUntil = m_ticks.now() + QuietTime;
    // Every quiet time is as long, so they end in the order they start.
    m_ends.emplace_back(sender.quietUntil, key);
    // A running timer is already set for the front entry, and the new one ends no earlier.
    if (!m_timer.isActive())
        wakeAtNextEnd();
}

void ChatAlerts::wakeAtNextEnd() {
    if (m_ends.empty())
        m_timer.stop();
    else
        m_timer.start(qMax<qint64>(0, m_ends.front().first - m_ticks.now()));
}
