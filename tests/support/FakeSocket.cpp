#include "support/FakeSocket.h"

void FakeSocket::connectToHost(const QString& hostName, quint16 portNumber) {
    host = hostName;
    port = portNumber;
    ++connectCount;
    m_incoming.clear();
    m_state = State::Connecting;
}

QByteArray FakeSocket::readAll() {
    QByteArray bytes;
    bytes.swap(m_incoming);
    return bytes;
}

void FakeSocket::close() {
    ++closeCount;
    m_incoming.clear();
    m_state = State::Closed;
}

void FakeSocket::arrive(const QByteArray& bytes) {
    m_incoming.append(bytes);
    emit dataArrived(m_incoming.size());
}

void FakeSocket::emitConnected() {
    m_state = State::Connected;
    emit connected();
}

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
