#include "commands/SendQueue.h"

#include "net/Socket.h"
#include "platform/TickSource.h"

SendQueue::SendQueue(Socket& chatSocket, const TickSource& ticks, Sender send, QObject* parent)
    : QObject(parent)
    , m_socket(chatSocket)
    , m_ticks(ticks)
    , m_send(std::move(send))
    , m_timer(ticks) {
    m_timer.setSingleShot(true);
    connect(&m_timer, &ClockTimer::timeout, this, &SendQueue::sendDue);
    // Whatever waited for an earlier connection is not for the next one.
    connect(&chatSocket, &Socket::connected, this, &SendQueue::clear);
    connect(&chatSocket, &Socket::closedByPeer, this, &SendQueue::clear);
    connect(&chatSocket, &Socket::failed, this, &SendQueue::clear);
}

void SendQueue::enqueue(const QString& line) {
    if (!m_pacing) {
        m_send(line);
        return;
    }
    m_lines.append(line);
    sendDue();
}

void SendQueue::clear() {
    m_lines.clear();
    m_pacer.reset();
    m_timer.stop();
}

qint64 SendQueue::nextDueAt() const {
    return m_pacer.nextAllowedAt(m_ticks.now());
}

void SendQueue::sendOne(const QString& line) {
    m_pacer.sent(m_ticks.now());
    m_send(line);
}

void SendQueue::sendDue() {
    // A connection closed by our own hand tells nothing; its lines are dropped here.
    if (!m_socket.isConnected()) {
        clear();
        return;
    }
    while (!m_lines.isEmpty() && m_pacer.nextAllowedAt(m_ticks.now()) <= m_ticks.now()) {
        const QString line = m_lines.takeFirst();
        sendOne(line);
        if (!m_socket.isConnected()) {
            clear();
            return;
        }
    }
    arm();
}

void SendQueue::arm() {
    if (m_lines.isEmpty()) {
        m_timer.stop();
        return;
    }
    const qint64 wait = qMax<qint64>(1, m_pacer.nextAllowedAt(m_ticks.now()) - m_ticks.now());
    m_timer.start(wait);
}
