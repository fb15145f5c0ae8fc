/*
 * Tests the path of a typed line through ChatSender: to a frame on the chat socket, an echo in the
 * chat and a call of the echo listener. A plain line is echoed when it goes out, and a long one is
 * cut into pieces; a command is sent whole and not echoed. With pacing on, lines that would break
 * the server's flood limit wait in order, and the fake clock has to be advanced before they leave.
 * Each test builds its own socket, settings, sink and clock, so no queue carries over from one to
 * the next.
 */
#include "base/Colours.h"
#include "base/Settings.h"
#include "commands/ChatSender.h"
#include "support/FakeClock.h"
#include "support/FakeSocket.h"
#include "support/RecordingChatSink.h"

#include <QtTest>

class TestChatSender : public QObject {
    Q_OBJECT
private slots:
    // Each row gives the socket's state, the typed line, the exact bytes expected on the socket
    // and the expected echo. An empty `sent` or `echo` means that nothing may appear there.
    void sendsAndEchoesPlainLines_data() {
        QTest::addColumn<FakeSocket::State>("state");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QByteArray>("sent");
        QTest::addColumn<QString>("echo");
        // The frame is FF, the id 0E, the whole length with the low byte first, the text and a
        // closing zero: 4 + 5 + 1 = 10 bytes, hence 0A00.
        QTest::newRow("plain") << FakeSocket::State::Connected << QStringLiteral("hello")
                               << QByteArray::fromHex("FF0E0A0068656C6C6F00")
                               << QStringLiteral("<abc> hello\r\n");
        // An empty line is still sent and echoed: its frame is the 4-byte header and the closing
        // zero, 5 bytes in all.
        QTest::newRow("empty") << FakeSocket::State::Connected << QString()
                               << QByteArray::fromHex("FF0E050000") << QStringLiteral("<abc> \r\n");
        QTest::newRow("command") << FakeSocket::State::Connected << QStringLiteral("/me x")
                                 << QByteArray::fromHex("FF0E0A002F6D65207800") << QString();
        // The length counts UTF-8 bytes, not characters: one letter of two bytes gives 4 + 2 + 1 =
        // 7.
        QTest::newRow("UTF-8") << FakeSocket::State::Connected << QStringLiteral("\u00e9")
                               << QByteArray::fromHex("FF0E0700C3A900") << QStringLiteral("<abc> \u00e9\r\n");
        // A control character never reaches the server: each goes out, and is echoed, as a space.
        QTest::newRow("CR LF inside")
            << FakeSocket::State::Connected << QStringLiteral("a\r\n/quit")
            << QByteArray::fromHex("FF0E0D006120202F7175697400") << QStringLiteral("<abc> a  /quit\r\n");
        QTest::newRow("tab DEL 0x1F 0x01")
            << FakeSocket::State::Connected << QStringLiteral("x\ty\x7F\x1F\x01")
            << QByteArray::fromHex("FF0E0B0078207920202000") << QStringLiteral("<abc> x y   \r\n");
        QTest::newRow("command with LF") << FakeSocket::State::Connected << QStringLiteral("/me x\ny")
                                         << QByteArray::fromHex("FF0E0C002F6D652078207900") << QString();
        QTest::newRow("space and tilde stay")
            << FakeSocket::State::Connected << QStringLiteral(" ~") << QByteArray::fromHex("FF0E0700207E00")
            << QStringLiteral("<abc>  ~\r\n");
        // Without a connection the line is dropped whole: no bytes, no echo and no call of the
        // listener.
        QTest::newRow("connecting") << FakeSocket::State::Connecting << QStringLiteral("hello")
                                    << QByteArray() << QString();
        QTest::newRow("closed") << FakeSocket::State::Closed << QStringLiteral("hello") << QByteArray()
                                << QString();
    }
    void sendsAndEchoesPlainLines() {
        QFETCH(FakeSocket::State, state);
        QFETCH(QString, line);
        QFETCH(QByteArray, sent);
        QFETCH(QString, echo);
        FakeSocket chatSocket;
        chatSocket.setState(state);
        Settings settings;
        settings.username = QStringLiteral("abc");
        RecordingChatSink chat;
        FakeClock clock;
        ChatSender sender(chatSocket, settings, chat, clock);
        // The listener hears each echo as shown, without its line end (the chat log keeps it).
        QStringList told;
        sender.setEchoListener([&told](const QString& echoed) { told << echoed; });
        sender.sendChat(line);
        QCOMPARE(chatSocket.sentBytes(), sent);
        QCOMPARE(chat.text(), echo);
        // Rows without an echo may leave no run at all, and last() needs a list that is not empty.
        if (!echo.isEmpty())
            QCOMPARE(chat.runs.last().colour, Colour::Cyan);
        // chopped(2) takes off the CR LF. Without an echo the list itself must be empty, not hold
        // one empty string.
        QCOMPARE(told, echo.isEmpty() ? QStringList() : QStringList{echo.chopped(2)});
    }

