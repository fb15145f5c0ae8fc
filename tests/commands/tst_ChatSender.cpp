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
    void sendsAndEchoesPlainLines_data() {
        QTest::addColumn<FakeSocket::State>("state");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QByteArray>("sent");
        QTest::addColumn<QString>("echo");
        QTest::newRow("plain") << FakeSocket::State::Connected << QStringLiteral("hello")
                               << QByteArray::fromHex("FF0E0A0068656C6C6F00")
                               << QStringLiteral("<abc> hello\r\n");
        QTest::newRow("empty") << FakeSocket::State::Connected << QString()
                               << QByteArray::fromHex("FF0E050000") << QStringLiteral("<abc> \r\n");
        QTest::newRow("command") << FakeSocket::State::Connected << QStringLiteral("/me x")
                                 << QByteArray::fromHex("FF0E0A002F6D65207800") << QString();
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
        if (!echo.isEmpty())
            QCOMPARE(chat.runs.last().colour, Colour::Cyan);
        QCOMPARE(told, echo.isEmpty() ? QStringList() : QStringList{echo.chopped(2)});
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
        QCOMPARE(chatSocket.sent.first().size(), 32767);
        chat.reset();
        sender.sendChat(QLatin1Char('/') + QString(32762, QLatin1Char('x')));
        QCOMPARE(chatSocket.sent.size(), 1);
        QCOMPARE(chat.text(), QStringLiteral("The line is too long to send.\r\n"));
        QCOMPARE(chat.runs.last().colour, Colour::Red);
    }
};

QTEST_GUILESS_MAIN(TestChatSender)
#include "tst_ChatSender.moc"
