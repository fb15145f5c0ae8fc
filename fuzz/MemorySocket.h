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
        m_connected = false;
    }
    bool isConnected() const override { return m_connected; }
    bool send(const QByteArray&) override { return m_connected; }
    QByteArray readAll() override {
        QByteArray bytes;
        bytes.swap(m_incoming);
        return bytes;
    }
    void close() override {
        m_incoming.clear();
        m_connected = false;
    }

    void setConnected(bool connected) { m_connected = connected; }
    // Stores the bytes for readAll() and tells the reader they are waiting.
    void arrive(const QByteArray& bytes) {
        m_incoming.append(bytes);
        emit dataArrived(m_incoming.size());
    }

private:
    bool m_connected = true;
    QByteArray m_incoming;
};
