#include "net/ReceiveLoop.h"
#include "net/TcpSocket.h"
#include "support/FakeSocket.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QtEndian>
#include <QtTest>

namespace {

// A chat frame of `size` bytes whose payload starts with its number.
QByteArray numbered(quint32 number, int size) {
    QByteArray bytes(size, 'x');
    bytes[0] = char(0xFF);
    bytes[1] = char(0x0F);
    qToLittleEndian(quint16(size), bytes.data() + 2);
    qToLittleEndian(number, bytes.data() + 4);
    return bytes;
}

quint32 numberOf(const QByteArray& message) {
    return qFromLittleEndian<quint32>(message.constData() + 4);
}

// Whether the messages are numbered 0, 1, 2, ... up to count - 1.
bool wholeAndInOrder(const QList<quint32>& numbers, int count) {
    if (numbers.size() != count)
        return false;
    for (int i = 0; i < count; ++i) {
        if (numbers.at(i) != quint32(i))
            return false;
    }
    return true;
}

} // namespace

class TestReceiveLoop : public QObject {
    Q_OBJECT
private slots:
    // However much has arrived, the loop takes no more than its bound off the socket before it hands
    // messages on; the rest is taken as they are handled, every message whole and in order.
    void takesNoMoreThanTheBound_data() {
        QTest::addColumn<int>("size");
        QTest::newRow("short messages") << 40;
        QTest::newRow("longest messages") << FrameHeader::chat().longest;
        QTest::newRow("lengths that straddle the bound") << 1000;
    }
    void takesNoMoreThanTheBound() {
        QFETCH(int, size);
        const int count = 4 * int(ReceiveLoop::WaitingBound) / size;
        FakeSocket socket;
        QList<quint32> numbers;
        qsizetype mostWaiting = 0;
        qsizetype leastInSocket = -1;
        ReceiveLoop* loopSeen = nullptr;
        ReceiveLoop loop(socket, FrameHeader::chat(), [&](const QByteArray& message) {
            numbers.append(numberOf(message));
            mostWaiting = qMax(mostWaiting, loopSeen->waiting());
            if (leastInSocket < 0)
                leastInSocket = socket.pending();
        });
        loopSeen = &loop;
        QByteArray flood;
        for (int i = 0; i < count; ++i)
            flood += numbered(quint32(i), size);

        socket.arrive(flood);

        QVERIFY2(mostWaiting <= ReceiveLoop::WaitingBound, qPrintable(QString::number(mostWaiting)));
        QVERIFY(leastInSocket >= flood.size() - ReceiveLoop::WaitingBound);
        QVERIFY(wholeAndInOrder(numbers, count));
        QCOMPARE(socket.pending(), 0);
        QCOMPARE(loop.waiting(), 0);
    }

    // A server that floods a real connection is held back: while the messages are not handled, the
    // program holds no more than the loop's bound and the socket's own, and the server still has more to
    // send. Handled again, every message comes, whole and in order.
    void floodOverLoopbackWaitsAtTheServer() {
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost, 0));
        constexpr int Size = 32000;
        constexpr int Count = 1000; // 32 MB, more than the system holds for one connection
        QByteArray flood;
        flood.reserve(qsizetype(Size) * Count);
        for (int i = 0; i < Count; ++i)
            flood += numbered(quint32(i), Size);

        TcpSocket socket;
        const QTcpSocket* inner = socket.findChild<QTcpSocket*>();
        QVERIFY(inner);
        QList<quint32> numbers;
        bool full = false;
        qsizetype waitingWhenFull = -1;
        qint64 serverLeftWhenFull = -1;
        QTcpSocket* peer = nullptr;
        ReceiveLoop* loopSeen = nullptr;
        ReceiveLoop loop(socket, FrameHeader::chat(), [&](const QByteArray& message) {
            numbers.append(numberOf(message));
            if (numbers.size() != 1)
                return;
            // The first message is handled slowly: until the program holds as much as both bounds let
            // it. Qt tells of no new bytes while the notice that brought this message is handled, so the
            // test tells the loop, as the socket would after it.
            QTimer told;
            connect(&told, &QTimer::timeout, &socket,
                    [&socket, inner] { emit socket.dataArrived(inner->bytesAvailable()); });
            told.start(0);
            full = QTest::qWaitFor(
                [&] {
                    return inner->bytesAvailable() >= TcpSocket::ReadBufferBytes &&
                           loopSeen->waiting() >= ReceiveLoop::WaitingBound;
                },
                20000);
            waitingWhenFull = loopSeen->waiting();
            serverLeftWhenFull = peer ? peer->bytesToWrite() : -1;
        });
        loopSeen = &loop;
        socket.connectToHost(QStringLiteral("127.0.0.1"), server.serverPort());
        QVERIFY(server.waitForNewConnection(10000));
        peer = server.nextPendingConnection();
        QTRY_VERIFY_WITH_TIMEOUT(socket.isConnected(), 10000);
        peer->write(flood);

        QTRY_VERIFY_WITH_TIMEOUT(numbers.size() == Count, 60000);
        QVERIFY(full);
        QVERIFY2(waitingWhenFull >= 0 && waitingWhenFull <= ReceiveLoop::WaitingBound,
                 qPrintable(QString::number(waitingWhenFull)));
        QVERIFY2(serverLeftWhenFull > 0, qPrintable(QString::number(serverLeftWhenFull)));
        QVERIFY(wholeAndInOrder(numbers, Count));
    }
};

QTEST_GUILESS_MAIN(TestReceiveLoop)
#include "tst_ReceiveLoop.moc"
