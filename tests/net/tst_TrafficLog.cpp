/*
 * Checks the text logged for protocol messages, above all that hashes and tickets stay out of it.
 * The table test hands ready-made frames straight to TrafficLog::line and compares the result,
 * while the other two tests go through Frame::send and FrameCutter and look at what reached the
 * kestrel.traffic category. CapturedTraffic collects those lines by taking over Qt's message
 * handler and filter rules, which belong to the whole process, so it must exist before the first
 * message and there can be one at a time.
 */
#include "net/Frame.h"
#include "net/FrameCutter.h"
#include "net/HexText.h"
#include "net/Payload.h"
#include "net/TrafficLog.h"
#include "support/FakeSocket.h"

#include <QLoggingCategory>
#include <QtTest>

namespace {

// QByteArray::fromHex skips characters that are not hex digits, so spaces in the argument merely
// group the fields: "FF0E0600 6100" gives six bytes.
QByteArray Hex(const char* text) {
    return QByteArray::fromHex(QByteArray(text));
}

// A hash of the given length whose bytes are easy to look for: 0xA0, 0xA1, ...
QByteArray Hash(int size) {
    QByteArray hash;
    for (int i = 0; i < size; ++i)
        hash.append(char(0xA0 + i));
    return hash;
}

// The kestrel.traffic lines logged while it is alive, with that log switched on or off.
class CapturedTraffic {
public:
    // The list is emptied before the handler goes in, so lines of an earlier test are not counted.
    // An empty rule string sets no rule and leaves the category at its own default, which is what
    // silentByDefault examines.
    explicit CapturedTraffic(bool on) {
        QLoggingCategory::setFilterRules(on ? QStringLiteral("kestrel.traffic.debug=true") : QString());
        s_lines.clear();
        m_previous = qInstallMessageHandler(&CapturedTraffic::keep);
    }
    // Also runs when a failed check returns early from a test, so the next test finds the former
    // handler again.
    ~CapturedTraffic() {
        qInstallMessageHandler(m_previous);
        QLoggingCategory::setFilterRules(QString());
    }
    static QStringList lines() { return s_lines; }

private:
    // Qt takes a plain function pointer as handler, so this method and the list it fills are
    // static. Messages of other categories are dropped meanwhile, not passed to m_previous. Going
    // through QByteArray compares the characters of the name rather than two pointers.
    static void keep(QtMsgType, const QMessageLogContext& context, const QString& text) {
        if (context.category && QByteArray(context.category) == "kestrel.traffic")
            s_lines.append(text);
    }
    static inline QStringList s_lines;
    QtMessageHandler m_previous = nullptr;
};

} // namespace

// Lets Direction be a column of the data table; the macro has to stand outside any namespace and
// before the first use.
Q_DECLARE_METATYPE(TrafficLog::Direction)

