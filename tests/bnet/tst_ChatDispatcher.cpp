/*
 * Feeds chat messages to a client on fake sockets and checks what each one sets off: an answer on
 * the socket, a coloured line in the chat, a window opened in the shell or a stored value. Bytes
 * enter through the fake socket, the receive loop cuts them into messages by their length field,
 * and the dispatcher picks the action by the id in the second byte. Since the whole client runs, a
 * reply is followed through to the messages it triggers. Streams recorded from a server finally
 * check that ordinary traffic passes without complaint.
 */
#include "base/Colours.h"
#include "support/ClientHarness.h"
#include "support/FakeSocket.h"
#include "support/RecordedStreams.h"
#include "support/ScriptedServer.h"

#include <QtTest>

namespace {
QByteArray frame(quint8 id, const QByteArray& payload) {
    return ScriptedServer::chatFrame(id, payload);
}
} // namespace

// Each row of the dispatcher, fed whole messages through the receive loop of a client on fake sockets.
class TestChatDispatcher : public QObject {
    Q_OBJECT

    struct Program : ClientHarness<FakeSocket> {

        // The name, password and home channel turn up again in the expected messages, so changing
        // one of them here changes those bytes too.
        Program() {
            client.settings.username = QStringLiteral("abc");
            client.settings.password = QStringLiteral("pw");
            client.settings.home = QStringLiteral("Home");
        }
        // Bytes go in as they would from the network, not to the dispatcher directly. Tests often
        // add a lone 0xFF after their last message: it is the start of a further message that
        // stays incomplete and so has no effect of its own.
        void receive(const QByteArray& bytes) { chatSocket.arrive(bytes); }
    };

private slots:
    void messageNotStartingWithFFIsDropped() {
        Program program;
        // The length field is a valid 4, so the message is cut out correctly and dropped only for
        // its first byte, 01 in place of FF.
        program.receive(QByteArray::fromHex("01000400") + QByteArray(1, 'x'));
        QVERIFY(program.chat.runs.isEmpty());
        QVERIFY(program.chatSocket.sent.isEmpty());
    }

    void messageTooShortForAnIdDoesNothing_data() {
        QTest::addColumn<QByteArray>("message");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("0xFF alone") << QByteArray::fromHex("FF");
    }
    void messageTooShortForAnIdDoesNothing() {
        QFETCH(QByteArray, message);
        Program program;
        // A framed message has at least its four header bytes, so the loop could not deliver
        // these. They go to the dispatcher directly, which must not read the id at offset 1 before
        // it has checked the size.
        program.client.dispatcher().dispatch(message);
        QVERIFY(program.chat.runs.isEmpty());
        QVERIFY(program.chatSocket.sent.isEmpty());
    }

    void keepAliveIsEchoed() {
        Program program;
        program.receive(QByteArray::fromHex("FF000400") + QByteArray::fromHex("FF"));
        QCOMPARE(program.chatSocket.sent, QList<QByteArray>{QByteArray::fromHex("FF000400")});
    }

    void pingIsAnsweredUnlessLagPlugIcon_data() {
        QTest::addColumn<bool>("lagPlugIcon");
        QTest::addColumn<QByteArray>("ping");
        QTest::addColumn<QByteArray>("answer");
        const QByteArray ping = QByteArray::fromHex("FF25080001020304");
        QTest::newRow("off") << false << ping << ping;
        QTest::newRow("on") << true << ping << QByteArray();
        // The ping is sent back as it came, whatever its size: here a length of 6 and two payload
        // bytes, without being filled up to four.
        QTest::newRow("short ping") << false << QByteArray::fromHex("FF2506000102")
                                    << QByteArray::fromHex("FF2506000102");
    }
    void pingIsAnsweredUnlessLagPlugIcon() {
        QFETCH(bool, lagPlugIcon);
        QFETCH(QByteArray, ping);
        QFETCH(QByteArray, answer);
        Program program;
        program.client.settings.lagPlugIcon = lagPlugIcon;
        program.receive(ping + QByteArray::fromHex("FF"));
        // The sent bytes are compared as one run, so an empty answer means that nothing at all
        // went out.
        QCOMPARE(program.chatSocket.sentBytes(), answer);
    }

