#pragma once

#include "net/Socket.h"

// A socket without a network for the fuzzers: what is sent is dropped, and the harness plays the
// server by handing bytes to arrive().
class MemorySocket : public Socket {
    Q_OBJECT
public:
    using Socket::Socket;

    void connectToHost(const QString&, quint16) override {
        m_incoming.clear();
        m_state = Connecting;
    }
    int state() const override { return m_state; }
    bool send(const QByteArray&) override { return m_state == Connected; }
    QByteArray readAll() override {
        QByteArray bytes;
        bytes.swap(m_incoming);
        return bytes;
    }
    void close() override {
        m_incoming.clear();
        m_state = Closed;
    }

    void setState(int state) { m_state = state; }
    // Stores the bytes for readAll() and tells the reader they are waiting.
    void arrive(const QByteArray& bytes) {
        m_incoming.append(bytes);
        emit dataArrived(m_incoming.size());
    }

private:
    int m_state = Connected;
    QByteArray m_incoming;
};
