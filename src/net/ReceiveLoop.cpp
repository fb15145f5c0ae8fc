#include "net/ReceiveLoop.h"

#include "net/NetLogging.h"
#include "net/Socket.h"

#include <QElapsedTimer>
#include <QThread>

ReceiveLoop::ReceiveLoop(Socket& socket, FrameHeader header, Deliver deliver, QObject* parent)
    : QObject(parent)
    , m_socket(socket)
    , m_deliver(std::move(deliver))
    , m_cutter(header) {
    m_nextTurn.setSingleShot(true);
    m_nextTurn.setInterval(0);
    connect(&m_nextTurn, &QTimer::timeout, this, &ReceiveLoop::deliverWaiting);
    connect(&m_socket, &Socket::dataArrived, this, &ReceiveLoop::onDataArrived);
}

void ReceiveLoop::onDataArrived() {
    readMore();
    deliverWaiting();
}

bool ReceiveLoop::readMore() {
    bool read = false;
    m_full = false;
    while (m_cutter.buffered() < WaitingBound) {
        const QByteArray bytes = m_socket.read(WaitingBound - m_cutter.buffered());
        if (bytes.isEmpty())
            return read;
        m_cutter.add(bytes);
        read = true;
    }
    m_full = true;
    return read;
}

void ReceiveLoop::deliverWaiting() {
    // A handler that makes more bytes arrive at once only adds them to the queue.
    if (m_delivering)
        return;
    m_delivering = true;
    QElapsedTimer slice;
    slice.start();
    const auto deliver = [this](const QByteArray& message) {
        // A connection that has ended (a handler may have closed it) drops what it still had waiting.
        if (m_socket.isConnected()) {
            m_deliver(message);
        } else {
            qCDebug(lcNet, "the connection ended: %lld received bytes dropped",
                    static_cast<long long>(message.size() + m_cutter.buffered()));
            m_cutter.clear();
        }
    };
    // Only a running event loop comes back for the rest; called outside one (straight from code that
    // feeds bytes in, or from a bare processEvents), the loop hands on everything it has.
    const bool sliced = thread()->loopLevel() > 0;
    const auto inTime = [&] {
        return !sliced || slice.nsecsElapsed() < TimeSliceNs;
    };
    FrameCutter::Step step = FrameCutter::Step::Delivered;
    while (inTime()) {
        // Below half the bound, a loop that stopped reading takes more; a message waiting for its rest
        // looks for it too.
        if (m_full && m_cutter.buffered() < WaitingBound / 2)
            readMore();
        step = m_cutter.deliverNext(deliver);
        if (step == FrameCutter::Step::Waiting && m_socket.isConnected() && readMore())
            step = FrameCutter::Step::Delivered;
        if (step != FrameCutter::Step::Delivered)
            break;
    }
    m_delivering = false;

    if (step == FrameCutter::Step::BadLength) {
        emit impossibleLength(m_cutter.badLength());
        return;
    }
    if (step == FrameCutter::Step::Delivered) {
        // Out of time with messages perhaps still waiting: the next turn goes on with them. A connection
        // that ends meanwhile empties the queue (clear()), and then there is nothing left to do.
        m_nextTurn.start();
    }
    emit turnEnded();
}
