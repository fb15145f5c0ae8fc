#pragma once

#include "bnet/ReconnectPolicy.h"
#include "platform/ClockTimer.h"

#include <QObject>
#include <QString>

#include <functional>

class ChatSink;
class Socket;
class TickSource;
struct KestrelOptions;
struct Settings;

// Connects to the chat server again, after the delays of ReconnectPolicy, when the connection ends
// without the user asking. It hears the socket's end notices itself (the server closed it, it broke or
// never came about); the session tells it of the user's own connects, of accepted logons and of what
// ends the tries (userConnects, loggedOn, stop). Each try is announced with a grey line and the caption.
//
// The waits run on the tick source's timer, so a test moves a fake clock past them.
class Reconnector : public QObject {
    Q_OBJECT
public:
    // `connectAgain` starts a connection to the server as the menu's Connect does.
    Reconnector(Socket& chatSocket, const TickSource& ticks, ChatSink& chat, const Settings& settings,
                const KestrelOptions& options, std::function<void()> connectAgain, QObject* parent = nullptr);

    static QString reconnectingCaption(const QString& server, qint64 seconds);

    // Before a connect of the user's own (menu or start-up): a pending try is dropped.
    void userConnects();
    // The server accepted the logon.
    void loggedOn();
    // The user's Disconnect or Exit, a refused logon, "Account create failed": no more tries.
    void stop();

    bool isPending() const { return m_timer.isActive(); }
    // The tick count of the pending try.
    qint64 dueAt() const { return m_timer.dueAt(); }

    const ReconnectPolicy& policy() const { return m_policy; }

signals:
    // The main window's caption while a try waits.
    void captionChanged(const QString& caption);

private:
    void onConnectionLost();
    void tryNow();
    void cancel();

    const TickSource& m_ticks;
    ChatSink& m_chat;
    const Settings& m_settings;
    const KestrelOptions& m_options;
    std::function<void()> m_connectAgain;
    ReconnectPolicy m_policy;
    ClockTimer m_timer;
};
