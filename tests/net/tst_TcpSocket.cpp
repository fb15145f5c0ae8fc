#include "net/TcpSocket.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QtTest>

#include <memory>

namespace {

const QHostAddress ServerAddress(QHostAddress::LocalHost);

} // namespace

class TestTcpSocket : public QObject {
    Q_OBJECT
private:
    QTcpServer m_server;
    TcpSocket* m_client = nullptr;
    QTcpSocket* m_peer = nullptr;

    quint16 port() const { return m_server.serverPort(); }

    // Connects the client and returns once both ends are up.
    bool connectClient() {
        QSignalSpy connected(m_client, &Socket::connected);
        m_client->connectToHost(ServerAddress.toString(), port());
        if (!connected.wait(5000))
            return false;
        if (!m_server.hasPendingConnections() && !m_server.waitForNewConnection(5000))
            return false;
        m_peer = m_server.nextPendingConnection();
        return m_peer != nullptr;
    }

    // True once whatever the client may still tell about what happened before the call would have been
    // told: the event loop has handled the events queued until then (a failure told later is one of
    // them), and a round trip through the server on a connection of its own has come back, so the socket
    // events that came about before have been handled too.
    bool laterEventsHandled() {
        const auto queuedHandled = std::make_shared<bool>(false);
        QTimer::singleShot(0, this, [queuedHandled] { *queuedHandled = true; });
        QTcpSocket probe;
        probe.connectToHost(ServerAddress, port());
        if (!QTest::qWaitFor([&] { return m_server.hasPendingConnections(); }, 10000))
            return false;
        const std::unique_ptr<QTcpSocket> peer(m_server.nextPendingConnection());
        if (!QTest::qWaitFor([&] { return probe.state() == QAbstractSocket::ConnectedState; }, 10000))
            return false;
        probe.write("?");
        if (!QTest::qWaitFor([&] { return peer->bytesAvailable() > 0; }, 10000))
            return false;
        peer->write(peer->readAll());
        if (!QTest::qWaitFor([&] { return probe.bytesAvailable() > 0; }, 10000))
            return false;
        return QTest::qWaitFor([&] { return *queuedHandled; }, 10000);
    }

    // A port on loopback that nothing listens on: one the system gave out and that was let go at once.
    static quint16 portNothingListensOn() {
        QTcpServer server;
        if (!server.listen(ServerAddress, 0))
            return 0;
        const quint16 given = server.serverPort();
        server.close();
        return given;
    }

private slots:
    void initTestCase() { QVERIFY2(m_server.listen(ServerAddress, 0), qPrintable(m_server.errorString())); }
    void init() {
        m_client = new TcpSocket(this);
        m_peer = nullptr;
    }
    void cleanup() {
        delete m_client;
        delete m_peer;
    }

    void connectsAndCarriesBytesBothWays() {
        QVERIFY(!m_client->isConnected());
        QVERIFY(connectClient());
        QVERIFY(m_client->isConnected());

        m_client->send(QByteArray("\x01", 1));
        m_client->send(QByteArray("\xFF\x00\x04\x00", 4));
        QByteArray atPeer;
        QTRY_VERIFY((atPeer += m_peer->readAll()).size() >= 5);
        QCOMPARE(atPeer, QByteArray("\x01\xFF\x00\x04\x00", 5));

        QSignalSpy arrived(m_client, &Socket::dataArrived);
        m_peer->write("hello");
        QVERIFY(arrived.wait(5000));
        QVERIFY(arrived.first().first().toLongLong() > 0);
        QByteArray atClient = m_client->readAll();
        QTRY_VERIFY((atClient += m_client->readAll()) == "hello");
    }

    void peerCloseIsReportedOnce() {
        QVERIFY(connectClient());
        QSignalSpy closed(m_client, &Socket::closedByPeer);
        QSignalSpy failed(m_client, &Socket::failed);
        m_peer->disconnectFromHost();
        QVERIFY(closed.wait(5000));
        QVERIFY(laterEventsHandled());
        QCOMPARE(closed.count(), 1);
        QCOMPARE(failed.count(), 0);
        QVERIFY(!m_client->isConnected());

        m_client->close();
        QCOMPARE(closed.count(), 1);
    }

