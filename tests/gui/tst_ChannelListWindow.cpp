/*
 * Runs a whole client on fake sockets with the channel list window attached, and checks how the
 * window is filled, edited, joined from, hidden and closed. Bytes arriving on the chat socket go
 * through the client to WindowShell, which makes the window when first needed and fills it. A
 * click on join goes back through the chat sender, and the finished frames are read from the
 * socket's sent list. Program::window makes a missing window, so a test of whether one exists must
 * look at shell.channelList.
 */
#include "gui/ChannelListWindow.h"

#include "base/Settings.h"
#include "client/Client.h"
#include "commands/ChatSender.h"
#include "commands/HostLookup.h"
#include "commands/MediaPlayer.h"
#include "support/FakeClock.h"
#include "support/FakeMessageBox.h"
#include "support/FakeShell.h"
#include "support/FakeSocket.h"
#include "support/RecordedStreams.h"
#include "support/RecordingChatSink.h"
#include "support/RecordingDisplay.h"
#include "support/RecordingNotifier.h"

#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

#include <memory>

namespace {

// Puts a header of four bytes before the payload: 0xFF, the id, then the length, low byte first.
// The length counts the header too: "/join " with its NUL is 7 bytes and gives 11, written 0B 00.
// A payload can have at most 65531 bytes.
QByteArray frame(quint8 id, const QByteArray& payload) {
    const int length = int(payload.size()) + 4;
    return QByteArray("\xFF", 1) + char(id) + char(length & 0xFF) + char(length >> 8) + payload;
}

QByteArray joinLine(const QByteArray& text) {
    return frame(0x0E, text + '\0');
}

} // namespace

class TestChannelListWindow : public QObject {
    Q_OBJECT

    // The windows as the main window keeps them: the channel list is made, hidden, by the first reply
    // that fills it, and joins through the chat sender.
    struct WindowShell : FakeShell {
        // To be set before the window is first asked for, as the window is given it when made;
        // Program's constructor sees to that.
        std::function<void(const QString&)> sendChat;
        std::unique_ptr<ChannelListWindow> channelList;

        ChannelListWindow& channelListWindow() {
            // Made once and kept, so a window that was hidden or closed is the same object when
            // shown again.
            if (!channelList)
                channelList = std::make_unique<ChannelListWindow>(sendChat);
            return *channelList;
        }
        void setChannelList(const QStringList& channels) override {
            FakeShell::setChannelList(channels);
            channelListWindow().setChannels(channels);
        }
    };

    struct Program {
        RecordingChatSink chat;
        WindowShell shell;
        FakeClock clock;
        FakeMessageBox messageBox;
        FakeSocket chatSocket;
        FakeSocket realmSocket;
        RecordingDisplay profileWindow;
        RecordingNotifier notifier;
        // A connection name that was never opened gives an unconnected D-Bus connection, so no
        // running media player is touched.
        MediaPlayer mediaPlayer{QDBusConnection(QStringLiteral("no bus"))};
        HostLookup hostLookup{chat};
        QTemporaryDir folder;
        // Declared last because its initialiser uses the members above, which also outlive it.
        Client client{{chat, clock, messageBox, chatSocket, realmSocket, profileWindow, notifier, mediaPlayer,
                       hostLookup, folder.filePath(QStringLiteral("logs"))},
                      folder.path()};

