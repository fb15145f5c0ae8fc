#include "commands/SendQueue.h"
#include "net/Frame.h"
#include "net/Payload.h"
#include "net/TcpSocket.h"
#include "net/WireText.h"
#include "support/ClientHarness.h"
#include "support/FakeClock.h"
#include "support/FakeSocket.h"
#include "support/ScriptedServer.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

namespace {

constexpr qint64 Start = 1000000;

// The most units sent within any `window` milliseconds, each line costing as a real server costs it.
int mostUnitsInAnyWindow(const QList<qint64>& times, const QStringList& lines, qint64 window) {
    int most = 0;
    for (qsizetype i = 0; i < times.size(); ++i) {
        int units = 0;
        for (qsizetype j = i; j < times.size() && times[j] < times[i] + window; ++j)
            units += SendPacer::cost(lines[j], FloodQuota());
        most = qMax(most, units);
    }
    return most;
}

// A plain line of `length` bytes that starts with its number.
QString numbered(int number, int length) {
    return QString::number(number).leftJustified(length, QLatin1Char('x'));
}

// A chat server that enforces the flood limit as a real one does, for plain lines: each costs one unit
// per started 40 bytes; the lines of the last 5 whole seconds of its clock are kept, refused ones too; a
// line is refused ("Your message quota has been exceeded!") when the units kept reach 5, and at 10 it
// closes the connection. Its clock is the test's fake clock. After the first chat line it sends a ping.
// It listens on loopback, on a port the system chooses.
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
        const qint64 second = now / 1000;
        lineTimes.append(now);
        lines.append(textFromWire(text));
        if (lines.size() == 1)
            m_client->write(ScriptedServer::chatFrame(0x25, ScriptedServer::dword(0xC0FFEE)));
        while (!m_kept.isEmpty() && second >= m_kept.first().first + 5)
            m_kept.removeFirst();
        m_kept.append({second, text.size() <= 40 ? 1 : int((text.size() + 39) / 40)});
        int units = 0;
        for (const auto& line : m_kept)
            units += line.second;
        if (units >= 5) {
            ++refused;
            m_client->write(ScriptedServer::chatFrame(
                0x0F, ScriptedServer::dword(0x13) + QByteArray(20, '\0') + QByteArray("\0", 1) +
                          QByteArray("Your message quota has been exceeded!\0", 38)));
            if (units >= 10 && !closed) {
                closed = true;
                m_client->disconnectFromHost();
            }
        }
    }

    // The lines counted: the second each came and its units.
    QList<QPair<qint64, int>> m_kept;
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
        QTest::addColumn<QList<int>>("lengths");  // the bytes of each line
        QTest::addColumn<QList<qint64>>("left");  // when each leaves
        QTest::newRow("one line on a rested queue goes at once")
            << QList<qint64>{0} << QList<int>{1} << QList<qint64>{0};
        QTest::newRow("a burst of four short lines goes at once")
            << QList<qint64>(4, 0) << QList<int>(4, 1) << QList<qint64>{0, 0, 0, 0};
        QTest::newRow("ten short lines at once")
            << QList<qint64>(10, 0) << QList<int>(10, 1)
            << QList<qint64>{0, 0, 0, 0, 6000, 6000, 6000, 6000, 12000, 12000};
        QTest::newRow("one a second")
            << QList<qint64>{0, 1000, 2000, 3000, 4000, 5000, 6000} << QList<int>(7, 1)
            << QList<qint64>{0, 1000, 2000, 3000, 6000, 7000, 8000};
        QTest::newRow("rested again after a pause") << QList<qint64>{0, 0, 0, 0, 0, 20000} << QList<int>(6, 1)
                                                    << QList<qint64>{0, 0, 0, 0, 6000, 20000};
        QTest::newRow("lines of 133 bytes, one a window")
            << QList<qint64>(4, 0) << QList<int>(4, 133) << QList<qint64>{0, 6000, 12000, 18000};
        QTest::newRow("a long line waits until enough old units are gone")
            << QList<qint64>{0, 1000, 2000, 3000} << QList<int>{41, 1, 1, 81}
            << QList<qint64>{0, 1000, 2000, 7000};
        QTest::newRow("a short line keeps its place behind a long one")
            << QList<qint64>{0, 0, 0} << QList<int>{160, 160, 1} << QList<qint64>{0, 6000, 12000};
    }
    void leavesAtThePace() {
        QFETCH(QList<qint64>, given);
        QFETCH(QList<int>, lengths);
        QFETCH(QList<qint64>, left);
        Bench bench;
        QStringList order;
        for (qsizetype i = 0; i < given.size(); ++i) {
            bench.runTo(given[i]);
            order.append(numbered(int(i), lengths[i]));
            bench.queue.enqueue(order.last());
        }
        bench.runTo(60000);
        QCOMPARE(bench.times, left);
        QCOMPARE(bench.sent, order);
        QVERIFY(mostUnitsInAnyWindow(bench.times, bench.sent, 6000) <= 4);
        QCOMPARE(bench.queue.waiting(), 0);
    }

    void emotesCountTwice() {
        Bench bench;
        for (int i = 0; i < 6; ++i)
            bench.queue.enqueue(QStringLiteral("/me x"));
        bench.runTo(60000);
        QCOMPARE(bench.times, (QList<qint64>{0, 0, 6000, 6000, 12000, 12000}));
    }

    void followsTheServersNumbers() {
        Bench bench;
        FloodQuota quota;
        quota.units = 3;
        quota.seconds = 10;
        bench.queue.setQuota(quota);
        for (int i = 0; i < 3; ++i)
            bench.queue.enqueue(QString::number(i));
        bench.runTo(60000);
        QCOMPARE(bench.times, (QList<qint64>{0, 0, 11000}));
    }

    void canPass_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("pacing");
        QTest::addColumn<bool>("passes");
        QTest::newRow("a short command") << QStringLiteral("/w bob hi") << true << true;
        QTest::newRow("a command of 160 bytes")
            << (QStringLiteral("/w bob ") + QString(153, 'x')) << true << true;
        QTest::newRow("a command of 161 bytes")
            << (QStringLiteral("/w bob ") + QString(154, 'x')) << true << false;
        QTest::newRow("an emote of 81 bytes") << (QStringLiteral("/me ") + QString(77, 'x')) << true << false;
        QTest::newRow("unpaced, anything")
            << (QStringLiteral("/w bob ") + QString(154, 'x')) << false << true;
    }
    void canPass() {
        QFETCH(QString, line);
        QFETCH(bool, pacing);
        QFETCH(bool, passes);
        Bench bench;
        bench.queue.setPacing(pacing);
        QCOMPARE(bench.queue.canPass(line), passes);
    }

    // One report once a line has waited 2 seconds, the number and the time the last leaves in it; none
    // while lines leave sooner; one again for a later backlog.
    void saysOnceThatLinesWait() {
        Bench bench;
        QSignalSpy held(&bench.queue, &SendQueue::linesHeld);
        bench.runTo(5000);
        for (int i = 0; i < 5; ++i)
            bench.queue.enqueue(QString::number(i)); // the fifth leaves after 6 s
        bench.runTo(5000 + SendQueue::NoticeAfter - 1);
        QCOMPARE(held.size(), 0);
        for (int i = 5; i < 10; ++i)
            bench.queue.enqueue(QString::number(i));
        bench.runTo(5000 + SendQueue::NoticeAfter);
        QCOMPARE(held.size(), 1);
        QCOMPARE(held.first().at(0).value<qsizetype>(), 6);
        QCOMPARE(held.first().at(1).value<qint64>(), 17000 - (5000 + SendQueue::NoticeAfter));
        bench.runTo(40000);
        QCOMPARE(bench.sent.size(), 10);
        QCOMPARE(held.size(), 1);

        // Lines that wait less than the moment are not reported.
        for (int i = 0; i < 4; ++i)
            bench.queue.enqueue(QString::number(i));
        bench.runTo(45000);
        bench.queue.enqueue(QStringLiteral("leaves at 46 s"));
        bench.runTo(60000);
        QCOMPARE(bench.sent.last(), QStringLiteral("leaves at 46 s"));
        QCOMPARE(held.size(), 1);

        for (int i = 0; i < 6; ++i)
            bench.queue.enqueue(QString::number(i));
        bench.runTo(70000);
        QCOMPARE(held.size(), 2);
        QCOMPARE(held.last().at(0).value<qsizetype>(), 2);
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

    // Ten lines of mixed lengths at once through a real connection to a server that enforces the flood
    // limit: without pacing the server refuses lines and closes the connection; with it the server sees
    // no breach, and a ping is answered at once while lines wait.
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
        // The server's clock starts within one of its seconds, as a real one would.
        program.clock.set(program.clock.now() / 1000 * 1000 + 999);

        // Within the logon's time limit, which the fake clock runs through as well.
        const QList<int> lengths{5, 133, 60, 1, 1, 100, 5, 20, 1, 1};
        QStringList lines;
        for (qsizetype i = 0; i < lengths.size(); ++i)
            lines.append(numbered(int(i), lengths[i]));
        for (const QString& line : lines)
            queue.enqueue(line);
        if (!pacing) {
            QTRY_VERIFY(server.closed);
            QVERIFY(server.refused > 0);
            return;
        }
        const qint64 start = program.clock.now();
        while (server.lines.size() < lines.size() && program.clock.now() - start < 29000) {
            QTRY_COMPARE(server.lines.size(), written);
            program.clock.advance(250);
        }
        QCOMPARE(server.lines, lines);
        QCOMPARE(server.refused, 0);
        QVERIFY(!server.closed);
        QVERIFY(mostUnitsInAnyWindow(server.lineTimes, server.lines, 5000) <= 4);
        QTRY_VERIFY(server.pingAnsweredAfter >= 0);
        QVERIFY2(server.pingAnsweredAfter <= 4, "the ping answer waited behind the queue");
    }
};

QTEST_GUILESS_MAIN(TestSendQueue)
#include "tst_SendQueue.moc"