    void enterChatReplyPrintsTheUniqueName() {
        Program program;
        // The unique name is the first of the zero-ended strings. The second message has no zero
        // to end its name and must not print a line, which is why one line is expected for two
        // messages.
        program.receive(frame(0x0A, QByteArray("abc#2\0PX2D\0abc\0", 16)) + frame(0x0A, QByteArray("noend")) +
                        QByteArray::fromHex("FF"));
        QCOMPARE(program.chat.lines(), QStringList(QStringLiteral("Logged on as abc#2")));
        // Run 0 is the time stamp, so the text and its colour are found in run 1, here and in the
        // tests below.
        QCOMPARE(program.chat.runs.at(1).colour, Colour::Grey);
    }

    void theUniqueNameStaysOnItsLine() {
        Program program;
        // The name holds a CR LF and, as the bytes E2 80 AE, the override U+202E. Both come from
        // the server and could break or turn the line, so the break shows as one mark and the
        // override as another.
        program.receive(frame(0x0A, QByteArray("ab\r\ncd\xE2\x80\xAE\0PX2D\0abc\0", 19)) +
                        QByteArray::fromHex("FF"));
        QCOMPARE(program.chat.lines(), QStringList(QStringLiteral("Logged on as ab\u21B5cd\uFFFD")));
    }

    void channelListFillsTheWindowList_data() {
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<QStringList>("channels");
        QTest::newRow("two channels")
            << QByteArray("a\0b\0\0", 5) << QStringList{QStringLiteral("a"), QStringLiteral("b")};
        // The list ends with an empty string. Without it the list counts as cut off, and even the
        // complete name "a" is not used.
        QTest::newRow("no closing empty string") << QByteArray("a\0", 2) << QStringList();
        QTest::newRow("empty") << QByteArray() << QStringList();
    }
    void channelListFillsTheWindowList() {
        QFETCH(QByteArray, payload);
        QFETCH(QStringList, channels);
        Program program;
        program.receive(frame(0x0B, payload) + QByteArray::fromHex("FF"));
        // The window is given a list in each case, an empty one too, so that a bad or empty reply
        // does not leave the list unset.
        QCOMPARE(program.shell.channelListSet, 1);
        QCOMPARE(program.shell.channels, channels);
    }

    void logonReplyLooksAtTheLowByteOnly_data() {
        QTest::addColumn<QByteArray>("status");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("refusal");
        const QString wrongPassword = QStringLiteral("Battle.net login failed: the password was refused.");
        const QString noAccount = QStringLiteral("Battle.net login failed.");
        QTest::newRow("0") << QByteArray::fromHex("00000000") << true << QString();
        // The bytes run from low to high: 00 01 00 00 is 0x100, whose low byte 0 means accepted,
        // while 02 01 00 00 is 0x102 and counts as 2.
        QTest::newRow("0x100") << QByteArray::fromHex("00010000") << true << QString();
        QTest::newRow("0x102") << QByteArray::fromHex("02010000") << false << wrongPassword;
        QTest::newRow("2") << QByteArray::fromHex("02000000") << false << wrongPassword;
        QTest::newRow("1") << QByteArray::fromHex("01000000") << false << noAccount;
    }
    void logonReplyLooksAtTheLowByteOnly() {
        QFETCH(QByteArray, status);
        QFETCH(bool, accepted);
        QFETCH(QString, refusal);
        Program program;
        program.receive(frame(0x3A, status) + QByteArray::fromHex("FF"));
        if (accepted) {
            QCOMPARE(program.chat.lines().first(), QStringLiteral("Battle.net login accepted."));
            // The order is part of the check: the join comes last, after the messages that enter
            // the chat. In the first one the length 9 is the header of 4, "abc" with its zero and
            // one more empty string.
            QCOMPARE(program.chat.runs.at(1).colour, Colour::Grey);
            // The enter-chat messages, then the home channel.
            QCOMPARE(
                program.chatSocket.sent,
                (QList<QByteArray>{QByteArray::fromHex("FF0A09006162630000"), frame(0x0B, QByteArray("PX2D")),
                                   QByteArray::fromHex("FF0C0A00010000004C00"),
                                   frame(0x0E, QByteArray("/join Home\0", 11))}));
            // An accepted logon also sets the time of the last activity, read from the harness
            // clock so that the comparison can be exact.
            QCOMPARE(program.client.shared.lastActivityTime, program.clock.now());
        } else {
            QCOMPARE(program.chat.lines(), QStringList(refusal));
            QCOMPARE(program.chat.runs.at(1).colour, Colour::Red);
            // A wrong password ends the connection; an unknown account goes on to create it (0x3D).
            const bool wrong = refusal != QStringLiteral("Battle.net login failed.");
            QCOMPARE(program.chatSocket.closeCount, wrong ? 1 : 0);
            QCOMPARE(program.chatSocket.sent.size(), wrong ? 0 : 1);
            if (!wrong)
                QCOMPARE(quint8(program.chatSocket.sent.first().at(1)), quint8(0x3D));
        }
    }

