#include "support/ClientHarness.h"
#include "support/EventLoop.h"
#include "support/FakeSocket.h"
#include "support/ScriptedServer.h"

#include <QtTest>

namespace {

QByteArray talk(int number) {
    const QByteArray name = "bob";
    const QByteArray text = "line " + QByteArray::number(number);
    return ScriptedServer::chatFrame(0x0F, ScriptedServer::dword(0x05) + QByteArray(20, '\0') + name + '\0' +
                                               text + '\0');
}

const QByteArray KeepAliveMessage = QByteArray::fromHex("FF000400");
const QByteArray Ping = QByteArray::fromHex("FF25080001020304");

// More talk than one time slice can handle, even on a fast machine, then a ping.
constexpr int FloodLines = 20000;
QByteArray flood() {
    QByteArray bytes;
    for (int i = 0; i < FloodLines; ++i)
        bytes += talk(i);
    return bytes + Ping;
}

// Runs `action` from inside a running event loop, as a socket's data-arrival is run in the program.
void inEventLoop(const std::function<void()>& action) {
    QEventLoop loop;
    QTimer::singleShot(0, &loop, [&] {
        action();
        loop.quit();
    });
    loop.exec();
}

} // namespace

// The receive loop of a client on a fake socket: messages handed on in order, one time slice per turn.
class TestChatReceiver : public QObject {
    Q_OBJECT

    struct Program : ClientHarness<FakeSocket> {
        Program() { client.settings.username = QStringLiteral("alice"); }
        // The talk lines printed so far: each is "<", the name and "> " with the text.
        int talkLines() const {
            int count = 0;
            for (const RecordingChatSink::Run& run : chat.runs)
                count += run.text.startsWith(QLatin1String("> line ")) ? 1 : 0;
            return count;
        }
    };

private slots:
    void loneKeepAliveIsAnsweredAtOnce() {
        Program program;
        program.chatSocket.arrive(KeepAliveMessage);
        QCOMPARE(program.chatSocket.sent, QList<QByteArray>{KeepAliveMessage});
        QCOMPARE(program.client.receiver().waiting(), qsizetype(0));
    }

    // However much arrives at once, the loop returns after its time slice and goes on in later turns;
    // the ping at the end is answered only when its turn comes, after every line before it.
    void floodIsHandledOverSeveralTurnsInOrder() {
        Program program;
        int firstTurnLines = 0;
        const QByteArray bytes = flood();
        inEventLoop([&] {
            program.chatSocket.arrive(bytes);
            firstTurnLines = program.talkLines();
            // Bytes arriving meanwhile queue behind the waiting ones.
            program.chatSocket.arrive(talk(FloodLines));
        });
        QVERIFY2(firstTurnLines < FloodLines, "the whole flood was handled in one turn");
        QVERIFY(firstTurnLines > 0);
        QVERIFY(program.chatSocket.sent.isEmpty());

        runEventLoopUntil([&] { return program.talkLines() == FloodLines + 1; }, 60000);
        QCOMPARE(program.talkLines(), FloodLines + 1);
        QCOMPARE(program.chatSocket.sent, QList<QByteArray>{Ping});

        QStringList order;
        for (const RecordingChatSink::Run& run : program.chat.runs) {
            if (run.text.startsWith(QLatin1String("> line ")))
                order.append(run.text.mid(7).trimmed());
        }
        for (int i = 0; i <= FloodLines; ++i)
            QCOMPARE(order.at(i), QString::number(i));
        QCOMPARE(program.client.receiver().waiting(), qsizetype(0));
    }

    // The ping is answered when its message is handled, after every message before it.
    void pingIsAnsweredInItsTurn() {
        Program program;
        int linesWhenAnswered = -1;
        inEventLoop([&] { program.chatSocket.arrive(flood()); });
        runEventLoopUntil(
            [&] {
                if (linesWhenAnswered < 0 && !program.chatSocket.sent.isEmpty())
                    linesWhenAnswered = program.talkLines();
                return linesWhenAnswered >= 0;
            },
            60000);
        QCOMPARE(linesWhenAnswered, FloodLines);
    }

    // Outside a running event loop nothing would come back for the rest: all of it is handed on at once.
    void withoutEventLoopEverythingIsHandedOn() {
        Program program;
        program.chatSocket.arrive(flood());
        QCOMPARE(program.talkLines(), FloodLines);
        QCOMPARE(program.chatSocket.sent, QList<QByteArray>{Ping});
    }

    // A connection that ends drops what was waiting: nothing of it is handled or answered later.
    void endedConnectionDropsWhatWaits_data() {
        QTest::addColumn<bool>("byPeer");
        QTest::newRow("closed by the server") << true;
        QTest::newRow("closed here") << false;
    }
    void endedConnectionDropsWhatWaits() {
        QFETCH(bool, byPeer);
        Program program;
        int handled = 0;
        inEventLoop([&] {
            program.chatSocket.arrive(flood());
            handled = program.talkLines();
            if (byPeer)
                program.chatSocket.emitClosedByPeer();
            else
                program.chatSocket.close();
        });
        QVERIFY(handled < FloodLines);
        runEventLoopUntil([] { return false; }, 50);
        QCOMPARE(program.talkLines(), handled);
        QCOMPARE(program.client.receiver().waiting(), qsizetype(0));
        QVERIFY(program.chatSocket.sent.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestChatReceiver)
#include "tst_ChatReceiver.moc"
