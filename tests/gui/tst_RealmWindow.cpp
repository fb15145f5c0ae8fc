/*
 * Tests the realm window in two ways: alone, with signal spies and a fake message box, and wired
 * to a client that talks to scripted servers. The window only emits requests and shows the lists
 * it is given; wire() sends those requests to the realm logon and the realm session, and the
 * harness passes the character list back to the window. The last two tests run the whole path over
 * real sockets, where each server holds a script of expected and sent messages, so the clicks must
 * follow the order of the script.
 */
#include "gui/RealmWindow.h"

#include "base/Colours.h"
#include "bnet/Logon.h"
#include "net/TcpSocket.h"
#include "realm/RealmSession.h"
#include "support/ClientHarness.h"
#include "support/FakeMessageBox.h"
#include "support/FakeSocket.h"
#include "support/RecordedStreams.h"
#include "support/ScriptedServer.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTreeWidget>
#include <QtEndian>
#include <QtTest>

namespace {
// Strings in these messages end in a zero byte, which QByteArray(name) alone does not include;
// text("") is that one byte.
QByteArray text(const char* name) {
    return QByteArray(name) + '\0';
}

// Low byte first: word(0x24) gives the bytes 24 00.
QByteArray word(quint16 value) {
    return QByteArray(1, char(value & 0xFF)) + char(value >> 8);
}

// The realm logon hash for client token 1 and this server token.
constexpr quint32 serverToken = 0x12345678;
// A fixed result, not worked out here. It holds only for the token above, so a change of
// serverToken needs a new hash, or the 0x3E steps of both socket tests fail.
const QByteArray RealmHash = QByteArray::fromHex("94f8bd6a328120b3d419a5a2fc4a851ffb133ba8");
// The reply to the realm logon carries these 16 bytes and the 48 of TicketBlock, and the client
// must hand both on unchanged to the realm server. fromHex() skips the spaces.
const QByteArray CookieBlock = QByteArray::fromHex("01000000 00000000 00000000 0a000000");
const QByteArray TicketBlock(48, 'T');

// An accepted realm logon reply that sends the client to the realm server: its address (first byte first)
// and port (high byte first), then two unused bytes.
QByteArray acceptedReply(const ScriptedServer& realmServer) {
    QByteArray where(8, '\0');
    qToBigEndian(realmServer.address().toIPv4Address(), where.data());
    qToBigEndian(realmServer.port(), where.data() + 4);
    // The address stands between the two blocks, so the client has to cut it out: the realm server
    // expects CookieBlock, TicketBlock and the name with nothing in between. For "alice" that is
    // 78 bytes here and 70 there.
    return CookieBlock + where + TicketBlock + text("alice");
}

// A reply to the 0x17 request, which asks with the same 8. The count is written twice, first as
// four bytes and then as two, and after that come two strings for each character. For "Sorca"
// alone this makes 2 + 4 + 2 + 6 + 6 = 20 bytes.
QByteArray characterList(const QList<const char*>& names) {
    QByteArray payload = word(8) + ScriptedServer::dword(names.size()) + word(names.size());
    for (const char* name : names)
        payload += text(name) + text("\x84\x80\xff\xff\x01");
    return payload;
}

// The first column from top to bottom, so comparisons check the order of the rows as well as their
// text.
QStringList texts(const QTreeWidget* list) {
    QStringList result;
    for (int row = 0; row < list->topLevelItemCount(); ++row)
        result.append(list->topLevelItem(row)->text(0));
    return result;
}

// Selects by the text shown, which can differ from the name the server sent. Exactly one row must
// match: none would leave first() without an item, and two would make the choice unclear. An empty
// text finds a row with an empty name.
void select(QTreeWidget* list, const QString& text) {
    const QList<QTreeWidgetItem*> found = list->findItems(text, Qt::MatchExactly);
    QVERIFY2(found.size() == 1, qPrintable(text));
    list->setCurrentItem(found.first());
}

// What the program does: the window's buttons drive the realm logon and the realm session.
void wire(RealmWindow& window, RealmLogon& logon, RealmSession& session) {
    // Connect is the one request that goes to the realm logon, which runs over the chat
    // connection; the others go to the session with the realm server. The lambda keeps a reference
    // to logon, so logon has to outlive the window.
    QObject::connect(&window, &RealmWindow::connectRequested, &window,
                     [&logon](const QString& realm) { logon.requestRealmLogon(realm); });
    QObject::connect(&window, &RealmWindow::disconnectRequested, &session,
                     &RealmSession::disconnectFromRealm);
    QObject::connect(&window, &RealmWindow::logOnRequested, &session, &RealmSession::logOnCharacter);
    QObject::connect(&window, &RealmWindow::deleteRequested, &session, &RealmSession::deleteCharacter);
    QObject::connect(&window, &RealmWindow::createRequested, &session, &RealmSession::createCharacter);
}
} // namespace

