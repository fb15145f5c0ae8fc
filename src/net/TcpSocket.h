#pragma once

#include "net/Socket.h"

#include <QTcpSocket>
#include <QTimer>

// The chat and realm connections over QTcpSocket (IPv4). Each connection ends in at most one notice:
// failed (the connect did not succeed, or the connection broke) or closedByPeer; a close() of our own
// ends it with none. No notice comes from inside connectToHost: a connect that fails at once (an address
// that is not IPv4, which fails with NotIPv4) is told once the call has returned.
class TcpSocket : public Socket {
    Q_OBJECT
public:
    explicit TcpSocket(QObject* parent = nullptr);
    ~TcpSocket() override;

    // Closes any earlier connection first; a connect that has not succeeded after the connect timeout
    // fails with TimedOut.
    void connectToHost(const QString& host, quint16 port) override;
    bool isConnected() const override;
    bool send(const QByteArray& bytes) override;
    QByteArray readAll() override;
    QByteArray read(qint64 maxBytes) override;
    void close() override;

    static constexpr int ConnectTimeoutMs = 15000;
    // What the socket holds at most of the bytes received and not yet taken; more waits in the system.
    static constexpr qint64 ReadBufferBytes = 64 * 1024;

private:
    void onConnected();
    void onReadyRead();
    void onErrorOccurred(QAbstractSocket::SocketError error);
    void onDisconnected();
    void onConnectTimeout();
    // Asks the system to acknowledge received bytes without delay (where it can be asked).
    void acknowledgeAtOnce();
    // Ends the connection's notices: nothing more is reported until the next connectToHost.
    bool end();
    // Tells the failure from the event loop, unless the connection has ended or been replaced by then.
    void failLater(Socket::Failure failure, const QString& description);

    QTcpSocket m_socket;
    QTimer m_connectTimer;
    bool m_live = false;
    bool m_wasConnected = false;
    bool m_inConnectCall = false;
    // Counts the connections, so that a failure told later belongs to its own.
    quint64 m_connection = 0;
};
