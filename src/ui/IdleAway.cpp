/*
 * Turns timer ticks and counted talk into chat lines: an idle message of the chosen type, an away
 * notice after two minutes without activity, and the custom message after a run of talk. The idle
 * and talk counts are separate, and each goes back to zero after its own message. The away check
 * keeps no count and compares the clock with the shared LastActivityTime.
 */
#include "ui/IdleAway.h"

#include "platform/TickSource.h"
#include "settings/Settings.h"
#include "ui/ChatSender.h"
#include "ui/FormatDuration.h"
#include "ui/SharedValues.h"

namespace {

constexpr int IdleTicksPerMessage = 300;
constexpr qint64 AwayAfter = 120000;
constexpr int TalksPerMessage = 30;

QString since(qint64 milliseconds) {
    return FormatDuration(milliseconds, DurationStyle::Seconds);
}

} // namespace

IdleAway::IdleAway(const Settings& settings, const SharedValues& shared, const TickSource& ticks,
                   ChatSender& chat)
    : m_settings(settings)
    , m_shared(shared)
    , m_ticks(ticks)
    , m_chat(chat) {}

void IdleAway::TimerIdle() {
    // Calls 1 to 299 only count; the 300th sends.
    if (++m_IdleTicks < IdleTicksPerMessage)
        return;

    const qint64 now = m_ticks.now();
    const QString& type = m_settings.IdleType;
    if (type == QLatin1String("custom")) {
        m_chat.SendChat(m_settings.IdleMessage);
    } else if (type == QLatin1String("time")) {
        m_chat.SendChat(QStringLiteral("Executed ") + since(now - m_shared.AppStartTime) +
                        QStringLiteral(" ago; online for ") + since(now - m_shared.ConnectedSince) +
                        QStringLiteral(" on a system with a ") + since(now) + QStringLiteral(" uptime."));
    } else if (type == QLatin1String("away")) {
        m_chat.SendChat(QStringLiteral("/away system running for ") + since(now) +
                        QStringLiteral(" (kestrel ") + QString::number(KESTREL_VERSION_MAJOR) +
                        QLatin1Char('.') + QString::number(KESTREL_VERSION_MINOR) +
                        QStringLiteral(" (build ") + QString::number(KESTREL_VERSION_BUILD) +
                        QStringLiteral("))"));
    } else {
        m_chat.SendChat(QStringLiteral("/users"));
    }
    // Restarts whether or not the line could go out.
    m_IdleTicks = 0;
}

// An idle time of 119999 ms sends nothing, 120000 ms does. The notice is not remembered, so later
// ticks repeat it until LastActivityTime moves on.
void IdleAway::TimerAway() {
    const qint64 idle = m_ticks.now() - m_shared.LastActivityTime;
    if (idle < AwayAfter)
        return;
    m_chat.SendChat(QStringLiteral("/away ") + m_settings.Username + QStringLiteral(" has been idle for ") +
                    FormatDuration(idle, DurationStyle::Minutes) + QLatin1Char('.'));
}

// Does not ask TalksMessageOn itself: that is left to the caller.
void IdleAway::CountTalk() {
    if (++m_TalkCount < TalksPerMessage)
        return;
    m_chat.SendChat(m_settings.IdleMessage);
    m_TalkCount = 0;
}

bool IdleAway::TalksMessageOn() const {
    return isYes(m_settings.TalksMessage);
}
