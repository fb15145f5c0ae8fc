/*
 * Sends chat lines on the user's behalf when one of three measures reaches its limit: idle-timer
 * ticks, time since the last activity, or lines of talk counted by the caller. Both timers are
 * connected in the constructor but stay still until start() or setIdleTimerRunning() sets them
 * going. Settings, shared values and session state are held by reference and read at each tick, so
 * a change there needs no call here, and they must outlive this object.
 */
#include "commands/IdleAway.h"

#include "base/SessionState.h"
#include "base/Settings.h"
#include "base/SharedValues.h"
#include "commands/ChatSender.h"
#include "commands/FormatDuration.h"
#include "platform/TickSource.h"

namespace {

// At one tick per second, 300 ticks are five minutes.
constexpr int IdleTicksPerMessage = 300;
constexpr qint64 AwayAfter = 120000;
constexpr int TalksPerMessage = 30;

QString since(qint64 milliseconds) {
    return formatDuration(milliseconds, DurationStyle::Seconds);
}

} // namespace

IdleAway::IdleAway(const Settings& settings, const SharedValues& shared, const SessionState& session,
                   const TickSource& ticks, ChatSender& chat)
    : m_settings(settings)
    , m_shared(shared)
    , m_session(session)
    , m_ticks(ticks)
    , m_chat(chat)
    , m_idleTimer(ticks)
    , m_awayTimer(ticks) {
    m_idleTimer.setInterval(IdleInterval);
    m_awayTimer.setInterval(AwayInterval);
    QObject::connect(&m_idleTimer, &ClockTimer::timeout, &m_idleTimer, [this] { onIdleTick(); });
    QObject::connect(&m_awayTimer, &ClockTimer::timeout, &m_awayTimer, [this] { onAwayTick(); });
}

void IdleAway::start() {
    m_awayTimer.start();
}

void IdleAway::stop() {
    m_awayTimer.stop();
    m_idleTimer.stop();
}

void IdleAway::setIdleTimerRunning(bool running) {
    // The tick count is not cleared here: stopped after 200 ticks and switched on again, the timer
    // needs 100 more for the next message.
    if (running == m_idleTimer.isActive())
        return;
    if (running)
        m_idleTimer.start();
    else
        m_idleTimer.stop();
}

void IdleAway::onIdleTick() {
    if (++m_idleTicks < IdleTicksPerMessage)
        return;
    // Not in the chat yet: the message is dropped, as when not connected, and the count starts over.
    if (!m_session.chatEntered) {
        m_idleTicks = 0;
        return;
    }

    // The tick source's reading itself serves as the system's uptime; the other ages are
    // differences from it.
    const qint64 now = m_ticks.now();
    switch (m_settings.idleType) {
    case IdleType::Custom:
        m_chat.sendChat(m_settings.idleMessage);
        break;
    case IdleType::Time:
        m_chat.sendChat(QStringLiteral("Executed ") + since(now - m_shared.appStartTime) +
                        QStringLiteral(" ago; online for ") + since(now - m_shared.connectedSince) +
                        QStringLiteral(" on a system with a ") + since(now) + QStringLiteral(" uptime."));
        break;
    case IdleType::Away:
        m_chat.sendChat(QStringLiteral("/away system running for ") + since(now) +
                        QStringLiteral(" (kestrel ") + QString::number(KESTREL_VERSION_MAJOR) +
                        QLatin1Char('.') + QString::number(KESTREL_VERSION_MINOR) +
                        QStringLiteral(" (build ") + QString::number(KESTREL_VERSION_BUILD) +
                        QStringLiteral("))"));
        break;
    case IdleType::Other:
        m_chat.sendChat(QStringLiteral("/users"));
        break;
    }
    // Restarts whether or not the line could go out.
    m_idleTicks = 0;
}

void IdleAway::onAwayTick() {
    if (!m_session.chatEntered || !m_settings.awayNotice)
        return;
    // Looked at every 45 seconds, so the first notice comes about 120 to 165 seconds after the
    // last activity. Sending it leaves lastActivityTime alone, so the notice repeats at later
    // ticks until that time moves.
    const qint64 idle = m_ticks.now() - m_shared.lastActivityTime;
    if (idle < AwayAfter)
        return;
    m_chat.sendChat(QStringLiteral("/away ") + m_settings.username + QStringLiteral(" has been idle for ") +
                    formatDuration(idle, DurationStyle::Minutes) + QLatin1Char('.'));
}

void IdleAway::countTalk() {
    if (++m_talkCount < TalksPerMessage)
        return;
    m_chat.sendChat(m_settings.idleMessage);
    m_talkCount = 0;
}

bool IdleAway::talksMessageOn() const {
    return m_settings.talksMessage;
}