    void ourCloseIsNotReported() {
        QVERIFY(connectClient());
        QSignalSpy closed(m_client, &Socket::closedByPeer);
        QSignalSpy failed(m_client, &Socket::failed);
        m_client->close();
        QVERIFY(!m_client->isConnected());
        QTRY_COMPARE(m_peer->state(), QAbstractSocket::UnconnectedState);
        QVERIFY(laterEventsHandled());
        QCOMPARE(closed.count(), 0);
        QCOMPARE(failed.count(), 0);
    }

    void sendWhileClosedSendsNothing() {
        QVERIFY(!m_client->send("lost"));
        QVERIFY(connectClient());
        QVERIFY(m_client->send("kept"));
        QByteArray atPeer;
        QTRY_VERIFY((atPeer += m_peer->readAll()).size() >= 4);
        QCOMPARE(atPeer, QByteArray("kept"));
    }

    void reconnectClosesTheEarlierConnectionQuietly() {
        QVERIFY(connectClient());
        QTcpSocket* first = m_peer;
        QSignalSpy closed(m_client, &Socket::closedByPeer);
        QSignalSpy failed(m_client, &Socket::failed);
        QVERIFY(connectClient());
        QTRY_COMPARE(first->state(), QAbstractSocket::UnconnectedState);
        delete first;
        QCOMPARE(closed.count(), 0);
        QCOMPARE(failed.count(), 0);
        QVERIFY(m_client->isConnected());
    }

    void refusedWhenNothingListens() {
        QSignalSpy failed(m_client, &Socket::failed);
        QSignalSpy closed(m_client, &Socket::closedByPeer);
        const quint16 unused = portNothingListensOn();
        QVERIFY(unused != 0);
        m_client->connectToHost(ServerAddress.toString(), unused);
        QVERIFY(failed.wait(5000));
        QCOMPARE(failed.count(), 1);
        QCOMPARE(failed.first().first().value<Socket::Failure>(), Socket::Failure::Refused);
        QVERIFY(!failed.first().at(1).toString().isEmpty());
        QVERIFY(laterEventsHandled());
        QCOMPARE(failed.count(), 1);
        QCOMPARE(closed.count(), 0);
        QVERIFY(!m_client->isConnected());
    }

    // A connect that cannot even start is told after the call has returned, like any other failure; an
    // address that is not IPv4 is told as such.
    void failuresComeAfterTheConnectCall_data() {
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("failure");
        QTest::newRow("IPv6 loopback") << QStringLiteral("::1") << int(Socket::Failure::NotIPv4);
        QTest::newRow("IPv6 address") << QStringLiteral("2001:db8::7") << int(Socket::Failure::NotIPv4);
        QTest::newRow("IPv4 mapped") << QStringLiteral("::ffff:127.0.0.124") << int(Socket::Failure::NotIPv4);
    }
    void failuresComeAfterTheConnectCall() {
        QFETCH(QString, host);
        QFETCH(int, failure);
        QSignalSpy failed(m_client, &Socket::failed);
        m_client->connectToHost(host, port());
        QCOMPARE(failed.count(), 0);
        QVERIFY(failed.wait(5000));
        QCOMPARE(failed.count(), 1);
        QCOMPARE(failed.first().first().value<Socket::Failure>(), Socket::Failure(failure));
        QVERIFY(!m_client->isConnected());

        // Closed before the failure was told: nothing is told.
        m_client->connectToHost(host, port());
        m_client->close();
        QVERIFY(laterEventsHandled());
        QCOMPARE(failed.count(), 1);

        // A new connect in between: only the new connection's outcome counts.
        m_client->connectToHost(host, port());
        QVERIFY(connectClient());
        QVERIFY(laterEventsHandled());
        QCOMPARE(failed.count(), 1);
        QVERIFY(m_client->isConnected());
    }
};

QTEST_GUILESS_MAIN(TestTcpSocket)
#include "tst_TcpSocket.moc"
