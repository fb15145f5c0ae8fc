/*
 * Drives a session core built on fakes and checks what another bus connection can see and do
 * through KestrelBus. Session holds the core, the chat lines and the bus object. Input enters as
 * server frames through the fake chat socket, or as method calls from the test's second
 * connection. Results come back as method replies, as signals gathered by a Listener, or as bytes
 * the fake socket has recorded. Both ends live in one process and one thread, so the tests wait by
 * running the event loop instead of blocking.
 */
#include "client/ChatLines.h"
#include "client/Client.h"
#include "client/KestrelBus.h"
#include "commands/HostLookup.h"
#include "commands/MediaPlayer.h"
#include "support/FakeClock.h"
#include "support/FakeMessageBox.h"
#include "support/FakeSocket.h"
#include "support/RecordingChatSink.h"
#include "support/RecordingDisplay.h"
#include "support/RecordingNotifier.h"
#include "support/ScriptedServer.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCall>
#include <QDBusPendingReply>
#include <QXmlStreamReader>
#include <QtTest>

#include <memory>

namespace {

// The fields go out in a fixed order: id, flags, 16 zero bytes, then user and text, each ended by
// a zero byte. For user "bob" and text "hi" the tail is bob, 0, hi, 0. The terminators are written
// as QByteArray(1, '\0') because a plain "\0" literal would be read as an empty string and add
// nothing. An empty user or text still leaves its terminator.
QByteArray chatEvent(quint32 id, quint32 flags, const QByteArray& user, const QByteArray& text) {
    return ScriptedServer::chatFrame(0x0F, ScriptedServer::dword(id) + ScriptedServer::dword(flags) +
                                               QByteArray(16, '\0') + user + QByteArray(1, '\0') + text +
                                               QByteArray(1, '\0'));
}

const QByteArray KeepAliveFrame = QByteArray::fromHex("FF000400");
const QString Interface = QStringLiteral("org.kestrel.Kestrel1");

// A session core whose chat lines go through ChatLines, as the program's do, on a bus connection.
struct Session {
    // Members are built in the order declared and destroyed in reverse. The client and the bus
    // object are handed the members above them, so those must stay above.
    RecordingChatSink view;
    ChatLines lines{&view};
    FakeClock clock;
    FakeMessageBox messageBox;
    FakeSocket chatSocket;
    FakeSocket realmSocket;
    RecordingDisplay profileWindow;
    RecordingNotifier notifier;
    // No connection of this name is opened here, so the player gets a disconnected bus and cannot
    // reach real players on the desktop.
    MediaPlayer mediaPlayer{QDBusConnection(QStringLiteral("no bus"))};
    HostLookup hostLookup{lines};
    // Removed with its contents when the session ends. It stands before the client so that the
    // folder outlives it.
    QTemporaryDir folder;
    Client client{{lines, clock, messageBox, chatSocket, realmSocket, profileWindow, notifier, mediaPlayer,
                   hostLookup, folder.filePath(QStringLiteral("logs"))},
                  folder.path()};
    // Last, so that it is destroyed first, while the client and the lines it was given still
    // exist.
    KestrelBus bus;

