#pragma once

#include "commands/SendPacer.h"
#include "platform/ClockTimer.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class Socket;
class TickSource;

// The chat lines waiting for the chat server, let out at the pace of SendPacer. A line given to a
// rested, empty queue goes out at once; lines given while others wait keep their order. With pacing
// off every line goes at once. The queue is emptied when the connection ends, and what waits is never
// sent on a later connection. Only chat lines belong here: what the protocol must answer at once (ping,
// keep-alive, the logon messages) goes straight to the socket.
//
// The waits run on the tick source's timer, so a test moves a fake clock past them.
class SendQueue : public QObject {
    Q_OBJECT
public:
    // `send` puts one line on the wire (message 0x0E and the echo).
    using Sender = std::function<void(const QString& line)>;

    SendQueue(Socket& chatSocket, const TickSource& ticks, Sender send, QObject* parent = nullptr);

    void setPacing(bool on) { m_pacing = on; }
    bool pacing() const { return m_pacing; }

    // Sends the line now when it may go, otherwise queues it behind the others.
    void enqueue(const QString& line);
    // Drops every waiting line; the server's count starts afresh.
    void clear();

    qsizetype waiting() const { return m_lines.size(); }
    // The tick count at which the next waiting line may go (meaningful while lines wait).
    qint64 nextDueAt() const;

private:
    // Sends every line whose time has come and waits for the next one.
    void sendDue();
    void sendOne(const QString& line);
    void arm();

    Socket& m_socket;
    const TickSource& m_ticks;
    Sender m_send;
    SendPacer m_pacer;
    QStringList m_lines;
    ClockTimer m_timer;
    bool m_pacing = true;
};
