#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

// A TCP connection as the session logic sees it.
class Socket : public QObject {
    Q_OBJECT
public:
    enum class Failure { Refused, HostNotFound, NotIPv4, Unreachable, TimedOut, Other };

    using QObject::QObject;

    // Why a connection failed, for the user: "the connection was refused", ...; `description` (the
    // socket's own words) for a failure of no known kind.
    static QString failureText(Failure failure, const QString& description);

    virtual void connectToHost(const QString& host, quint16 port) = 0;
    // Whether the connection is made and has not ended: the one state the session logic acts on.
    virtual bool isConnected() const = 0;
    // Writes the bytes in one send; false, and nothing happens, when the socket is not connected.
    virtual bool send(const QByteArray& bytes) = 0;
    virtual QByteArray readAll() = 0;
    // Takes at most `maxBytes` of what has arrived; empty when nothing waits. A socket holds only a
    // bounded amount itself: while what it holds is not taken, it reads nothing more from the system,
    // and the peer waits.
    virtual QByteArray read(qint64 maxBytes) = 0;
    // Closes whatever the state; our own close never reports closedByPeer.
    virtual void close() = 0;

signals:
    void connected();
    void dataArrived(qint64 bytesWaiting);
    void closedByPeer();
    void failed(Socket::Failure failure, const QString& description);
};