    // The default is the process's shared session bus connection. Tests that need several sessions
    // at once pass a connection of their own for each further one.
    explicit Session(const QDBusConnection& connection = QDBusConnection::sessionBus())
        : bus(client, lines, connection) {
        client.settings.username = QStringLiteral("alice");
        client.shared.joinLeaveNotices = true;
    }
    // The events and the closing keep-alive frame arrive as one block of bytes, so several events
    // joined by the caller reach the client in a single read.
    void receive(const QByteArray& frames) { chatSocket.arrive(frames + KeepAliveFrame); }
};

// What a script on the bus hears.
class Listener : public QObject {
    Q_OBJECT
public:
    struct Line {
        QString stamp, text, kind;
    };
    QList<Line> lines;
    QStringList events;
    QList<QVariantMap> changes;

public slots:
    void onLineShown(const QString& stamp, const QString& text, const QString& kind) {
        lines.append({stamp, text, kind});
    }
    void onUserJoined(const QString& account) { events << QStringLiteral("joined ") + account; }
    void onUserLeft(const QString& account) { events << QStringLiteral("left ") + account; }
    // The signal belongs to the standard Properties interface and names the interface whose
    // properties changed, so changes of other interfaces are dropped here. The third argument, the
    // names of invalidated properties, is ignored.
    void onPropertiesChanged(const QString& interface, const QVariantMap& changed, const QStringList&) {
        if (interface == Interface)
            changes.append(changed);
    }
    void onWhispered(const QString& account, const QString& text) {
        events << QStringLiteral("whispered ") + account + QLatin1Char(' ') + text;
    }
};

// The service is a parameter because a numbered session is reached by its own name, while object
// path and interface are the same for them all.
QDBusMessage call(const QString& service, const QString& member, const QVariantList& arguments = {}) {
    QDBusMessage message = QDBusMessage::createMethodCall(service, KestrelBus::ObjectPath, Interface, member);
    message.setArguments(arguments);
    return message;
}

// Goes to the base name, so it asks the session that holds the unnumbered name. The reply carries
// the value wrapped in a D-Bus variant.
QDBusMessage propertyGet(const QString& name) {
    QDBusMessage message = QDBusMessage::createMethodCall(KestrelBus::BaseName, KestrelBus::ObjectPath,
                                                          QStringLiteral("org.freedesktop.DBus.Properties"),
                                                          QStringLiteral("Get"));
    message.setArguments({Interface, name});
    return message;
}

// The methods, signals and properties of the interface in an introspection text, each with its
// arguments' types and directions.
QStringList membersOf(const QString& xml) {
    // An entry reads like "method Send s:in", or "property Account s read" for a property.
    // Argument names and annotations are left out, so they may differ without failing the
    // comparison.
    QStringList members;
    QXmlStreamReader reader(xml);
    // True only within our own interface. A live object also lists standard interfaces, whose
    // members must not be counted.
    bool inside = false;
    // The tag of the member being read. Its end tag completes the entry, while the end tag of a
    // nested arg does not match and is passed over.
    QString member;
    QString current;
    while (!reader.atEnd()) {
        reader.readNext();
        const QString tag = reader.name().toString();
        const QXmlStreamAttributes attributes = reader.attributes();
        if (reader.isStartElement()) {
            if (tag == QLatin1String("interface"))
                inside = attributes.value(QLatin1String("name")) == Interface;
            if (!inside)
                continue;
            if (tag == QLatin1String("method") || tag == QLatin1String("signal") ||
                tag == QLatin1String("property")) {
                member = tag;
                current = tag + QLatin1Char(' ') + attributes.value(QLatin1String("name")).toString();
                if (tag == QLatin1String("property"))
                    current += QLatin1Char(' ') + attributes.value(QLatin1String("type")).toString() +
                               QLatin1Char(' ') + attributes.value(QLatin1String("access")).toString();
            } else if (tag == QLatin1String("arg")) {
                // The direction may be left out of the XML: it then means "in" for a method and
                // "out" for a signal. Filling it in makes both spellings compare equal.
                QString direction = attributes.value(QLatin1String("direction")).toString();
                if (direction.isEmpty())
                    direction =
                        member == QLatin1String("signal") ? QStringLiteral("out") : QStringLiteral("in");
                current += QLatin1Char(' ') + attributes.value(QLatin1String("type")).toString() +
                           QLatin1Char(':') + direction;
            }
        } else if (reader.isEndElement() && inside) {
            if (tag == QLatin1String("interface"))
                inside = false;
            else if (tag == member) {
                members << current;
                member.clear();
            }
        }
    }
    // A parse error replaces the partial list, so the failed comparison shows the reason instead
    // of missing members.
    if (reader.hasError())
        return {QStringLiteral("unreadable: ") + reader.errorString()};
    // Sorted, so the order of declaration does not matter.
    members.sort();
    return members;
}

} // namespace

// The session core on a private bus, as scripts see it: Send as typed, the chat view's lines and the
// channel's comings and goings as signals, the user list and where the session stands.
class TestKestrelBus : public QObject {
    Q_OBJECT

