#pragma once

#include "base/FloodQuota.h"
#include "commands/SendPacer.h"
#include "platform/ClockTimer.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>

class Socket;
class TickSource;

// The chat lines waiting for the chat server, let out at the pace of SendPacer. A line given to a
// rested, empty queue goes out at once; lines given while others wait keep their order. With pacing
// off every line goes at once. The queue is emptied when the connection ends, and what waits is never
// sent on a later connection. Only chat lines belong here: what the protocol must answer at once (ping,
// keep-alive, the logon messages) goes straight to the socket.
//
// Once a line has waited NoticeAfter, the queue says so (linesHeld), once until it is empty again.
//
// The waits run on the tick source's timer, so a test moves a fake clock past them.
class SendQueue : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 NoticeAfter = 2000;

    // `send` puts one line on the wire (message 0x0E and the echo).
    using Sender = std::function<void(const QString& line)>;

    SendQueue(Socket& chatSocket, const TickSource& ticks, Sender send, QObject* parent = nullptr);

    void setPacing(bool on) { m_pacing = on; }
    bool pacing() const { return m_pacing; }
    // The server's flood limit that the pacing keeps within.
    void setQuota(const FloodQuota& quota) { m_pacer.setQuota(quota); }
    const FloodQuota& quota() const { return m_pacer.quota(); }

    // Whether the server's flood limit lets the line pass at all (always, with pacing off).
    bool canPass(const QString& line) const;
    // Sends the line now when it may go, otherwise queues it behind the others.
    void enqueue(const QString& line);
    // Drops every waiting line; the server's count starts afresh.
    void clear();

    qsizetype waiting() const { return m_lines.size(); }
    // The tick count at which the next waiting line may go (meaningful while lines wait).
    qint64 nextDueAt() const;
    // The tick count at which the last waiting line will go, if nothing else is sent before.
    qint64 lastDueAt() const;

signals:
    // Lines have waited for the flood limit: `count` of them, the last leaving in `lastLeavesIn` ms.
    void linesHeld(qsizetype count, qint64 lastLeavesIn);

private:
    struct Waiting {
        QString line;
        int cost;
        qint64 queuedAt;
    };

    // Sends every line whose time has come and waits for the next one.
    void sendDue();
    void sendOne(const Waiting& line);
    void arm();
    void checkHeld();

    Socket& m_socket;
    const TickSource& m_ticks;
    Sender m_send;
    SendPacer m_pacer;
    QList<Waiting> m_lines;
    ClockTimer m_timer;
    ClockTimer m_noticeTimer;
    bool m_noticed = false;
    bool m_pacing = true;
};