class TestRealmWindow : public QObject {
    Q_OBJECT

    template <typename T> static T* find(const QWidget& window, const char* name) {
        T* child = window.findChild<T*>(QLatin1String(name));
        // Ends the run at once, so a renamed child shows up by name and not as a null pointer.
        if (!child)
            qFatal("no %s", name);
        return child;
    }
    static QTreeWidget* list(const QWidget& window, const char* name) {
        return find<QTreeWidget>(window, name);
    }
    static void click(const QWidget& window, const char* name) {
        QTest::mouseClick(find<QPushButton>(window, name), Qt::LeftButton);
    }

    // The client with a realm session and the window, as the program puts them together.
    template <typename SocketType> struct Program : ClientHarness<SocketType> {
        RealmWindow window{this->messageBox};
        Program() {
            // Brings the character list from the client to the real window. The lambda holds this,
            // so a Program has to stay where it was built.
            this->realmWindow.forward = [this](const QStringList& names) {
                window.setCharacters(names);
            };
            wire(window, this->client.realmLogon(), this->client.realmSession());
            this->client.settings.username = QStringLiteral("alice");
            this->client.settings.password = QStringLiteral("secret");
            this->client.settings.home = QStringLiteral("Test");
            this->client.settings.charName = QStringLiteral("none");
            // The token RealmHash belongs to; the socket tests give the chat server the same one.
            this->client.session.serverToken = serverToken;
        }
    };

private slots:
    void newWindow() {
        FakeMessageBox messages;
        RealmWindow window(messages);
        QCOMPARE(window.windowTitle(), QStringLiteral("Realm / Character Select"));
        QVERIFY(window.windowFlags().testFlag(Qt::Tool));
        QVERIFY(!window.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
        QVERIFY(!window.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
        QVERIFY(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        // The order matters for the classes below: a class is sent as the number of its row.
        QCOMPARE(texts(list(window, "realms")), (QStringList{"USEast", "USWest", "Europe", "Asia"}));
        QCOMPARE(texts(list(window, "classes")), (QStringList{"Amazon", "Sorceress", "Necromancer", "Paladin",
                                                              "Barbarian", "Druid", "Assassin"}));
        QVERIFY(texts(list(window, "characters")).isEmpty());
        QCOMPARE(list(window, "realms")->headerItem()->text(0), QStringLiteral("Realms"));
        QCOMPARE(list(window, "characters")->headerItem()->text(0), QStringLiteral("Characters"));
        QCOMPARE(list(window, "classes")->headerItem()->text(0), QStringLiteral("die"));
        // The buttons are enabled from the start, with no connection and nothing selected, so a
        // click has to check for a selection itself, as the next tests show.
        for (const char* name : {"connect", "disconnect", "delete", "logon", "create"})
            QVERIFY(find<QPushButton>(window, name)->isEnabled());
        QCOMPARE(find<QCheckBox>(window, "hardcore")->text(), QStringLiteral("Hardcore"));
        QCOMPARE(find<QCheckBox>(window, "expansion")->text(), QStringLiteral("Expansion"));
    }

    void connectAndLogonNeedASelection() {
        FakeMessageBox messages;
        RealmWindow window(messages);
        // The second name is empty on purpose: it gives a row that can be selected and still must
        // not be sent.
        window.setCharacters({"Sorca", ""});
        QSignalSpy connects(&window, &RealmWindow::connectRequested);
        QSignalSpy logons(&window, &RealmWindow::logOnRequested);
        click(window, "connect");
        click(window, "logon");
        select(list(window, "characters"), QString());
        click(window, "logon"); // an empty text is no character
        // Covers three clicks: Connect and Logon with nothing selected, and Logon on the row
        // without a name.
        QVERIFY(connects.isEmpty());
        QVERIFY(logons.isEmpty());
        select(list(window, "realms"), QStringLiteral("Europe"));
        click(window, "connect");
        select(list(window, "characters"), QStringLiteral("Sorca"));
        click(window, "logon");
        // One signal each shows that the earlier clicks left nothing behind that is sent later.
        QCOMPARE(connects.size(), 1);
        QCOMPARE(connects.first().first().toString(), QStringLiteral("Europe"));
        QCOMPARE(logons.size(), 1);
        QCOMPARE(logons.first().first().toString(), QStringLiteral("Sorca"));
    }

    // A server's names are shown on their line, control and direction characters as marks; Logon and
    // Delete send a name as it came.
    void namesShowPlainAndGoAsTheyCame_data() {
        QTest::addColumn<QString>("button");
        QTest::newRow("logon") << QStringLiteral("logon");
        QTest::newRow("delete") << QStringLiteral("delete");
    }
    void namesShowPlainAndGoAsTheyCame() {
        QFETCH(QString, button);
        FakeMessageBox messages;
        // Delete asks before it emits anything, so the row for that button needs a yes.
        messages.answer = true;
        RealmWindow window(messages);
        // The length 15 is needed because of the zero inside: without it fromUtf16() would stop
        // there and give only "Sor".
        const QString odd = QString::fromUtf16(u"Sor\u0000ca\a\x1b[2J\u202Eexe", 15);
        window.setCharacters({odd, QStringLiteral("Hard\r\nbarb")});
        // The zero, the bell, the escape and the right-to-left override each become one U+FFFD,
        // while the harmless rest of the escape sequence, "[2J", stays as text. In the second name
        // \r\n together becomes a single U+21B5, which keeps the name on one line.
        const QString shown = QStringLiteral("Sor\uFFFDca\uFFFD\uFFFD[2J\uFFFDexe");
        QCOMPARE(texts(list(window, "characters")), (QStringList{shown, QStringLiteral("Hard\u21B5barb")}));
        QSignalSpy logons(&window, &RealmWindow::logOnRequested);
        QSignalSpy deletes(&window, &RealmWindow::deleteRequested);
        select(list(window, "characters"), shown);
        click(window, qPrintable(button));
        QSignalSpy& asked = button == QLatin1String("logon") ? logons : deletes;
        QCOMPARE(asked.size(), 1);
        // The row was picked by its shown text, yet the signal carries the 15 original characters.
        // The window therefore has to keep the original beside the text; a name rebuilt from the
        // marks would not be one the server knows.
        QCOMPARE(asked.first().first().toString(), odd);
    }

    void deleteAsksFirst_data() {
        QTest::addColumn<bool>("answer");
        QTest::addColumn<bool>("selected");
        QTest::addColumn<QStringList>("left");
        QTest::addColumn<QStringList>("deleted");
        QTest::newRow("cancel") << false << true << QStringList{"Sorca", "Hardbarb"} << QStringList();
        QTest::newRow("ok") << true << true << QStringList{"Hardbarb"} << QStringList{"Sorca"};
        // The question comes even without a selection, but a yes then removes nothing and sends
        // nothing.
        QTest::newRow("ok, nothing selected")
            << true << false << QStringList{"Sorca", "Hardbarb"} << QStringList();
    }
    void deleteAsksFirst() {
        QFETCH(bool, answer);
        QFETCH(bool, selected);
        QFETCH(QStringList, left);
        QFETCH(QStringList, deleted);
        FakeMessageBox messages;
        messages.answer = answer;
        RealmWindow window(messages);
        window.setCharacters({"Sorca", "Hardbarb"});
        if (selected)
            select(list(window, "characters"), QStringLiteral("Sorca"));
        QSignalSpy deletes(&window, &RealmWindow::deleteRequested);
        click(window, "delete");
        // The same single question is expected in all three rows, as title and text joined by a
        // bar.
        QCOMPARE(messages.confirmed,
                 QStringList(QStringLiteral(
                     "Delete from MCP server!|Are you sure you want to delete this character?")));
        // No server takes part here, so the row goes as soon as the answer is yes, without waiting
        // for a reply.
        QCOMPARE(texts(list(window, "characters")), left);
        QStringList asked;
        for (const QList<QVariant>& call : deletes)
            asked.append(call.first().toString());
        QCOMPARE(asked, deleted);
    }

    // The payload of 0x02 is the class as four bytes, the flags as two and the name. The class is
    // its row in the list, counted from 0, so Paladin is 3, Druid 5 and Assassin 6. Expansion adds
    // 0x20 and Hardcore 0x04, which makes 0x24 for both.
    void createSendsWhatTheControlsHold_data() {
        QTest::addColumn<bool>("expansion");
        QTest::addColumn<bool>("hardcore");
        QTest::addColumn<QString>("characterClass");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("frame");
        QTest::newRow("expansion, Paladin")
            << true << false << "Paladin"
            << "Pally"
            << ScriptedServer::realmFrame(0x02, ScriptedServer::dword(3) + word(0x20) + text("Pally"));
        QTest::newRow("expansion hardcore, Assassin")
            << true << true << "Assassin"
            << "Sin" << ScriptedServer::realmFrame(0x02, ScriptedServer::dword(6) + word(0x24) + text("Sin"));
        QTest::newRow("classic hardcore, Druid")
            << false << true << "Druid"
            << "D" << ScriptedServer::realmFrame(0x02, ScriptedServer::dword(5) + word(0x04) + text("D"));
        // Without a selected class 0 is sent, the same number as for Amazon, and an empty name
        // still goes out as its closing zero.
        QTest::newRow("no class, empty name")
            << false << false << QString() << QString()
            << ScriptedServer::realmFrame(0x02, ScriptedServer::dword(0) + word(0) + text(""));
    }
    void createSendsWhatTheControlsHold() {
        QFETCH(bool, expansion);
        QFETCH(bool, hardcore);
        QFETCH(QString, characterClass);
        QFETCH(QString, name);
        QFETCH(QByteArray, frame);
        Program<FakeSocket> program;
        RealmWindow& window = program.window;
        window.setCharacters({"Sorca"});
        find<QCheckBox>(window, "expansion")->setChecked(expansion);
        find<QCheckBox>(window, "hardcore")->setChecked(hardcore);
        // An empty class name stands for leaving the list without a selection.
        if (!characterClass.isEmpty())
            select(list(window, "classes"), characterClass);
        QTest::keyClicks(find<QLineEdit>(window, "newCharacterName"), name);
        click(window, "create");
        // The whole list is compared, so the click must send this one frame and nothing else.
        QCOMPARE(program.realmSocket.sent, QList<QByteArray>{frame});
        QCOMPARE(find<QLineEdit>(window, "newCharacterName")->text(), name);
        // Creating does not add the name to the list itself; a new list from the server does that,
        // as realmRoadEndToEnd() shows.
        QCOMPARE(texts(list(window, "characters")), QStringList{"Sorca"});
    }

    void listArrivingWhileClosedWaitsHidden() {
        FakeMessageBox messages;
        RealmWindow window(messages);
        window.setCharacters({"Sorca", "<b>Hardbarb</b>"});
        // setCharacters() fills the list but must not bring the window up.
        QVERIFY(!window.isVisible());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(texts(list(window, "characters")), (QStringList{"Sorca", "<b>Hardbarb</b>"}));

        // Closed by its close box, it is a new window again.
        find<QLineEdit>(window, "newCharacterName")->setText(QStringLiteral("x"));
        find<QCheckBox>(window, "hardcore")->setChecked(true);
        window.close();
        QVERIFY(texts(list(window, "characters")).isEmpty());
        QVERIFY(find<QLineEdit>(window, "newCharacterName")->text().isEmpty());
        QVERIFY(!find<QCheckBox>(window, "hardcore")->isChecked());
        // Closing clears what was entered or received, but the four realms belong to the window
        // and stay.
        QCOMPARE(texts(list(window, "realms")).size(), 4);
    }

    // The whole realm road over real sockets: logon, the realm list and the window, Connect, the realm
    // logon, the realm connection, its start-up and character list, create, logon with the message of the
    // day, delete and disconnect.
    void realmRoadEndToEnd() {
        // The realm server on an address of its own: the client goes where the reply sends it.
        ScriptedServer chatServer;
        ScriptedServer realmServer(QHostAddress(QStringLiteral("127.0.0.71")));
        QVERIFY2(chatServer.isListening(), qPrintable(chatServer.failure()));
        QVERIFY2(realmServer.isListening(), qPrintable(realmServer.failure()));
        Program<TcpSocket> program;
        program.client.settings.server = chatServer.serverText();
        RealmWindow& window = program.window;

        // The realm list reply of a real server.
        QByteArray realmList;
        // Byte 1 of a message is its id and the first four bytes are the header. Only the payload
        // is kept, since sendChatMessage() is given id and payload apart. If the recording has
        // several 0x34 messages, the last one counts.
        for (const QByteArray& message :
             RecordedStreams::chatMessages(RecordedStreams::read(QStringLiteral("realm-alice-chat.bin"))))
            if (quint8(message.at(1)) == 0x34)
                realmList = message.mid(4);
        // The call() step makes the client ask for the realm list once the logon has been played.
        // The script then waits at 0x3E until the test clicks Connect; that message carries client
        // token 1, the hash and the realm's name.
        chatServer.playLogon(serverToken, "alice", "Test")
            .call([&program] { program.client.realmLogon().requestRealmList(); })
            .expectChatMessage(0x34, ScriptedServer::dword(0) + ScriptedServer::dword(0) + text(""))
            .sendChatMessage(0x34, realmList)
            .expectChatMessage(0x3E, ScriptedServer::dword(1) + RealmHash + text("USEast"))
            .sendChatMessage(0x3E, acceptedReply(realmServer));
        // The steps follow the clicks below: connect, create, log on, delete. The client asks for
        // the list (0x17) by itself after the start-up and again after the creation, but not after
        // the deletion, where the window has already dropped the row. The message of the day
        // (0x12) is asked for right after the character logon (0x07).
        realmServer.expect(QByteArray(1, '\x01'))
            .expectRealmMessage(0x01, CookieBlock + TicketBlock + text("alice"))
            .sendRealmMessage(0x01, ScriptedServer::dword(0))
            .expectRealmMessage(0x17, ScriptedServer::dword(8))
            .sendRealmMessage(0x17, characterList({"Sorca"}))
            .expectRealmMessage(0x02, ScriptedServer::dword(5) + word(0x20) + text("Newbie"))
            .sendRealmMessage(0x02, ScriptedServer::dword(0))
            .expectRealmMessage(0x17, ScriptedServer::dword(8))
            .sendRealmMessage(0x17, characterList({"Sorca", "Newbie"}))
            .expectRealmMessage(0x07, text("Sorca"))
            .sendRealmMessage(0x07, ScriptedServer::dword(0))
            .expectRealmMessage(0x12, QByteArray())
            .sendRealmMessage(0x12, QByteArray(1, '\0') + text("Welcome to the realm"))
            .expectRealmMessage(0x0A, word(0) + text("Sorca"))
            .sendRealmMessage(0x0A, ScriptedServer::dword(0) + word(0));

        program.client.logon().connectToServer(program.client.settings.server);
        // The shell counts how often the client wants the realm window shown. It does not show
        // this one, so the test does that itself below.
        QTRY_COMPARE(program.shell.realmWindowShown, 1);
        QVERIFY2(chatServer.failure().isEmpty(), qPrintable(chatServer.failure()));
        // Makes sure the recording really held a realm list, so that the realm selected next is
        // one a server offered.
        QVERIFY(realmList.contains("USEast"));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        select(list(window, "realms"), QStringLiteral("USEast"));
        click(window, "connect");
        // One click leads through the chat server's reply, the new connection, the start-up and
        // the list, so the test waits for the end of that chain.
        QTRY_COMPARE(texts(list(window, "characters")), QStringList{"Sorca"});
        QVERIFY2(realmServer.failure().isEmpty(), qPrintable(realmServer.failure()));
        // While the realm is connected its address stands in brackets after the chat server's. It
        // can only have come from the 0x3E reply, as no setting holds it.
        QCOMPARE(program.shell.caption(),
                 QStringLiteral("Kestrel - [%1(127.0.0.71) as alice] - version 2.0 (build 239)")
                     .arg(chatServer.serverText()));

        QTest::keyClicks(find<QLineEdit>(window, "newCharacterName"), QStringLiteral("Newbie"));
        find<QCheckBox>(window, "expansion")->setChecked(true);
        // Druid is row 5 and Expansion is 0x20, the values the script expects in the 0x02 message.
        select(list(window, "classes"), QStringLiteral("Druid"));
        click(window, "create");
        QTRY_VERIFY(program.chat.lines().contains(QStringLiteral("Character created on MCP server.")));
        // The list asked for after the creation shows the new character.
        QTRY_COMPARE(texts(list(window, "characters")), (QStringList{"Sorca", "Newbie"}));

        select(list(window, "characters"), QStringLiteral("Sorca"));
        click(window, "logon");
        // The text comes from the 0x12 reply, so seeing it means that the character logon before
        // it was accepted.
        QTRY_VERIFY(program.chat.lines().contains(QStringLiteral("Welcome to the realm")));
        QCOMPARE(program.chat.runs.last().colour, Colour::Yellow);
        QCOMPARE(program.chat.runs.at(program.chat.runs.size() - 3).colour, Colour::Green);

        // Without a yes to the question nothing would be sent, and the script would wait at its
        // last step.
        program.messageBox.answer = true;
        select(list(window, "characters"), QStringLiteral("Sorca"));
        click(window, "delete");
        // Compared without waiting, because the row goes with the click. The line in the chat
        // comes only with the server's reply, so that is waited for.
        QCOMPARE(texts(list(window, "characters")), QStringList{"Newbie"});
        QTRY_VERIFY(program.chat.lines().contains(QStringLiteral("Character deleted from MCP server.")));
        // The script's last step is the reply to the deletion, so a finished script means that
        // every expected message came, in order and with the right bytes.
        QTRY_VERIFY2(realmServer.isDone(), qPrintable(realmServer.failure()));

        click(window, "disconnect");
        // Disconnecting takes effect within the click, so there is nothing to wait for.
        QVERIFY(!program.realmSocket.isConnected());
        // Without the realm the caption is the chat connection's again.
        QCOMPARE(program.shell.caption(),
                 Logon::connectedCaption(chatServer.serverText(), QStringLiteral("alice")));
        QVERIFY2(chatServer.isDone(), qPrintable(chatServer.failure()));
        // The full chat from first to last line, so an extra, missing or misplaced notice fails
        // the test too.
        QCOMPARE(program.chat.lines(),
                 (QStringList{
                     QStringLiteral("Connecting to Battle.net server %1...").arg(chatServer.serverText()),
                     QStringLiteral("Connected to Battle.net!"),
                     QStringLiteral("Length of password hash is 28"),
                     QStringLiteral("Battle.net login accepted."),
                     QStringLiteral("Attempting to connect to MCP server 127.0.0.71"),
                     QStringLiteral("Connected to MCP server."),
                     QStringLiteral("Character created on MCP server."),
                     QStringLiteral("Logged on to realm character."),
                     QStringLiteral("Welcome to the realm"),
                     QStringLiteral("Character deleted from MCP server."),
                     QStringLiteral("Disconnected from MCP server."),
                 }));
        QCOMPARE(program.chat.runs.last().colour, Colour::Red);
    }

    // With AutoChar the realm and character logons run by themselves before the chat is entered; the list
    // fills the window without showing it.
    void automaticRealmAndCharacterLogon() {
        ScriptedServer chatServer;
        ScriptedServer realmServer;
        QVERIFY2(chatServer.isListening() && realmServer.isListening(), qPrintable(chatServer.failure()));
        Program<TcpSocket> program;
        program.client.settings.server = chatServer.serverText();
        program.client.settings.autoChar = true;
        program.client.settings.autoRealm = true;
        // The realm comes from the settings, so the script below has no 0x34 step: no list is
        // asked for.
        program.client.settings.realm = QStringLiteral("Europe");
        // Spelt in lower case on purpose. The server lists "Sorca", and the script expects that
        // spelling in 0x07, so the name must be matched without regard to case and sent as the
        // server wrote it. It is the second entry, so taking the first would fail.
        program.client.settings.charName = QStringLiteral("sorca");

        // The character is logged on before the chat is entered, so that the channel sees it.
        chatServer.playAccountLogon(serverToken)
            .expectChatMessage(0x3E, ScriptedServer::dword(1) + RealmHash + text("Europe"))
            .sendChatMessage(0x3E, acceptedReply(realmServer))
            .expectEnterChat("alice", "Test");
        realmServer.expect(QByteArray(1, '\x01'))
            .expectRealmMessage(0x01, CookieBlock + TicketBlock + text("alice"))
            .sendRealmMessage(0x01, ScriptedServer::dword(0))
            .expectRealmMessage(0x17, ScriptedServer::dword(8))
            .sendRealmMessage(0x17, characterList({"Classica", "Sorca"}))
            .expectRealmMessage(0x07, text("Sorca"))
            .sendRealmMessage(0x07, ScriptedServer::dword(0))
            .expectRealmMessage(0x12, QByteArray())
            .sendRealmMessage(0x12, QByteArray(1, '\0') + text("Hello"));

        program.client.logon().connectToServer(program.client.settings.server);
        // Waits for success or failure, so a wrong message ends the wait at once with its reason
        // instead of running into the timeout. The next line then tells which it was.
        QTRY_VERIFY2(realmServer.isDone() || !realmServer.failure().isEmpty(),
                     qPrintable(realmServer.failure()));
        QVERIFY2(realmServer.failure().isEmpty(), qPrintable(realmServer.failure()));
        QVERIFY2(chatServer.isDone(), qPrintable(chatServer.failure()));
        // A finished script means only that the last reply was sent; the client may not have read
        // it yet, hence another wait.
        QTRY_VERIFY(program.chat.lines().contains(QStringLiteral("Hello")));
        QCOMPARE(program.shell.realmWindowShown, 0);
        QVERIFY(!program.window.isVisible());
        // The list has both names although the window never showed, so opening it later would find
        // them there.
        QCOMPARE(texts(list(program.window, "characters")), (QStringList{"Classica", "Sorca"}));
    }
};

QTEST_MAIN(TestRealmWindow)
#include "tst_RealmWindow.moc"
