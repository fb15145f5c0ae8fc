#include "net/TcpSocket.h"

#include <QHostAddress>

#ifdef Q_OS_LINUX
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#endif

namespace {

Socket::Failure failureOf(QAbstractSocket::SocketError error) {
    switch (error) {
    case QAbstractSocket::ConnectionRefusedError:
        return Socket::Failure::Refused;
    case QAbstractSocket::HostNotFoundError:
        return Socket::Failure::HostNotFound;
    case QAbstractSocket::NetworkError:
        return Socket::Failure::Unreachable;
    case QAbstractSocket::SocketTimeoutError:
        return Socket::Failure::TimedOut;
    default:
        return Socket::Failure::Other;
    }
}

} // namespace

TcpSocket::TcpSocket(QObject* parent)
    : Socket(parent)
    , m_socket(this)
    , m_connectTimer(this) {
    m_socket.setReadBufferSize(ReadBufferBytes);
    m_connectTimer.setSingleShot(true);
    m_connectTimer.setInterval(ConnectTimeoutMs);
    connect(&m_connectTimer, &QTimer::timeout, this, &TcpSocket::onConnectTimeout);
    connect(&m_socket, &QTcpSocket::connected, this, &TcpSocket::onConnected);
    connect(&m_socket, &QTcpSocket::readyRead, this, &TcpSocket::onReadyRead);
    connect(&m_socket, &QTcpSocket::errorOccurred, this, &TcpSocket::onErrorOccurred);
    connect(&m_socket, &QTcpSocket::disconnected, this, &TcpSocket::onDisconnected);
}

TcpSocket::~TcpSocket() {
    // The socket's own destructor would abort the connection and signal into this half-destroyed object.
    m_live = false;
    m_socket.disconnect(this);
    m_socket.abort();
}

void TcpSocket::connectToHost(const QString& host, quint16 port) {
    m_live = false;
    m_connectTimer.stop();
    m_socket.abort();
    m_live = true;
    m_wasConnected = false;
    ++m_connection;
    const QHostAddress address(host);
    if (!address.isNull() && address.protocol() != QAbstractSocket::IPv4Protocol) {
        failLater(Failure::NotIPv4, QStringLiteral("Not an IPv4 address"));
        return;
    }
    m_connectTimer.start();
    m_inConnectCall = true;
    m_socket.connectToHost(host, port, QIODevice::ReadWrite, QAbstractSocket::IPv4Protocol);
    m_inConnectCall = false;
}

void TcpSocket::failLater(Socket::Failure failure, const QString& description) {
    const quint64 connection = m_connection;
    QTimer::singleShot(0, this, [this, connection, failure, description] {
        if (connection == m_connection && end())
            emit failed(failure, description);
    });
}

bool TcpSocket::isConnected() const {
    return m_socket.state() == QAbstractSocket::ConnectedState;
}

bool TcpSocket::send(const QByteArray& bytes) {
    if (m_socket.state() != QAbstractSocket::ConnectedState)
        return false;
    return m_socket.write(bytes) == bytes.size();
}

QByteArray TcpSocket::readAll() {
    return m_socket.readAll();
}

QByteArray TcpSocket::read(qint64 maxBytes) {
    // Taking bytes out of a full buffer lets the socket read from the system again.
    if (maxBytes <= 0 || m_socket.bytesAvailable() == 0)
        return QByteArray();
    return m_socket.read(maxBytes);
}

void TcpSocket::close() {
    m_live = false;
    m_connectTimer.stop();
    m_socket.close();
}

bool TcpSocket::end() {
    if (!m_live)
        return false;
    m_live = false;
    m_connectTimer.stop();
    return true;
}

void TcpSocket::onConnected() {
    if (!m_live)
        return;
    m_connectTimer.stop();
    m_wasConnected = true;
    acknowledgeAtOnce();
    emit connected();
}

void TcpSocket::onReadyRead() {
    // The bytes have just been read from the system: the next ones are to be acknowledged at once too.
    acknowledgeAtOnce();
    if (m_live)
        emit dataArrived(m_socket.bytesAvailable());
}

void TcpSocket::acknowledgeAtOnce() {
#ifdef Q_OS_LINUX
    // Linux holds back the acknowledgement of what arrived for up to 40 ms, hoping to send it along with
    // an answer. A server that writes a reply in two small pieces sends the second only once the first is
    // acknowledged, so every such reply would wait that long. Quick acknowledgement ends by itself after
    // a while, hence it is asked for again after every read.
    const qintptr descriptor = m_socket.socketDescriptor();
    if (descriptor < 0)
        return;
    const int on = 1;
    ::setsockopt(int(descriptor), IPPROTO_TCP, TCP_QUICKACK, &on, sizeof on);
#endif
}

void TcpSocket::onErrorOccurred(QAbstractSocket::SocketError error) {
    if (m_inConnectCall) {
        if (m_live)
            failLater(failureOf(error), m_socket.errorString());
        return;
    }
    if (error == QAbstractSocket::RemoteHostClosedError && m_wasConnected) {
        if (end())
            emit closedByPeer();
        return;
    }
    if (end())
        emit failed(failureOf(error), m_socket.errorString());
}

void TcpSocket::onDisconnected() {
    // A connect that fails inside its call is told by its error, later.
    if (m_inConnectCall || !end())
        return;
    if (m_wasConnected)
        emit closedByPeer();
    else
        emit failed(Failure::Other, m_socket.errorString());
}

void TcpSocket::onConnectTimeout() {
    if (m_socket.state() == QAbstractSocket::ConnectedState || !end())
        return;
    m_socket.abort();
    emit failed(Failure::TimedOut, QStringLiteral("Connection timed out"));
}
