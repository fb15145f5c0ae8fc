#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

// A TCP connection as the session logic sees it. The state numbers are those the logic tests:
// 7 is connected.
class Socket : public QObject {
    Q_OBJECT
public:
    enum State {
        Closed = 0,
        Open = 1,
        Listening = 2,
        ConnectionPending = 3,
        ResolvingHost = 4,
        HostResolved = 5,
        Connecting = 6,
        Connected = 7,
        Closing = 8,
        Error = 9
    };
    enum class Failure { Refused, HostNotFound, NotIPv4, Unreachable, TimedOut, Other };

    using QObject::QObject;

    // Why a connection failed, for the user: "the connection was refused", ...; `description` (the
    // socket's own words) for a failure of no known kind.
    static QString failureText(Failure failure, const QString& description);

    virtual void connectToHost(const QString& host, quint16 port) = 0;
    virtual int state() const = 0;
    // Writes the bytes in one send; false, and nothing happens, when the socket is not connected.
    virtual bool send(const QByteArray& bytes) = 0;
    virtual QByteArray readAll() = 0;
    // Closes whatever the state; our own close never reports closedByPeer.
    virtual void close() = 0;

signals:
    void connected();
    void dataArrived(qint64 bytesWaiting);
    void closedByPeer();
    void failed(Socket::Failure failure, const QString& description);
};
