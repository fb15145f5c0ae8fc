/*
 * Keeps the arrived bytes in one buffer with a read position: arrive() appends, read() moves the
 * position on, and connectToHost() and close() drop what is left.
 */
#include "support/FakeSocket.h"

void FakeSocket::connectToHost(const QString& hostName, quint16 portNumber) {
    host = hostName;
    port = portNumber;
    ++connectCount;
    m_incoming.clear();
    m_readAt = 0;
    m_state = State::Connecting;
}

QByteArray FakeSocket::readAll() {
    return read(pending());
}

QByteArray FakeSocket::read(qint64 maxBytes) {
    // A negative maxBytes reads nothing. With 5 bytes pending, read(3) takes 3 and read(10) then
    // takes the last 2.
    const qsizetype count = qMin(pending(), qsizetype(qMax<qint64>(maxBytes, 0)));
    QByteArray bytes = m_incoming.mid(m_readAt, count);
    m_readAt += count;
    if (m_readAt == m_incoming.size()) {
        m_incoming.clear();
        m_readAt = 0;
    }
    return bytes;
}

void FakeSocket::close() {
    ++closeCount;
    m_incoming.clear();
    m_readAt = 0;
    m_state = State::Closed;
}

void FakeSocket::arrive(const QByteArray& bytes) {
    m_incoming.append(bytes);
    emit dataArrived(pending());
}

void FakeSocket::emitConnected() {
    m_state = State::Connected;
    emit connected();
}

// Unread bytes stay, so what came before the peer closed can still be read.
void FakeSocket::emitClosedByPeer() {
    m_state = State::Closed;
    emit closedByPeer();
}

void FakeSocket::emitFailed(Socket::Failure failure, const QString& description) {
    m_state = State::Closed;
    emit failed(failure, description);
}

QByteArray FakeSocket::sentBytes() const {
    QByteArray all;
    for (const QByteArray& bytes : sent)
        all.append(bytes);
    return all;
}
