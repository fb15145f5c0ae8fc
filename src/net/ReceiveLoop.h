#pragma once

#include "net/FrameCutter.h"

#include <QObject>
#include <QTimer>

#include <functional>

class Socket;

// The receive loop of a connection: reads what arrived, cuts it into whole messages and hands each on,
// in order and each to its end, while the connection lasts. However much arrives at once, the loop gives
// the event loop a turn once it has worked for a time slice, and goes on with the waiting messages on the
// next turn; bytes that arrive meanwhile queue behind them. Outside a running event loop everything
// waiting is handed on at once, as nothing would come back for the rest.
//
// The loop takes bytes off the socket only while less than WaitingBound of them wait unhandled: a
// flood then waits in the socket, the system and at the server, which is slowed down to the pace at
// which messages are handled, and the program's memory stays bounded. The loop takes more as the
// waiting messages are handled.
class ReceiveLoop : public QObject {
    Q_OBJECT
public:
    using Deliver = std::function<void(const QByteArray& message)>;

    ReceiveLoop(Socket& socket, FrameHeader header, Deliver deliver, QObject* parent = nullptr);

    // Forgets bytes left over from an earlier connection, and the messages still waiting.
    void clear() {
        m_cutter.clear();
        m_full = false;
    }

    // Messages are handed on for this long in one turn of the event loop (the message under way is
    // always handled to its end).
    static constexpr qint64 TimeSliceNs = 8'000'000;
    // No more bytes are taken off the socket while this many wait unhandled.
    static constexpr qsizetype WaitingBound = 256 * 1024;

    // Bytes received and not yet handed on: whole messages waiting for the next turn, or the start of a
    // message whose rest has not come.
    qsizetype waiting() const { return m_cutter.buffered(); }

signals:
    // A header carried a length no message can have; the buffered bytes were dropped.
    void impossibleLength(int length);
    // A turn of handing on ended; waiting() tells what is left.
    void turnEnded();

private:
    void onDataArrived();
    // Takes bytes off the socket while fewer than WaitingBound wait; whether any came.
    bool readMore();
    // Hands on waiting messages for one time slice; the rest waits for the next turn.
    void deliverWaiting();

    Socket& m_socket;
    Deliver m_deliver;
    FrameCutter m_cutter;
    QTimer m_nextTurn;
    bool m_delivering = false;
    // The last reading stopped at the bound: the socket may still hold bytes that it tells no more of.
    bool m_full = false;
};