    void logonReplyWithoutStatusDoesNothing() {
        Program program;
        // With the header alone there is no status byte; this must count neither as an acceptance
        // nor as a refusal.
        program.receive(frame(0x3A, QByteArray()) + QByteArray::fromHex("FF"));
        QVERIFY(program.chat.runs.isEmpty());
    }

    void enterChatAfterAcceptedLogonFollowsAutoCharThenAutoRealm_data() {
        QTest::addColumn<bool>("autoChar");
        QTest::addColumn<bool>("autoRealm");
        QTest::addColumn<int>("realmWindowShown");
        // With both settings on, autoChar goes first and no realm window opens; autoRealm shows it
        // only when autoChar is off.
        QTest::newRow("both") << true << true << 0;
        QTest::newRow("realm window") << false << true << 1;
        QTest::newRow("neither") << false << false << 0;
    }
    void enterChatAfterAcceptedLogonFollowsAutoCharThenAutoRealm() {
        QFETCH(bool, autoChar);
        QFETCH(bool, autoRealm);
        QFETCH(int, realmWindowShown);
        Program program;
        program.client.settings.autoChar = autoChar;
        program.client.settings.autoRealm = autoRealm;
        program.receive(frame(0x3A, QByteArray(4, '\0')) + QByteArray::fromHex("FF"));
        QCOMPARE(program.shell.realmWindowShown, realmWindowShown);
    }

    void authInfoStoresTheTokenAndLogsOn() {
        Program program;
        // The token is the second group of four bytes, low byte first: EF BE AD DE is read as
        // 0xDEADBEEF.
        program.receive(frame(0x50, QByteArray::fromHex("00000000EFBEADDE00000000")) +
                        QByteArray::fromHex("FF"));
        QCOMPARE(program.client.session.serverToken, 0xDEADBEEFu);
        QCOMPARE(program.chatSocket.sent.size(), 3);
        // The sizes are the header of 4, a block of 28 for the password and "abc" with its zero.
        // The block has four bytes before the server token, so the token stands at offset 8,
        // followed by the 20 bytes that remain.
        QCOMPARE(program.chatSocket.sent.at(0).size(), 4 + 28 + 4);
        // The token goes back in the byte order in which it came.
        QCOMPARE(program.chatSocket.sent.at(0).mid(8, 4), QByteArray::fromHex("EFBEADDE"));
        QCOMPARE(program.chatSocket.sent.at(1), QByteArray::fromHex("FF140800626E6574"));
        QCOMPARE(program.chatSocket.sent.at(2), QByteArray::fromHex("FF2D0400"));
        QCOMPARE(program.chat.lines(), QStringList(QStringLiteral("Length of password hash is 28")));
        QCOMPARE(program.chat.runs.at(1).colour, Colour::Notice);
    }

    void authInfoOpensTheAccountManagerInstead() {
        Program program;
        program.client.settings.accountManager = true;
        // The account manager takes the place of the logon, so no logon message may go out on this
        // connection yet.
        program.receive(frame(0x50, QByteArray(8, '\0')) + QByteArray::fromHex("FF"));
        QCOMPARE(program.shell.accountManagerShown, 1);
        QVERIFY(program.chatSocket.sent.isEmpty());
    }

    void newsPrintsEveryLineButTheLast() {
        Program program;
        // The text starts after 17 bytes, 1 + 12 + 4, and the handler has to skip exactly these or
        // the first line would begin with header bytes.
        const QByteArray header = QByteArray::fromHex("01") + QByteArray(12, '\0') + QByteArray(4, '\0');
        // Lines are cut at each LF and whatever follows the last one is not printed. The first
        // message ends in an LF, so its three lines appear; "none" has no LF at all, is itself the
        // last piece and prints nothing.
        program.receive(frame(0x46, header + QByteArray("first\nsecond\r\nthi\rrd\x1b[2J\n\0", 26)) +
                        frame(0x46, header + "none") + QByteArray::fromHex("FF"));
        // A CR before the LF belongs to the line's end; any other control character shows as a mark.
        QCOMPARE(program.chat.text(),
                 QStringLiteral("News: first\r\nNews: second\r\nNews: thi\u21B5rd\uFFFD[2J\r\n"));
        QCOMPARE(program.chat.runs.at(1).colour, Colour::Yellow);
    }

