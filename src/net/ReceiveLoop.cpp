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
    m_cutter.add(m_socket.readAll());
    deliverWaiting();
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
    FrameCutter::Step step = FrameCutter::Step::Delivered;
    while (step == FrameCutter::Step::Delivered && (!sliced || slice.nsecsElapsed() < TimeSliceNs))
        step = m_cutter.deliverNext(deliver);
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