class TestTrafficLog : public QObject {
    Q_OBJECT
private slots:
    void lines_data() {
        QTest::addColumn<bool>("chat");
        QTest::addColumn<TrafficLog::Direction>("direction");
        QTest::addColumn<QByteArray>("frame");
        QTest::addColumn<QString>("line");
        using Direction = TrafficLog::Direction;

        QTest::newRow("keep-alive in") << true << Direction::In << Hex("FF000400")
                                       << QStringLiteral("chat in 0x00, 4 bytes: FF 00 04 00");
        QTest::newRow("chat line out") << true << Direction::Out << Hex("FF0E0600 6100")
                                       << QStringLiteral("chat out 0x0E, 6 bytes: FF 0E 06 00 61 00");
        // The size 4 counts the terminating NUL of "abc", so the frame has 4 + 8 + 20 + 4 = 36
        // bytes, matching the little-endian length 24 00 in its header.
        QTest::newRow("account logon: the hash hidden")
            << true << Direction::Out << Hex("FF3A2400 04030201 efbeadde") + Hash(20) + QByteArray("abc", 4)
            << QStringLiteral(
                   "chat out 0x3A, 36 bytes: FF 3A 24 00 04 03 02 01 EF BE AD DE <20 bytes hidden> 61 "
                   "62 63 00");
        // The number in the placeholder is what is really there, 4 bytes, not the full 20 of a
        // hash.
        QTest::newRow("account logon cut short: what there is hidden")
            << true << Direction::Out << Hex("FF3A1000 04030201 efbeadde") + Hash(4)
            << QStringLiteral(
                   "chat out 0x3A, 16 bytes: FF 3A 10 00 04 03 02 01 EF BE AD DE <4 bytes hidden>");
        // The id is that of the logon above, but the direction differs: what to hide depends on
        // both.
        QTest::newRow("account logon reply in: nothing to hide")
            << true << Direction::In << Hex("FF3A0800 00000000")
            << QStringLiteral("chat in 0x3A, 8 bytes: FF 3A 08 00 00 00 00 00");
        QTest::newRow("account creation: the hash hidden")
            << true << Direction::Out << Hex("FF3D1A00") + Hash(20) + QByteArray("x", 2)
            << QStringLiteral("chat out 0x3D, 26 bytes: FF 3D 1A 00 <20 bytes hidden> 78 00");
        QTest::newRow("realm logon: the hash hidden")
            << true << Direction::Out << Hex("FF3E1E00 01000000") + Hash(20) + QByteArray("R", 2)
            << QStringLiteral("chat out 0x3E, 30 bytes: FF 3E 1E 00 01 00 00 00 <20 bytes hidden> 52 00");
        // Hiding starts after 4 + 16 + 8 = 28 bytes here, but after 8 in the outgoing message with
        // the same id.
        QTest::newRow("realm logon reply: the ticket hidden")
            << true << Direction::In
            << Hex("FF3E5000") + QByteArray(16, '\x01') + Hex("7F000002 17E00000") + Hash(48) +
                   QByteArray("al", 3) + QByteArray(1, '\x09')
            << QStringLiteral("chat in 0x3E, 80 bytes: FF 3E 50 00") + QStringLiteral(" 01").repeated(16) +
                   QStringLiteral(" 7F 00 00 02 17 E0 00 00 <48 bytes hidden> 61 6C 00 09");
        QTest::newRow("realm start-up: the ticket hidden")
            << false << Direction::Out
            << Hex("4500 01") + QByteArray(16, '\x02') + Hash(48) + QByteArray("a", 2)
            << QStringLiteral("realm out 0x01, 69 bytes: 45 00 01") + QStringLiteral(" 02").repeated(16) +
                   QStringLiteral(" <48 bytes hidden> 61 00");
        QTest::newRow("realm start-up reply in: nothing to hide")
            << false << Direction::In << Hex("0700 01 00000000")
            << QStringLiteral("realm in 0x01, 7 bytes: 07 00 01 00 00 00 00");
        // The length field says 7, yet the line reports the 2 bytes present, and an id that is
        // missing shows as 0x00.
        QTest::newRow("too short for an id")
            << false << Direction::In << Hex("0700") << QStringLiteral("realm in 0x00, 2 bytes: 07 00");
    }
    void lines() {
        QFETCH(bool, chat);
        QFETCH(TrafficLog::Direction, direction);
        QFETCH(QByteArray, frame);
        QFETCH(QString, line);
        const QString logged =
            TrafficLog::line(chat ? FrameHeader::chat() : FrameHeader::realm(), direction, frame);
        QCOMPARE(logged, line);
        // Independent of the expected text: a row whose own expectation contained the start of the
        // hash would fail here.
        QVERIFY(!logged.contains(QStringLiteral("A0 A1 A2")));
    }

    // What is sent and what is cut from a stream is logged, once each, when the log is on, never the hash.
    void sentAndReceivedMessagesAreLogged() {
        CapturedTraffic traffic(true);
        FakeSocket socket;
        Frame::send(socket, ChatMessageId::LogonResponse2,
                    Payload().u32(1).u32(2).raw(Hash(20)).string("abc").toByteArray());
        FrameCutter cutter(FrameHeader::chat());
        // One append carries two whole frames, of 4 and 8 bytes. The callback does nothing, so
        // both lines come from the cutter itself.
        cutter.append(Hex("FF000400 FF25080001020304"), [](const QByteArray&) {});
        QCOMPARE(traffic.lines().size(), 3);
        QVERIFY(traffic.lines().at(0).startsWith(QStringLiteral("chat out 0x3A, 36 bytes:")));
        QVERIFY(traffic.lines().at(0).contains(QStringLiteral("<20 bytes hidden>")));
        QVERIFY(!traffic.lines().at(0).contains(hexText(Hash(20).left(3))));
        QCOMPARE(traffic.lines().at(1), QStringLiteral("chat in 0x00, 4 bytes: FF 00 04 00"));
        QCOMPARE(traffic.lines().at(2), QStringLiteral("chat in 0x25, 8 bytes: FF 25 08 00 01 02 03 04"));

        // A message that is not sent is not logged as sent.
        socket.setState(FakeSocket::State::Closed);
        Frame::send(socket, ChatMessageId::Null, QByteArray());
        QCOMPARE(traffic.lines().size(), 3);
    }

    void silentByDefault() {
        CapturedTraffic traffic(false);
        FakeSocket socket;
        Frame::send(socket, ChatMessageId::Null, QByteArray());
        Frame::send(socket, RealmMessageId::Motd, QByteArray());
        // A complete realm frame, length 3 and id 0x12, so the cutter has something it could log.
        FrameCutter(FrameHeader::realm()).append(Hex("0300 12"), [](const QByteArray&) {});
        QCOMPARE(socket.sent.size(), 2);
        QCOMPARE(traffic.lines(), QStringList());
    }
};

QTEST_GUILESS_MAIN(TestTrafficLog)
#include "tst_TrafficLog.moc"
