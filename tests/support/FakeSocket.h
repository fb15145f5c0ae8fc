#pragma once

#include "net/Socket.h"

#include <QList>

// A socket without a network. Every send() is kept as one entry, whatever the state, so a test also sees
// what a real socket would drop; the test sets the state and plays the peer's side.
class FakeSocket : public Socket {
    Q_OBJECT
public:
    // What a test tells apart: a socket never asked to connect (or closed), one connecting, one connected.
    enum class State { Closed, Connecting, Connected };
    Q_ENUM(State)

    using Socket::Socket;

    // Records the host and port and goes to the connecting state.
    void connectToHost(const QString& host, quint16 port) override;
    bool isConnected() const override { return m_state == State::Connected; }
    State state() const { return m_state; }
    // Keeps the bytes; true when connected, as a real socket would say.
    bool send(const QByteArray& bytes) override {
        sent.append(bytes);
        return isConnected();
    }
    QByteArray readAll() override;
    QByteArray read(qint64 maxBytes) override;
    // The bytes arrived and not yet read.
    qsizetype pending() const { return m_incoming.size() - m_readAt; }
    // Goes to the closed state and counts the close; never emits closedByPeer.
    void close() override;

    void setState(State state) { m_state = state; }
    // Stores the bytes for readAll() and emits dataArrived with the count waiting.
    void arrive(const QByteArray& bytes);
    // Goes to the connected state and emits connected.
    void emitConnected();
    // Goes to the closed state and emits closedByPeer.
    void emitClosedByPeer();
    // Goes to the closed state and emits failed.
    void emitFailed(Socket::Failure failure, const QString& description = QString());

    // Every send() in order, and all of it joined.
    QList<QByteArray> sent;
    QByteArray sentBytes() const;

    QString host;
    quint16 port = 0;
    int connectCount = 0;
    int closeCount = 0;

private:
    State m_state = State::Connected;
    QByteArray m_incoming;
    // Start of the bytes not yet read.
    qsizetype m_readAt = 0;
};
