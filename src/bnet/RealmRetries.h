#pragma once

#include "platform/ClockTimer.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class ChatSink;
class TickSource;

// Tries the realm logon again when it fails soon after a logon to the chat server. A chat server that
// has just restarted hands out its realm's address before the realm server has linked back to it (some
// 10 s later), and the realm server refuses the logon until then. A failure within 30 s of the chat
// logon is tried again after the reconnect back-off (5 s, doubling), up to 5 times, each try told in
// grey; a try that fails again is tried again the same way.
class RealmRetries : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 RetryWindow = 30000;
    static constexpr int MaxTries = 5;

    // `logOnAgain` asks for the realm logon of the named realm, as the first one was asked for.
    RealmRetries(const TickSource& ticks, ChatSink& chat,
                 std::function<void(const QString& realm)> logOnAgain, QObject* parent = nullptr);

    // The chat server accepted the logon: the window for retries starts, no try counted yet.
    void chatLoggedOn();
    // The realm logon for `realm` failed: refused, or its connection ended before the realm session
    // started.
    void failed(const QString& realm);
    // The realm session started: no more tries are due.
    void succeeded();
    // The chat connection ended, or the user disconnected from the realm: nothing more is tried.
    void stop();

    bool isPending() const { return m_timer.isActive(); }
    int tries() const { return m_tries; }

private:
    const TickSource& m_ticks;
    ChatSink& m_chat;
    std::function<void(const QString& realm)> m_logOnAgain;
    ClockTimer m_timer;
    std::optional<qint64> m_loggedOnAt;
    QString m_realm;
    int m_tries = 0;
};