    // A second connection to the same bus: a script in another process, as far as the bus can tell.
    QDBusConnection m_script =
        QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("script"));

    void listen(Listener& listener) {
        const QString service = KestrelBus::BaseName;
        const QString path = KestrelBus::ObjectPath;
        QVERIFY(m_script.connect(service, path, Interface, QStringLiteral("LineShown"), &listener,
                                 SLOT(onLineShown(QString, QString, QString))));
        QVERIFY(m_script.connect(service, path, Interface, QStringLiteral("UserJoined"), &listener,
                                 SLOT(onUserJoined(QString))));
        QVERIFY(m_script.connect(service, path, Interface, QStringLiteral("UserLeft"), &listener,
                                 SLOT(onUserLeft(QString))));
        QVERIFY(m_script.connect(service, path, Interface, QStringLiteral("Whispered"), &listener,
                                 SLOT(onWhispered(QString, QString))));
        // Subscribed on the Properties interface, not on Kestrel's own, since that is where the
        // signal is sent from.
        QVERIFY(m_script.connect(service, path, QStringLiteral("org.freedesktop.DBus.Properties"),
                                 QStringLiteral("PropertiesChanged"), &listener,
                                 SLOT(onPropertiesChanged(QString, QVariantMap, QStringList))));
    }

    QDBusMessage reply(const QDBusMessage& message) {
        // The object that answers lives in this same thread. A blocking call would stop the event
        // loop that has to serve it, so the call is asynchronous and qWaitFor keeps the loop
        // running.
        QDBusPendingCall pending = m_script.asyncCall(message);
        // A call that never ends shows as an error reply, which each caller checks.
        if (!QTest::qWaitFor([&pending] { return pending.isFinished(); }, 10000))
            return QDBusMessage::createError(QStringLiteral("test.Timeout"), QString());
        return pending.reply();
    }