    void aLongLineGoesInPiecesThatPass() {
        FakeSocket chatSocket;
        Settings settings;
        settings.username = QStringLiteral("abc");
        RecordingChatSink chat;
        FakeClock clock;
        ChatSender sender(chatSocket, settings, chat, clock);
        // 160 + 1 + 139 = 300 characters, with the only space at the place where the cut is
        // expected.
        const QString first(160, QLatin1Char('a'));
        const QString second(139, QLatin1Char('b'));
        sender.sendChat(first + QLatin1Char(' ') + second);
        // The first piece costs the server 4 units: the second waits for a whole window.
        QCOMPARE(chat.lines(), QStringList{QStringLiteral("<abc> ") + first});
        clock.advance(60000);
        // The order matters: the notice comes after the first echo, and the second piece is echoed
        // only when it goes out, not when it is typed.
        QCOMPARE(chat.lines(),
                 (QStringList{QStringLiteral("<abc> ") + first,
                              QStringLiteral("A line waits for the server's flood limit; it goes out in "
                                             "about 4 seconds."),
                              QStringLiteral("<abc> ") + second}));
        for (const RecordingChatSink::Run& run : chat.runs) {
            if (run.text.contains(QLatin1String("flood limit")))
                QCOMPARE(run.colour, Colour::Grey);
        }
        QCOMPARE(chatSocket.sent.size(), 2);
    }

    void saysOnceHowManyLinesWait() {
        FakeSocket chatSocket;
        Settings settings;
        RecordingChatSink chat;
        FakeClock clock;
        ChatSender sender(chatSocket, settings, chat, clock);
        // Commands leave no echo, so the notice is the only text that can reach the chat.
        for (int i = 0; i < 7; ++i)
            sender.sendChat(QStringLiteral("/me x"));
        clock.advance(60000);
        QCOMPARE(chatSocket.sent.size(), 7);
        // Exact equality proves that the five waiting lines share one notice instead of getting
        // one each.
        QCOMPARE(chat.lines(),
                 QStringList{QStringLiteral("5 lines wait for the server's flood limit; they go out "
                                            "in order, the last in about 16 seconds.")});
    }

    void aCommandTheLimitAlwaysRefusesIsNotSent_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("pacing");
        QTest::addColumn<int>("frames");
        // The prefix has 7 bytes, so 7 + 153 = 160 is the longest whisper that passes, and the
        // next row is one byte over.
        QTest::newRow("a whisper of 160 bytes")
            << (QStringLiteral("/w bob ") + QString(153, 'x')) << true << 1;
        QTest::newRow("a whisper of 161 bytes")
            << (QStringLiteral("/w bob ") + QString(154, 'x')) << true << 0;
        // The limit depends on the command: an emote of 4 + 77 = 81 bytes is refused, though a
        // whisper of 160 passes.
        QTest::newRow("an emote of 81 bytes") << (QStringLiteral("/me ") + QString(77, 'x')) << true << 0;
        // 100 + 1 + 79 = 180 bytes would be too long for a whisper, but a plain line can be cut at
        // its space and gives two frames.
        QTest::newRow("a plain line of 180 bytes goes, in pieces")
            << (QString(100, 'x') + QLatin1Char(' ') + QString(79, 'y')) << true << 2;
        QTest::newRow("unpaced, it goes") << (QStringLiteral("/w bob ") + QString(154, 'x')) << false << 1;
    }
    void aCommandTheLimitAlwaysRefusesIsNotSent() {
        QFETCH(QString, line);
        QFETCH(bool, pacing);
        QFETCH(int, frames);
        FakeSocket chatSocket;
        Settings settings;
        RecordingChatSink chat;
        FakeClock clock;
        ChatSender sender(chatSocket, settings, chat, clock);
        sender.setPacing(pacing);
        sender.sendChat(line);
        // Gives waiting pieces time to leave, so that the count below is final and a refused
        // command is shown not to be merely late.
        clock.advance(60000);
        QCOMPARE(chatSocket.sent.size(), frames);
        const QString refusal =
            QStringLiteral("Not sent: the server's flood limit refuses a command this long.");
        // Checked both ways: the refusal must appear when nothing was sent and must be missing
        // when something was.
        QCOMPARE(chat.lines().contains(refusal), frames == 0);
        if (frames == 0)
            QCOMPARE(chat.runs.last().colour, Colour::Red);
    }

    void aLineTooLongToFrameIsReportedNotSent() {
        FakeSocket chatSocket;
        Settings settings;
        RecordingChatSink chat;
        FakeClock clock;
        ChatSender sender(chatSocket, settings, chat, clock);
        // A command is never cut into pieces; the largest that fits a frame.
        sender.sendChat(QLatin1Char('/') + QString(32761, QLatin1Char('x')));
        QCOMPARE(chatSocket.sent.size(), 1);
        // The slash and 32761 letters make 32762 bytes; the header and closing zero add 5, which
        // gives 32767. One letter more would make 32768, which is reported instead.
        QCOMPARE(chatSocket.sent.first().size(), 32767);
        // Clears the record, so that the text compared below can come only from the second line.
        chat.reset();
        sender.sendChat(QLatin1Char('/') + QString(32762, QLatin1Char('x')));
        QCOMPARE(chatSocket.sent.size(), 1);
        QCOMPARE(chat.text(), QStringLiteral("The line is too long to send.\r\n"));
        QCOMPARE(chat.runs.last().colour, Colour::Red);
    }
};

QTEST_GUILESS_MAIN(TestChatSender)
#include "tst_ChatSender.moc"
