/*
 * Counts failed realm logons and arms a single-shot timer whose timeout asks for the logon again;
 * the outcome returns through failed or succeeded.
 */
#include "bnet/RealmRetries.h"

#include "base/ChatSink.h"
#include "base/Colours.h"
#include "base/PlainLine.h"
#include "bnet/ReconnectPolicy.h"
#include "platform/TickSource.h"

RealmRetries::RealmRetries(const TickSource& ticks, ChatSink& chat,
                           std::function<void(const QString& realm)> logOnAgain, QObject* parent)
    : QObject(parent)
    , m_ticks(ticks)
    , m_chat(chat)
    , m_logOnAgain(std::move(logOnAgain))
    , m_timer(ticks) {
    m_timer.setSingleShot(true);
    connect(&m_timer, &ClockTimer::timeout, this, [this] { m_logOnAgain(m_realm); });
}

void RealmRetries::chatLoggedOn() {
    stop();
    m_loggedOnAt = m_ticks.now();
}

void RealmRetries::failed(const QString& realm) {
    // No chat logon time is held before the first logon, after stop or once the tries are used up.
    if (!m_loggedOnAt)
        return;
    // Only a failure soon after the chat logon starts the tries; the tries themselves go on to the end.
    if (m_tries == 0 && m_ticks.now() - *m_loggedOnAt > RetryWindow)
        return;
    const QString shown = plainLine(realm);
    if (m_tries >= MaxTries) {
        m_chat.addChatText(QStringLiteral("The realm logon for ") + shown +
                               QStringLiteral(" was tried %1 times more without success; connect from the "
                                              "realm window to try again.")
                                   .arg(MaxTries) +
                               LineEnd,
                           Colour::Grey);
        m_tries = 0;
        m_loggedOnAt.reset();
        return;
    }
    // The shift uses the count before it is raised: from 5 s, the first try waits 5 s, the second
    // 10 s and the third 20 s, capped at MaxDelay.
    const qint64 delay = qMin(ReconnectPolicy::FirstDelay << m_tries, ReconnectPolicy::MaxDelay);
    ++m_tries;
    m_realm = realm;
    m_chat.addChatText(
        QStringLiteral("Trying the realm logon for ") + shown +
            QStringLiteral(" again in %1 s (try %2 of %3).").arg(delay / 1000).arg(m_tries).arg(MaxTries) +
            LineEnd,
        Colour::Grey);
    m_timer.start(delay);
}

void RealmRetries::succeeded() {
    m_timer.stop();
    // The logon time stays, so another failure still inside the window starts a new series.
    m_tries = 0;
}

void RealmRetries::stop() {
    m_timer.stop();
    m_tries = 0;
    m_loggedOnAt.reset();
}