private slots:
    void initTestCase() {
        QVERIFY(m_script.isConnected());
        // QtDBus can only carry custom types it has been told of. The element type comes before
        // the list, whose signature is built from it.
        qDBusRegisterMetaType<BusUser>();
        qDBusRegisterMetaType<QList<BusUser>>();
    }

    void takesTheFirstName() {
        // Gets the base name only if no earlier session still holds it, so sessions must give
        // their name back when they end.
        Session session;
        QCOMPARE(session.bus.serviceName(), KestrelBus::BaseName);
    }

    void sendsALineAsTyped_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QByteArray>("sent");
        QTest::newRow("chat") << QStringLiteral("hello all") << QByteArray("hello all");
        // A typed command is translated on its way out, so the expected bytes differ from the line
        // given.
        QTest::newRow("whisper command") << QStringLiteral("/m bob psst") << QByteArray("/w *bob psst");
    }

    void sendsALineAsTyped() {
        QFETCH(QString, line);
        QFETCH(QByteArray, sent);
        Session session;
        const QDBusMessage answer = reply(call(KestrelBus::BaseName, QStringLiteral("Send"), {line}));
        QCOMPARE(answer.type(), QDBusMessage::ReplyMessage);
        // Polled, because the reply alone does not show that the bytes have gone out. The search
        // allows for other frames sent before.
        QTRY_VERIFY_WITH_TIMEOUT(session.chatSocket.sentBytes().contains(
                                     ScriptedServer::chatFrame(0x0E, sent + QByteArray(1, '\0'))),
                                 10000);
    }

    void tellsEveryLineWithItsKind_data() {
        QTest::addColumn<QByteArray>("frames");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("events");
        // An event's row holds the frame, the line it should show, that line's kind, and the
        // signals expected besides LineShown.
        QTest::newRow("talk") << chatEvent(0x05, 0, "bob", "hi") << QStringLiteral("<bob> hi")
                              << QStringLiteral("talk") << QStringList();
        QTest::newRow("whisper") << chatEvent(0x04, 0, "bob", "psst") << QStringLiteral("<from bob> psst")
                                 << QStringLiteral("whisper")
                                 << QStringList{QStringLiteral("whispered bob psst")};
        QTest::newRow("join") << chatEvent(0x02, 0, "bob", "RATS 0 0 0 0 0 0 0 0 RATS")
                              << QStringLiteral("bob joined the channel using Starcraft (0 wins).")
                              << QStringLiteral("join") << QStringList{QStringLiteral("joined bob")};
        QTest::newRow("info") << chatEvent(0x12, 0, "", "Welcome") << QStringLiteral("Welcome")
                              << QStringLiteral("info") << QStringList();
        QTest::newRow("error, no event's own")
            << chatEvent(0x13, 0, "", "No such user.") << QStringLiteral("No such user.")
            << QStringLiteral("notice") << QStringList();
    }

    void tellsEveryLineWithItsKind() {
        QFETCH(QByteArray, frames);
        QFETCH(QString, text);
        QFETCH(QString, kind);
        QFETCH(QStringList, events);
        Session session;
        Listener listener;
        listen(listener);
        // A round trip first, so that the listener's match rules are in place at the bus.
        QCOMPARE(reply(propertyGet(QStringLiteral("Account"))).type(), QDBusMessage::ReplyMessage);

        session.receive(frames);
        // The program's own line after it: it comes later, so the event's line has been told by then.
        session.lines.addChatText(QStringLiteral("the end") + LineEnd, 0);
        QTRY_VERIFY_WITH_TIMEOUT(
            !listener.lines.isEmpty() && listener.lines.constLast().text == QStringLiteral("the end"), 10000);
        // The event's line and the end marker, nothing else: an event told twice would make three.
        QCOMPARE(listener.lines.size(), 2);
        QCOMPARE(listener.lines.constFirst().text, text);
        QCOMPARE(listener.lines.constFirst().kind, kind);
        // Only the shape of the time is checked, not its value.
        QVERIFY(QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d$"))
                    .match(listener.lines.constFirst().stamp)
                    .hasMatch());
        QCOMPARE(listener.lines.constLast().kind, QStringLiteral("notice"));
        // Compared whole, so a row with an empty list also proves that no join, leave or whisper
        // was signalled.
        QCOMPARE(listener.events, events);
    }

    void listsTheUsersAfterJoinsAndLeaves() {
        Session session;
        // Bob joins and leaves again within the same block, so carol and dave remain, in the order
        // they joined.
        session.receive(chatEvent(0x07, 0, "alice", "Test") +
                        chatEvent(0x02, 0, "bob", "RATS 0 0 0 0 0 0 0 0 RATS") +
                        chatEvent(0x02, 0x02, "carol", "PX2D") + chatEvent(0x02, 0, "dave", "3RAW") +
                        chatEvent(0x03, 0, "bob", ""));
        const QDBusMessage answer = reply(call(KestrelBus::BaseName, QStringLiteral("Users")));
        QCOMPARE(answer.type(), QDBusMessage::ReplyMessage);
        QList<BusUser> users;
        // A list of structures arrives still packed in a QDBusArgument and has to be streamed out.
        answer.arguments().constFirst().value<QDBusArgument>() >> users;
        QCOMPARE(users.size(), 2);
        QCOMPARE(users.at(0).account, QStringLiteral("carol"));
        // The product code stands reversed in the event's text: PX2D is listed as D2XP, and 3RAW
        // as WAR3.
        QCOMPARE(users.at(0).product, QStringLiteral("D2XP"));
        QCOMPARE(users.at(0).flags, 0x02u);
        QCOMPARE(users.at(1).account, QStringLiteral("dave"));
        QCOMPARE(users.at(1).product, QStringLiteral("WAR3"));
        QCOMPARE(users.at(1).flags, 0u);

        // Get wraps its result, so the variant is taken out of the QDBusVariant first.
        const auto value = [this](const QString& name) {
            return reply(propertyGet(name)).arguments().value(0).value<QDBusVariant>().variant();
        };
        QCOMPARE(value(QStringLiteral("Channel")).toString(), QStringLiteral("Test"));
        QCOMPARE(value(QStringLiteral("Account")).toString(), QStringLiteral("alice"));
        QCOMPARE(value(QStringLiteral("Connected")).toBool(), true);
        // Closing the socket must also empty the channel, though no leave event arrives.
        session.chatSocket.setState(FakeSocket::State::Closed);
        QCOMPARE(value(QStringLiteral("Connected")).toBool(), false);
        QCOMPARE(value(QStringLiteral("Channel")).toString(), QString());
    }

    void tellsWhereTheSessionStands() {
        Session session;
        Listener listener;
        listen(listener);
        QCOMPARE(reply(propertyGet(QStringLiteral("Account"))).type(), QDBusMessage::ReplyMessage);
        session.chatSocket.setState(FakeSocket::State::Closed);
        // This line falls between closing and reconnecting, and the closing is expected as a
        // change of its own, the first in the list.
        session.lines.addChatText(QStringLiteral("down") + LineEnd, 0);
        // Connecting and entering the channel are expected together, as one change with both
        // properties.
        session.chatSocket.setState(FakeSocket::State::Connected);
        session.receive(chatEvent(0x07, 0, "alice", "Test"));
        session.chatSocket.emitClosedByPeer();
        QTRY_COMPARE_WITH_TIMEOUT(listener.changes.size(), 3, 10000);
        // Channel is absent here because it was empty before the closing too. In the last change
        // it is present, going from "Test" to empty.
        QCOMPARE(listener.changes.at(0), (QVariantMap{{QStringLiteral("Connected"), false}}));
        QCOMPARE(listener.changes.at(1), (QVariantMap{{QStringLiteral("Connected"), true},
                                                      {QStringLiteral("Channel"), QStringLiteral("Test")}}));
        QCOMPARE(listener.changes.at(2),
                 (QVariantMap{{QStringLiteral("Connected"), false}, {QStringLiteral("Channel"), QString()}}));
    }

    void aSecondKestrelTakesANumberedName() {
        Session first;
        // A bus name is owned by a connection, so a further session needs a separate connection to
        // compete for the name.
        QDBusConnection secondBus =
            QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("second"));
        QDBusConnection thirdBus =
            QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("third"));
        {
            // The order of construction decides the numbers. Both sessions end with this block and
            // so release their names.
            Session second(secondBus);
            Session third(thirdBus);
            QCOMPARE(first.bus.serviceName(), KestrelBus::BaseName);
            QCOMPARE(second.bus.serviceName(), KestrelBus::BaseName + QStringLiteral(".Instance2"));
            QCOMPARE(third.bus.serviceName(), KestrelBus::BaseName + QStringLiteral(".Instance3"));

            // Each name reaches its own session.
            QCOMPARE(
                reply(call(second.bus.serviceName(), QStringLiteral("Send"), {QStringLiteral("two")})).type(),
                QDBusMessage::ReplyMessage);
            QTRY_VERIFY_WITH_TIMEOUT(second.chatSocket.sentBytes().contains("two"), 10000);
            // Checked after the line has reached the second session, so a misdirected call would
            // have had time to show.
            QVERIFY(!first.chatSocket.sentBytes().contains("two"));
        }
        // A name given back is free for the next one.
        Session again(secondBus);
        // The first session still holds the base name, so the lowest free number is 2 again.
        QCOMPARE(again.bus.serviceName(), KestrelBus::BaseName + QStringLiteral(".Instance2"));
        // Only drops the connection's name from Qt's register: the connection itself stays open
        // while secondBus and the session still refer to it.
        QDBusConnection::disconnectFromBus(QStringLiteral("second"));
        QDBusConnection::disconnectFromBus(QStringLiteral("third"));
    }

    // The interface file in the repository says what the running object offers, no more and no less.
    void matchesTheInterfaceFile() {
        Session session;
        QFile file(QStringLiteral(KESTREL_DATA "/org.kestrel.Kestrel1.xml"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QDBusMessage answer = reply(QDBusMessage::createMethodCall(
            KestrelBus::BaseName, KestrelBus::ObjectPath,
            QStringLiteral("org.freedesktop.DBus.Introspectable"), QStringLiteral("Introspect")));
        QCOMPARE(answer.type(), QDBusMessage::ReplyMessage);
        const QStringList live = membersOf(answer.arguments().value(0).toString());
        // Two empty lists would compare equal, so a wrong interface name could otherwise pass
        // unnoticed.
        QVERIFY(!live.isEmpty());
        QCOMPARE(live, membersOf(QString::fromUtf8(file.readAll())));
    }
};

// Makes a QCoreApplication before the test object, so the event loop's owner exists when m_script
// connects, and no display is needed. The moc include below it is required because classes with
// Q_OBJECT are defined in this source file.
QTEST_GUILESS_MAIN(TestKestrelBus)
#include "tst_KestrelBus.moc"
