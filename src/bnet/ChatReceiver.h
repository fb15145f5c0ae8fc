#pragma once

#include "net/FrameCutter.h"

#include <QObject>
#include <QTimer>

class ChatDispatcher;
class Socket;

// The receive loop of the chat-server connection: reads what arrived, cuts it into whole messages and
// hands each to the dispatcher, in order and each to its end, while the connection lasts. However much
// arrives at once, the loop gives the event loop a turn once it has worked for a time slice, and goes on
// with the waiting messages on the next turn; bytes that arrive meanwhile queue behind them. Outside a
// running event loop everything waiting is handed on at once, as nothing would come back for the rest.
class ChatReceiver : public QObject {
    Q_OBJECT
public:
    ChatReceiver(Socket& socket, const ChatDispatcher& dispatcher);

    // Forgets bytes left over from an earlier connection, and the messages still waiting.
    void clear() { m_cutter.clear(); }

    // Messages are handed on for this long in one turn of the event loop (the message under way is
    // always handled to its end).
    static constexpr qint64 TimeSliceNs = 8'000'000;

    // Bytes received and not yet handed on.
    qsizetype waiting() const { return m_cutter.buffered(); }

signals:
    // A header carried a length no message can have; the buffered bytes were dropped.
    void impossibleLength(int length);

private:
    void onDataArrived();
    // Hands on waiting messages for one time slice; the rest waits for the next turn.
    void deliverWaiting();

    Socket& m_socket;
    const ChatDispatcher& m_dispatcher;
    FrameCutter m_cutter{FrameHeader::chat()};
    QTimer m_nextTurn;
    bool m_delivering = false;
};
