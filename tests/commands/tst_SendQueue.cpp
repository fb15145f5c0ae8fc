#include "commands/SendQueue.h"
#include "net/Frame.h"
#include "net/Payload.h"
#include "net/TcpSocket.h"
#include "net/WireText.h"
#include "support/ClientHarness.h"
#include "support/FakeClock.h"
#include "support/FakeSocket.h"
#include "support/ScriptedServer.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

namespace {

constexpr qint64 Start = 1000000;

// The most lines sent within any `window` milliseconds.
int mostInAnyWindow(const QList<qint64>& times, qint64 window) {
    int most = 0;
    for (qsizetype i = 0; i < times.size(); ++i) {
        int count = 0;
        for (qsizetype j = i; j < times.size() && times[j] < times[i] + window; ++j)
            ++count;
        most = qMax(most, count);
    }
    return most;
}

// A chat server that enforces the flood limit measured on a real one: more than 5 lines in 5 seconds
// get "Your message quota has been exceeded!", and at the tenth such line it closes the connection.
// Its clock is the test's fake clock. After the first chat line it sends a ping. It listens on loopback, on
// a port the system chooses.
class FloodLimitedServer : public QObject {
public:
    explicit FloodLimitedServer(const FakeClock& clock)
        : m_clock(clock) {
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            m_client = m_server.nextPendingConnection();
            connect(m_client, &QTcpSocket::readyRead, this, &FloodLimitedServer::onData);
        });
        m_server.listen(QHostAddress(QHostAddress::LocalHost), 0);
    }
    bool isListening() const { return m_server.isListening(); }
    // "address:port", as the settings' Server names this server.
    QString serverText() const {
        return m_server.serverAddress().toString() + QLatin1Char(':') +
               QString::number(m_server.serverPort());
    }

    QList<qint64> lineTimes;
    QStringList lines;
    int refused = 0;
    bool closed = false;
    // Where in the order of chat lines the ping answer came: the number of lines before it, or -1.
    int pingAnsweredAfter = -1;

private:
    void onData() {
        m_inbound += m_client->readAll();
        if (m_inbound.startsWith('\x01'))
            m_inbound.remove(0, 1);
        while (m_inbound.size() >= 4) {
            const int length = quint8(m_inbound.at(2)) | (quint8(m_inbound.at(3)) << 8);
            if (length < 4 || m_inbound.size() < length)
                return;
            const QByteArray frame = m_inbound.left(length);
            m_inbound.remove(0, length);
            if (quint8(frame.at(1)) == 0x25 && frame.mid(4) == ScriptedServer::dword(0xC0FFEE))
                pingAnsweredAfter = int(lines.size());
            else if (quint8(frame.at(1)) == 0x0E)
                onLine(frame.mid(4, length - 5));
        }
    }
    void onLine(const QByteArray& text) {
        const qint64 now = m_clock.now();
        lineTimes.append(now);
        lines.append(textFromWire(text));
        if (lines.size() == 1)
            m_client->write(ScriptedServer::chatFrame(0x25, ScriptedServer::dword(0xC0FFEE)));
        int recent = 0;
        for (qint64 at : lineTimes)
            recent += at > now - 5000 ? 1 : 0;
        if (recent > 5) {
            ++refused;
            m_client->write(ScriptedServer::chatFrame(
                0x0F, ScriptedServer::dword(0x13) + QByteArray(20, '\0') + QByteArray("\0", 1) +
                          QByteArray("Your message quota has been exceeded!\0", 38)));
            if (refused >= 10 && !closed) {
                closed = true;
                m_client->disconnectFromHost();
            }
        }
    }

    const FakeClock& m_clock;
    QTcpServer m_server;
    QTcpSocket* m_client = nullptr;
    QByteArray m_inbound;
};

} // namespace

class TestSendQueue : public QObject {
    Q_OBJECT

    // A queue on a socket without a network; each line sent is kept with the time it left.
    struct Bench {
        FakeSocket socket;
        FakeClock clock{Start};
        QStringList sent;
        QList<qint64> times;
        SendQueue queue{socket, clock, [this](const QString& line) {
                            sent.append(line);
                            times.append(clock.now() - Start);
                        }};

