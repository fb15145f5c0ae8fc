#include "net/TcpSocket.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QtTest>

namespace {

const QHostAddress ServerAddress(QStringLiteral("127.0.0.2"));
constexpr quint16 Port = 6112;

} // namespace

class TestTcpSocket : public QObject {
    Q_OBJECT
private:
    QTcpServer m_server;
    TcpSocket* m_client = nullptr;
    QTcpSocket* m_peer = nullptr;

    // Connects the client and returns once both ends are up.
    bool connectClient() {
        QSignalSpy connected(m_client, &Socket::connected);
        m_client->connectToHost(ServerAddress.toString(), Port);
        if (!connected.wait(5000))
            return false;
        if (!m_server.hasPendingConnections() && !m_server.waitForNewConnection(5000))
            return false;
        m_peer = m_server.nextPendingConnection();
        return m_peer != nullptr;
    }

private slots:
    void initTestCase() {
        QVERIFY2(m_server.listen(ServerAddress, Port), qPrintable(m_server.errorString()));
    }
    void init() {
        m_client = new TcpSocket(this);
        m_peer = nullptr;
    }
    void cleanup() {
        delete m_client;
        delete m_peer;
    }

    void connectsAndCarriesBytesBothWays() {
        QCOMPARE(m_client->state(), int(Socket::Closed));
        QVERIFY(connectClient());
        QCOMPARE(m_client->state(), int(Socket::Connected));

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
        QTest::qWait(50);
        QCOMPARE(closed.count(), 1);
        QCOMPARE(failed.count(), 0);
        QCOMPARE(m_client->state(), int(Socket::Closed));

        m_client->close();
        QCOMPARE(closed.count(), 1);
    }

    void ourCloseIsNotReported() {
        QVERIFY(connectClient());
        QSignalSpy closed(m_client, &Socket::closedByPeer);
        QSignalSpy failed(m_client, &Socket::failed);
        m_client->close();
        QCOMPARE(m_client->state(), int(Socket::Closed));
        QTRY_COMPARE(m_peer->state(), QAbstractSocket::UnconnectedState);
        QTest::qWait(50);
        QCOMPARE(closed.count(), 0);
        QCOMPARE(failed.count(), 0);
    }

    void sendWhileClosedSendsNothing() {
        m_client->send("lost");
        QVERIFY(connectClient());
        m_client->send("kept");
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
        QCOMPARE(m_client->state(), int(Socket::Connected));
    }

    void refusedWhenNothingListens() {
        QSignalSpy failed(m_client, &Socket::failed);
        QSignalSpy closed(m_client, &Socket::closedByPeer);
        m_client->connectToHost(QStringLiteral("127.0.0.3"), Port);
        QVERIFY(failed.wait(5000));
        QCOMPARE(failed.count(), 1);
        QCOMPARE(failed.first().first().value<Socket::Failure>(), Socket::Failure::Refused);
        QVERIFY(!failed.first().at(1).toString().isEmpty());
        QTest::qWait(50);
        QCOMPARE(failed.count(), 1);
        QCOMPARE(closed.count(), 0);
        QCOMPARE(m_client->state(), int(Socket::Closed));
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
        m_client->connectToHost(host, Port);
        QCOMPARE(failed.count(), 0);
        QVERIFY(failed.wait(5000));
        QCOMPARE(failed.count(), 1);
        QCOMPARE(failed.first().first().value<Socket::Failure>(), Socket::Failure(failure));
        QCOMPARE(m_client->state(), int(Socket::Closed));

        // Closed before the failure was told: nothing is told.
        m_client->connectToHost(host, Port);
        m_client->close();
        QTest::qWait(50);
        QCOMPARE(failed.count(), 1);

        // A new connect in between: only the new connection's outcome counts.
        m_client->connectToHost(host, Port);
        QVERIFY(connectClient());
        QTest::qWait(50);
        QCOMPARE(failed.count(), 1);
        QCOMPARE(m_client->state(), int(Socket::Connected));
    }
};

QTEST_GUILESS_MAIN(TestTcpSocket)
#include "tst_TcpSocket.moc"