        Program() {
            shell.listenTo(client);
            client.settings.username = QStringLiteral("alice");
            shell.sendChat = [this](const QString& line) {
                client.chatSender().sendChat(line);
            };
        }
        ChannelListWindow& window() { return shell.channelListWindow(); }
        QTreeWidget* list() { return window().findChild<QTreeWidget*>(QStringLiteral("channels")); }
        QLineEdit* addBox() { return window().findChild<QLineEdit*>(QStringLiteral("addChannel")); }
        void click(const char* name) {
            QTest::mouseClick(window().findChild<QPushButton*>(QLatin1String(name)), Qt::LeftButton);
        }
        // This adds the row to the selection and does not replace it, so tests clear an earlier
        // selection first. The row must exist.
        void select(int row) { list()->topLevelItem(row)->setSelected(true); }
        void add(const QString& name) {
            addBox()->setText(name);
            click("add");
        }
    };

private slots:
    void aRecordedReplyFillsTheWindowHidden() {
        Program program;
        // Looks at the pointer itself, since window() would make the window and spoil the check.
        QVERIFY(!program.shell.channelList);
        const QByteArray stream = RecordedStreams::read(QStringLiteral("logon-alice-chat.bin"));
        QVERIFY(!stream.isEmpty());
        program.chatSocket.arrive(stream);

        QVERIFY(program.shell.channelList);
        ChannelListWindow& window = program.window();
        QVERIFY(!window.isVisible());
        QCOMPARE(window.channels(),
                 (QStringList{QStringLiteral("Diablo II-1"), QStringLiteral("Moderated Support")}));
        QCOMPARE(window.windowTitle(), QStringLiteral("Channels"));
        QVERIFY(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        QCOMPARE(program.list()->headerItem()->text(0), QStringLiteral("Channels"));

        // Names of the user's own go with the next reply.
        program.add(QStringLiteral("Mine"));
        QCOMPARE(window.channels().size(), 3);
        // Only the 0x0B messages are replayed; the whole recording would run the logon a second
        // time.
        for (const QByteArray& message : RecordedStreams::chatMessages(stream))
            if (quint8(message.at(1)) == 0x0B)
                program.chatSocket.arrive(message);
        QCOMPARE(window.channels(),
                 (QStringList{QStringLiteral("Diablo II-1"), QStringLiteral("Moderated Support")}));
        QVERIFY(!window.isVisible());
    }

    void aReplyListsItsNamesInOrder_data() {
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<QStringList>("channels");
        // Each name ends in a NUL and an empty name closes the list: 3 * 2 + 1 = 7 bytes. Sizes
        // are given because a bare literal would end at its first NUL.
        QTest::newRow("three") << QByteArray("a\0b\0c\0\0", 7)
                               << QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
        QTest::newRow("none") << QByteArray(1, '\0') << QStringList();
        // Without the closing empty name the reply gives no names at all, not even the one that
        // came whole.
        QTest::newRow("no closing empty name") << QByteArray("a\0", 2) << QStringList();
        // CR LF becomes the single mark U+21B5 and the tab U+FFFD. A real line break in a name
        // could put a second line, here a /ban command, into what join sends.
        QTest::newRow("line breaks and controls as marks")
            << QByteArray("Op\r\n/ban *x\0Tab\there\0\0", 22)
            << QStringList{QStringLiteral("Op\u21B5/ban *x"), QStringLiteral("Tab\uFFFDhere")};
        // The bytes E2 80 AE are U+202E in UTF-8, which would make the text after it read
        // backwards; the three give one U+FFFD.
        QTest::newRow("a direction override as a mark") << QByteArray("Op \xE2\x80\xAEtxt.exe\0\0", 15)
                                                        << QStringList{QStringLiteral("Op \uFFFDtxt.exe")};
        QTest::newRow("markup stays text")
            << QByteArray("<b>bold</b>\0\0", 13) << QStringList{QStringLiteral("<b>bold</b>")};
    }
    void aReplyListsItsNamesInOrder() {
        QFETCH(QByteArray, payload);
        QFETCH(QStringList, channels);
        Program program;
        // The old name has to go in every row, also when the reply brings no names.
        program.window().setChannels({QStringLiteral("old")});
        program.chatSocket.arrive(frame(0x0B, payload));
        QCOMPARE(program.window().channels(), channels);
        QCOMPARE(program.list()->topLevelItemCount(), int(channels.size()));
    }

    void addTakesTheTextAsItStands() {
        Program program;
        program.window().setChannels({QStringLiteral("a")});
        // Nothing is trimmed, refused as empty or merged with an equal name, so these three calls
        // leave four entries.
        program.add(QStringLiteral("  spaced  "));
        program.add(QString());
        program.add(QStringLiteral("a"));
        QCOMPARE(program.window().channels(), (QStringList{QStringLiteral("a"), QStringLiteral("  spaced  "),
                                                           QString(), QStringLiteral("a")}));
    }

    // Enter in the box adds what was typed, and the window stays.
    void enterAddsTheTypedName() {
        Program program;
        program.window().setChannels({QStringLiteral("a")});
        program.window().show();
        QVERIFY(program.window().findChild<QPushButton*>(QStringLiteral("add"))->isDefault());
        QTest::keyClicks(program.addBox(), QStringLiteral("Op Mine"));
        // Enter in the box reaches the window's default button, so add must have that role; with a
        // closing button there the window would go.
        QTest::keyClick(program.addBox(), Qt::Key_Return);
        QVERIFY(program.window().isVisible());
        QCOMPARE(program.window().channels(), (QStringList{QStringLiteral("a"), QStringLiteral("Op Mine")}));
    }

    void removeTakesTheSelectedName() {
        Program program;
        program.window().setChannels({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
        // With nothing selected, remove leaves all three names.
        program.list()->clearSelection();
        program.click("remove");
        QCOMPARE(program.window().channels().size(), 3);
        program.select(1);
        program.click("remove");
        QCOMPARE(program.window().channels(), (QStringList{QStringLiteral("a"), QStringLiteral("c")}));
    }

    void joinSaysOneLine() {
        Program program;
        program.window().setChannels({QStringLiteral("Diablo II-1"), QStringLiteral("Moderated Support")});
        program.window().show();
        program.list()->clearSelection();
        program.click("join");
        QVERIFY(program.chatSocket.sent.isEmpty());

        program.select(1);
        program.click("join");
        // One frame of 28 bytes: 23 of text, the NUL and the header's four.
        QCOMPARE(program.chatSocket.sent, QList<QByteArray>{joinLine("/join Moderated Support")});
        QVERIFY(program.window().isVisible());

        // An empty name is joined as it is.
        program.chatSocket.sent.clear();
        // The new name becomes row 2, after the two names set at the start.
        program.add(QString());
        program.list()->clearSelection();
        program.select(2);
        program.click("join");
        QCOMPARE(program.chatSocket.sent, QList<QByteArray>{joinLine("/join ")});
    }

    void joinSendsNothingWhileDisconnected() {
        Program program;
        program.chatSocket.setState(FakeSocket::State::Closed);
        program.window().setChannels({QStringLiteral("a")});
        program.select(0);
        program.click("join");
        QVERIFY(program.chatSocket.sent.isEmpty());
    }

    void hidingKeepsTheList_data() {
        // The values done and cancel are also the object names of the buttons to click; escape
        // stands for the key.
        QTest::addColumn<QString>("how");
        QTest::newRow("Done") << QStringLiteral("done");
        QTest::newRow("Cancel") << QStringLiteral("cancel");
        QTest::newRow("Esc") << QStringLiteral("escape");
    }
    void hidingKeepsTheList() {
        QFETCH(QString, how);
        Program program;
        program.window().setChannels({QStringLiteral("a"), QStringLiteral("b")});
        program.window().show();
        if (how == QLatin1String("escape"))
            QTest::keyClick(program.addBox(), Qt::Key_Escape);
        else
            program.click(how.toLatin1().constData());
        QVERIFY(!program.window().isVisible());
        program.window().show();
        QCOMPARE(program.window().channels(), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    }

    void theCloseBoxForgetsTheList() {
        Program program;
        program.window().setChannels({QStringLiteral("a"), QStringLiteral("b")});
        program.window().show();
        // Done, Cancel and Esc only hide the window, while close also empties the list. The window
        // object lives on in WindowShell and can be shown again.
        program.window().close();
        QVERIFY(!program.window().isVisible());
        program.window().show();
        QVERIFY(program.window().channels().isEmpty());
    }

    void itShowsCentredOnTheScreen() {
        Program program;
        program.window().show();
        // The available geometry leaves out panels and taskbars, so the centre can differ from
        // that of the full screen.
        const QRect screen = program.window().screen()->availableGeometry();
        // Within the few pixels of a window frame, which is not known before the window shows.
        const QPoint offset = program.window().geometry().center() - screen.center();
        QVERIFY2(qAbs(offset.x()) <= 4 && qAbs(offset.y()) <= 4,
                 qPrintable(QStringLiteral("%1,%2").arg(offset.x()).arg(offset.y())));
    }
};

QTEST_MAIN(TestChannelListWindow)
#include "tst_ChannelListWindow.moc"