        // Lets the clock run to `until` (from the start); the queue's timer fires on the way.
        void runTo(qint64 until) {
            if (clock.now() - Start < until)
                clock.advance(Start + until - clock.now());
        }
    };

private slots:
    void leavesAtThePace_data() {
        QTest::addColumn<QList<qint64>>("given"); // when each line is given, from the start
        QTest::addColumn<QList<qint64>>("left");  // when each leaves
        QTest::newRow("one line on a rested queue goes at once") << QList<qint64>{0} << QList<qint64>{0};
        QTest::newRow("a burst of four goes at once")
            << QList<qint64>{0, 0, 0, 0} << QList<qint64>{0, 0, 0, 0};
        QTest::newRow("ten at once") << QList<qint64>(10, 0)
                                     << QList<qint64>{0, 0, 0, 0, 5000, 5000, 5000, 5000, 10000, 10000};
        QTest::newRow("one a second") << QList<qint64>{0, 1000, 2000, 3000, 4000, 5000, 6000}
                                      << QList<qint64>{0, 1000, 2000, 3000, 5000, 6000, 7000};
        QTest::newRow("rested again after a pause")
            << QList<qint64>{0, 0, 0, 0, 0, 20000} << QList<qint64>{0, 0, 0, 0, 5000, 20000};
    }
    void leavesAtThePace() {
        QFETCH(QList<qint64>, given);
        QFETCH(QList<qint64>, left);
        Bench bench;
        for (qsizetype i = 0; i < given.size(); ++i) {
            bench.runTo(given[i]);
            bench.queue.enqueue(QString::number(i));
        }
        bench.runTo(30000);
        QCOMPARE(bench.times, left);
        QStringList order;
        for (qsizetype i = 0; i < given.size(); ++i)
            order.append(QString::number(i));
        QCOMPARE(bench.sent, order);
        QVERIFY(mostInAnyWindow(bench.times, 5000) <= 4);
        QCOMPARE(bench.queue.waiting(), 0);
    }

    void withoutPacingEveryLineGoesAtOnce() {
        Bench bench;
        bench.queue.setPacing(false);
        for (int i = 0; i < 10; ++i)
            bench.queue.enqueue(QString::number(i));
        QCOMPARE(bench.times, QList<qint64>(10, 0));
    }

    void emptiedWhenTheConnectionEnds_data() {
        QTest::addColumn<QString>("end");
        QTest::newRow("closed by the server") << "peer";
        QTest::newRow("socket error") << "failed";
        QTest::newRow("closed by us") << "close";
        QTest::newRow("a new connection") << "connected";
    }
    void emptiedWhenTheConnectionEnds() {
        QFETCH(QString, end);
        Bench bench;
        for (int i = 0; i < 10; ++i)
            bench.queue.enqueue(QString::number(i));
        QCOMPARE(bench.sent.size(), 4);
        if (end == QLatin1String("peer"))
            bench.socket.emitClosedByPeer();
        else if (end == QLatin1String("failed"))
            bench.socket.emitFailed(Socket::Failure::Other);
        else if (end == QLatin1String("close"))
            bench.socket.close();
        else
            bench.socket.emitConnected();
        bench.socket.emitConnected();
        bench.runTo(30000);
        QCOMPARE(bench.sent.size(), 4);
        QCOMPARE(bench.queue.waiting(), 0);
        // The new connection starts rested.
        bench.queue.enqueue(QStringLiteral("new"));
        QCOMPARE(bench.sent.last(), QStringLiteral("new"));
    }

    // Ten lines at once through a real connection to a server that enforces the flood limit: without
    // pacing the server refuses lines; with it the server sees no breach, and a ping is answered at
    // once while lines wait.
    void aFloodLimitedServerSeesNoBreach_data() {
        QTest::addColumn<bool>("pacing");
        QTest::newRow("paced") << true;
        QTest::newRow("unpaced (the server's check itself)") << false;
    }
    void aFloodLimitedServerSeesNoBreach() {
        QFETCH(bool, pacing);
        ClientHarness<TcpSocket> program;
        FloodLimitedServer server(program.clock);
        QVERIFY(server.isListening());
        int written = 0;
        SendQueue queue(program.chatSocket, program.clock, [&](const QString& line) {
            Frame::send(program.chatSocket, ChatMessageId::ChatCommand,
                        Payload().string(textToWire(line)).toByteArray());
            ++written;
        });
        queue.setPacing(pacing);
        program.client.logon().connectToServer(server.serverText());
        QTRY_VERIFY(program.chatSocket.isConnected());

        const qint64 start = program.clock.now();
        for (int i = 1; i <= 10; ++i)
            queue.enqueue(QStringLiteral("line %1").arg(i));
        while (program.clock.now() - start < 15000) {
            QTRY_COMPARE(server.lines.size(), written);
            program.clock.advance(250);
        }
        QTRY_COMPARE(server.lines.size(), 10);
        QCOMPARE(server.lines.first(), QStringLiteral("line 1"));
        QCOMPARE(server.lines.last(), QStringLiteral("line 10"));
        QTRY_VERIFY(server.pingAnsweredAfter >= 0);
        if (pacing) {
            QCOMPARE(server.refused, 0);
            QVERIFY(mostInAnyWindow(server.lineTimes, 5000) <= 5);
            QVERIFY2(server.pingAnsweredAfter <= 4, "the ping answer waited behind the queue");
        } else {
            QCOMPARE(server.refused, 5);
        }
    }
};

QTEST_GUILESS_MAIN(TestSendQueue)
#include "tst_SendQueue.moc"