    void unknownMessageIsPrintedInHex() {
        Program program;
        program.receive(QByteArray::fromHex("FF990400") + QByteArray::fromHex("FF"));
        // The label and the bytes are separate runs, because they differ in colour. The bytes
        // shown are the whole message, header included.
        QCOMPARE(program.chat.runs.at(1),
                 (RecordingChatSink::Run{QStringLiteral("Unidentified Packet(hex): "), Colour::Grey}));
        QCOMPARE(program.chat.runs.at(2),
                 (RecordingChatSink::Run{QStringLiteral(" FF 99 04 00\r\n"), Colour::Red}));
    }

    // Messages that need no answer and tell the user nothing are passed over without a line.
    void quietMessagesPrintNothing_data() {
        QTest::addColumn<QByteArray>("message");
        QTest::newRow("0x2D icon data") << frame(0x2D, QByteArray(3, 'x'));
        // The length 4 is the header alone, so the handler must not count on a payload.
        QTest::newRow("0x59 empty, as a real server sends it") << QByteArray::fromHex("FF590400");
        QTest::newRow("0x59 with a payload") << frame(0x59, QByteArray::fromHex("0102030400"));
    }
    void quietMessagesPrintNothing() {
        QFETCH(QByteArray, message);
        Program program;
        program.receive(message + QByteArray::fromHex("FF"));
        QVERIFY2(program.chat.runs.isEmpty(), qPrintable(program.chat.text()));
        QVERIFY(program.chatSocket.sent.isEmpty());
    }

    void realmListReplyShowsTheRealmWindow() {
        Program program;
        // The icon data that follows is passed over silently, so the window opens once and the
        // chat stays empty.
        program.receive(frame(0x34, QByteArray(8, '\0')) + frame(0x2D, QByteArray(3, 'x')) +
                        QByteArray::fromHex("FF"));
        QCOMPARE(program.shell.realmWindowShown, 1);
        QVERIFY(program.chat.runs.isEmpty());
    }

    void badLengthClosesTheConnection() {
        Program program;
        // A length of 2 is less than the header itself, and stepping on by it would lose the
        // message borders. The valid keep-alive behind it must not be echoed, which shows that
        // reading stops at the bad length.
        program.receive(QByteArray::fromHex("FF000200FF000400"));
        QCOMPARE(program.chatSocket.closeCount, 1);
        QCOMPARE(program.chat.lines().size(), 1);
        QCOMPARE(program.chat.runs.last().colour, Colour::Red);
        QVERIFY(program.chatSocket.sent.isEmpty());
    }

    void recordedStreamsDispatchCleanly_data() {
        QTest::addColumn<QString>("file");
        for (const char* name :
             {"logon-alice-chat.bin", "newaccount-alice-chat.bin", "two-alice-chat.bin", "two-bob-chat.bin",
              "realm-alice-chat.bin", "realm-bob-chat.bin", "realm-errors-alice-chat.bin",
              "refusals-badpass-chat.bin", "refusals-nosuch-chat.bin"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }
    void recordedStreamsDispatchCleanly() {
        QFETCH(QString, file);
        const QByteArray stream = RecordedStreams::read(file);
        // An unreadable or empty recording would otherwise pass the checks below without testing
        // anything.
        QVERIFY(!stream.isEmpty());
        Program program;
        // The whole recording is handed over in one call, so the loop has to find each message
        // border by itself. The keep-alive added at the end is a complete message.
        program.receive(stream + QByteArray::fromHex("FF000400"));
        QVERIFY(program.messageBox.informed.isEmpty());
        // Only the refused password ends its connection.
        QCOMPARE(program.chatSocket.closeCount, file == QStringLiteral("refusals-badpass-chat.bin") ? 1 : 0);
        QVERIFY(!program.chat.text().contains(QStringLiteral("impossible length")));
        // Every message of a real server is known, the 0x59 before each accepted logon included.
        QVERIFY2(!program.chat.text().contains(QStringLiteral("Unidentified Packet")),
                 qPrintable(program.chat.text()));
    }
};

// Starts the tests without a GUI application: the windows are stood in for by the harness's shell,
// which merely counts the calls.
QTEST_GUILESS_MAIN(TestChatDispatcher)
#include "tst_ChatDispatcher.moc"
