/*
 * Turns the socket's end notices into delayed connects. Each loss is put to the policy; if it
 * gives a delay, the single-shot timer is armed and the wait announced, and on timeout the
 * caller's connect function runs. When that connect fails too, the same socket signals lead back
 * here, now with a longer wait from the policy.
 */
#include "bnet/Reconnector.h"

#include "base/ProgramVersion.h"

#include "base/ChatSink.h"
#include "base/Colours.h"
#include "base/KestrelOptions.h"
#include "base/Settings.h"
#include "net/Socket.h"
#include "platform/TickSource.h"

Reconnector::Reconnector(Socket& chatSocket, const TickSource& ticks, ChatSink& chat,
                         const Settings& settings, const KestrelOptions& options,
                         std::function<void()> connectAgain, QObject* parent)
    : QObject(parent)
    , m_ticks(ticks)
    , m_chat(chat)
    , m_settings(settings)
    , m_options(options)
    , m_connectAgain(std::move(connectAgain))
    , m_timer(ticks) {
    m_timer.setSingleShot(true);
    connect(&m_timer, &ClockTimer::timeout, this, &Reconnector::tryNow);
    connect(&chatSocket, &Socket::closedByPeer, this, &Reconnector::onConnectionLost);
    connect(&chatSocket, &Socket::failed, this, &Reconnector::onConnectionLost);
}

QString Reconnector::reconnectingCaption(const QString& server, qint64 seconds) {
    return QStringLiteral("Kestrel - [reconnecting to %1 in %2 seconds]").arg(server).arg(seconds) +
           captionVersionSuffix();
}

void Reconnector::userConnects() {
    cancel();
    m_policy.userConnects();
}

void Reconnector::loggedOn() {
    m_policy.loggedOn(m_ticks.now());
}

void Reconnector::stop() {
    // The policy does not know of a try already waiting, so the timer has to be stopped as well.
    cancel();
    m_policy.stop();
}

void Reconnector::cancel() {
    m_timer.stop();
}

void Reconnector::onConnectionLost() {
    // Read afresh at each loss, so a changed option counts from the next loss on; a try already
    // waiting still runs.
    m_policy.setEnabled(m_options.reconnect);
    const std::optional<qint64> delay = m_policy.connectionLost(m_ticks.now());
    if (!delay)
        return;
    m_timer.start(*delay);
    const qint64 seconds = *delay / 1000;
    emit captionChanged(reconnectingCaption(m_settings.server, seconds));
    m_chat.addChatText(QStringLiteral("Reconnecting to Battle.net server %1 in %2 seconds...\r\n")
                           .arg(m_settings.server)
                           .arg(seconds),
                       Colour::Grey);
}

void Reconnector::tryNow() {
    cancel();
    m_connectAgain();
}
