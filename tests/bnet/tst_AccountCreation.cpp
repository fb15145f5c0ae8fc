/*
 * Drives the creation of a chat account on a fake socket: the request that is sent, the reply to
 * it, and the refused logon that leads to it. onLogonRefused either closes the connection or sends
 * the request with the name and password from the settings. onCreateAccountReply then prints the
 * outcome and either calls the logon callback or closes the connection. The tests read the effects
 * from the socket's sent messages and close count, the recorded chat and a counter of logons.
 * Streams recorded from a server confirm the same path at the end.
 */
#include "bnet/AccountCreation.h"

#include "base/Colours.h"
#include "base/Settings.h"
#include "support/FakeSocket.h"
#include "support/RecordedStreams.h"
#include "support/RecordingChatSink.h"

#include <QtTest>

namespace {

// The single hash of "password" (and of "Password", lower-cased first) and of the empty password.
const QByteArray passwordHash = QByteArray::fromHex("ec1e6214356b49f08a35acc464bdd12a9a894880");
const QByteArray EmptyPasswordHash = QByteArray::fromHex("01bb58e5c0040473fd1b98cc67cb6c6201de6f20");

// Builds a message as it stands on the wire: 0xFF, the id, then a 16-bit length with the low byte
// first. The length counts the four header bytes, so a payload of 24 bytes gives 28, written 1C
// 00. Payloads must stay at or below 65531 bytes for the length to fit.
QByteArray frame(quint8 id, const QByteArray& payload) {
    QByteArray message("\xFF", 1);
    message.append(char(id));
    const int length = int(payload.size()) + 4;
    message.append(char(length & 0xFF));
    message.append(char(length >> 8));
    return message + payload;
}

// Writes the value as four bytes, lowest first: 0x0104 becomes 04 01 00 00. The byte that decides
// the outcome therefore comes first in the payload.
QByteArray status(quint32 value) {
    QByteArray bytes;
    for (int shift = 0; shift < 32; shift += 8)
        bytes.append(char((value >> shift) & 0xFF));
    return bytes;
}

// The first message of that id in a recorded stream.
QByteArray recorded(const QString& file, quint8 id, int skip = 0) {
    // skip is only counted down on a message whose id matches, because && stops before it
    // otherwise. With skip 1 the second message of that id is returned; if there are too few, the
    // result is empty, which callers check before they read a byte by index.
    for (const QByteArray& message : RecordedStreams::chatMessages(RecordedStreams::read(file)))
        if (quint8(message.at(1)) == id && skip-- == 0)
            return message;
    return QByteArray();
}

// What was printed, time stamps left out.
QList<RecordingChatSink::Run> printed(const RecordingChatSink& chat) {
    // The stamp is a run of its own, "[ts] ", so dropping the runs with exactly that text leaves
    // the printed text and its colour to compare.
    QList<RecordingChatSink::Run> runs;
    for (const RecordingChatSink::Run& run : chat.runs)
        if (run.text != QLatin1String("[ts] "))
            runs.append(run);
    return runs;
}

} // namespace

class TestAccountCreation : public QObject {
    Q_OBJECT

    struct Session {
        // The order of the members matters: creation is handed the socket, chat and settings, so
        // they must be built before it and outlive it. The callback holds this, so a Session must
        // stay where it was made and not be copied or moved. The empty last argument leaves the
        // hashing to AccountCreation, and the payload rows compare its result.
        FakeSocket socket;
        RecordingChatSink chat;
        Settings settings;
        int logons = 0;
        AccountCreation creation{{socket, chat, settings, [this] { ++logons; }, {}}};

        Session() {
            // The settings are filled after creation has been built, and the refused logon tests
            // still expect "abc" in the request. AccountCreation thus has to read them when it
            // needs them, not keep a copy from its construction.
            settings.username = QStringLiteral("abc");
            settings.password = QStringLiteral("Password");
        }
    };

private slots:
    void theRequestCarriesTheHashThenTheName_data() {
        QTest::addColumn<QString>("account");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QByteArray>("payload");
        // The length 4 is spelled out to keep the zero that ends the name; a QByteArray made from
        // the plain literal would stop before it.
        QTest::newRow("abc") << QStringLiteral("abc") << QStringLiteral("Password")
                             << passwordHash + QByteArray("abc\0", 4);
        QTest::newRow("empty password")
            << QStringLiteral("abc") << QString() << EmptyPasswordHash + QByteArray("abc\0", 4);
        // The five letters take seven bytes in UTF-8, as each accented one needs two, and the
        // closing zero makes eight.
        QTest::newRow("name as UTF-8") << QStringLiteral("\u00e9l\u00e8ve") << QStringLiteral("password")
                                       << passwordHash + QByteArray("\xC3\xA9l\xC3\xA8ve\0", 8);
    }
    void theRequestCarriesTheHashThenTheName() {
        QFETCH(QString, account);
        QFETCH(QString, password);
        QFETCH(QByteArray, payload);
        Session session;
        session.creation.createAccount(account, password);
        QCOMPARE(session.socket.sent, QList<QByteArray>{frame(0x3D, payload)});
        QVERIFY(session.chat.runs.isEmpty());
    }

    void theRequestForAbcIs24Bytes() {
        Session session;
        session.creation.createAccount(QStringLiteral("abc"), QStringLiteral("x"));
        QCOMPARE(session.socket.sent.size(), 1);
        const QByteArray message = session.socket.sent.first();
        // The header takes 4 bytes and the payload 24: a hash of 20, then "abc" with its zero. The
        // whole is 28, or 0x1C in the length field, and the name starts at offset 4 + 20 = 24.
        QCOMPARE(message.size(), 4 + 24);
        QCOMPARE(message.left(4), QByteArray::fromHex("FF3D1C00"));
        QCOMPARE(message.mid(24).toHex(' '), QByteArray("61 62 63 00"));
    }

    void aHashThatFailsClosesTheConnection() {
        FakeSocket socket;
        RecordingChatSink chat;
        Settings settings;
        QByteArray hashedPassword;
        // This hash function returns 0, which means failure, and leaves its output untouched. It
        // notes the password it was given, to show that the text reaches it as bytes.
        AccountCreation creation({socket, chat, settings, {}, [&](QByteArray&, const QByteArray& password) {
                                      hashedPassword = password;
                                      return 0;
                                  }});
        creation.createAccount(QStringLiteral("abc"), QStringLiteral("pw"));
        QCOMPARE(hashedPassword, QByteArray("pw"));
        // A failed hash must not lead to a request with a missing or half-made hash, so nothing is
        // sent and the connection ends.
        QVERIFY(socket.sent.isEmpty());
        QCOMPARE(socket.closeCount, 1);
        QCOMPARE(printed(chat).last(),
                 (RecordingChatSink::Run{QStringLiteral("Account create failed: result = false!\r\n"),
                                         Colour::Red}));
    }

    void aNameTooLongToFrameIsRefused() {
        Session session;
        // With hash, closing zero and header this name would make a message of 40025 bytes. That
        // is below the 65535 a 16-bit length can hold, so the refusal must set in earlier than at
        // the limit of the field.
        session.creation.createAccount(QString(40000, QLatin1Char('a')), QStringLiteral("pw"));
        QVERIFY(session.socket.sent.isEmpty());
        QCOMPARE(session.chat.lines(), QStringList{QStringLiteral("The account name is too long to send.")});
    }

    void nothingGoesOutWhileDisconnected() {
        Session session;
        // On a closed socket the request is dropped silently: neither bytes nor an error line may
        // appear.
        session.socket.setState(FakeSocket::State::Closed);
        session.creation.createAccount(QStringLiteral("abc"), QStringLiteral("pw"));
        QVERIFY(session.socket.sent.isEmpty());
        QVERIFY(session.chat.runs.isEmpty());
    }

    void theReplyIsToldByItsStatus_data() {
        QTest::addColumn<quint32>("status");
        QTest::addColumn<QString>("text");
        QTest::addColumn<quint32>("colour");
        QTest::addColumn<bool>("loggedOn");
        QTest::newRow("0") << 0u << QStringLiteral("Account created!") << Colour::Green << true;
        QTest::newRow("1") << 1u << QStringLiteral("Account create failed: name too short!") << Colour::Red
                           << false;
        QTest::newRow("2") << 2u << QStringLiteral("Account create failed: invalid characters!")
                           << Colour::Red << false;
        QTest::newRow("3") << 3u << QStringLiteral("Account create failed: bad words, you bad boy!")
                           << Colour::Red << false;
        QTest::newRow("4") << 4u << QStringLiteral("Account create failed: account exists!") << Colour::Red
                           << false;
        QTest::newRow("5") << 5u << QStringLiteral("Account create failed: failed!") << Colour::Red << false;
        // Statuses without a text of their own fall back to the general failure, as 5 does.
        QTest::newRow("255") << 255u << QStringLiteral("Account create failed: failed!") << Colour::Red
                             << false;
        // Only the lowest byte counts: 0x100 has 0 there and is a success, although the value as a
        // whole is not zero.
        QTest::newRow("low byte 0 of 0x100")
            << 0x100u << QStringLiteral("Account created!") << Colour::Green << true;
        QTest::newRow("low byte 4 of 0x0104")
            << 0x0104u << QStringLiteral("Account create failed: account exists!") << Colour::Red << false;
    }
    void theReplyIsToldByItsStatus() {
        QFETCH(quint32, status);
        QFETCH(QString, text);
        QFETCH(quint32, colour);
        QFETCH(bool, loggedOn);
        Session session;
        // The leading :: is needed because the fetched variable named status hides the helper
        // function of that name.
        session.creation.onCreateAccountReply(frame(0x3D, ::status(status)));
        QCOMPARE(printed(session.chat).size(), 1);
        QCOMPARE(printed(session.chat).first(),
                 (RecordingChatSink::Run{text + QStringLiteral("\r\n"), colour}));
        // Success and failure exclude each other: a created account starts one logon and keeps the
        // connection, while a failure closes it and starts none.
        QCOMPARE(session.logons, loggedOn ? 1 : 0);
        QCOMPARE(session.socket.closeCount, loggedOn ? 0 : 1);
        QVERIFY(session.socket.sent.isEmpty());
    }

    void aReplyWithoutItsStatusDoesNothing() {
        Session session;
        // The length 4 covers the header alone, so there is no status to read. The reply must not
        // be taken for status 0, which would start a logon.
        session.creation.onCreateAccountReply(QByteArray::fromHex("FF3D0400"));
        QVERIFY(session.chat.runs.isEmpty());
        QVERIFY(session.socket.sent.isEmpty());
        QCOMPARE(session.socket.closeCount, 0);
        QCOMPARE(session.logons, 0);
    }

    void aRefusedLogonDecidesByItsLowByte_data() {
        QTest::addColumn<quint32>("status");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("created");
        QTest::addColumn<bool>("closed");
        QTest::newRow("no such account") << 1u << QStringLiteral("Battle.net login failed.") << true << false;
        QTest::newRow("wrong password")
            << 2u << QStringLiteral("Battle.net login failed: the password was refused.") << false << true;
        // Only 2 stands for a wrong password. Any other refusal tried here, 6 as well as 1, is
        // answered with an attempt to create the account.
        QTest::newRow("another refusal") << 6u << QStringLiteral("Battle.net login failed.") << true << false;
        QTest::newRow("0x102 is a wrong password")
            << 0x102u << QStringLiteral("Battle.net login failed: the password was refused.") << false
            << true;
        QTest::newRow("0x201 is no such account")
            << 0x201u << QStringLiteral("Battle.net login failed.") << true << false;
    }
    void aRefusedLogonDecidesByItsLowByte() {
        QFETCH(quint32, status);
        QFETCH(QString, text);
        QFETCH(bool, created);
        QFETCH(bool, closed);
        Session session;
        // The handler takes a single byte, so the cut happens here: 0x102 arrives as 2 and 0x201
        // as 1.
        session.creation.onLogonRefused(quint8(status));
        QCOMPARE(printed(session.chat).first(),
                 (RecordingChatSink::Run{text + QStringLiteral("\r\n"), Colour::Red}));
        QCOMPARE(printed(session.chat).size(), 1);
        QCOMPARE(session.socket.closeCount, closed ? 1 : 0);
        // The request carries the name and password of the settings, so creating the account needs
        // no further input from the user.
        QCOMPARE(session.socket.sent,
                 created ? QList<QByteArray>{frame(0x3D, passwordHash + QByteArray("abc\0", 4))}
                         : QList<QByteArray>());
    }

    // What a real server answered for an account that did not exist, and for a wrong password.
    void recordedNewAccount() {
        const QString file = QStringLiteral("newaccount-alice-chat.bin");
        const QByteArray refused = recorded(file, 0x3A);
        const QByteArray created = recorded(file, 0x3D);
        // The stream holds two logon replies, the refusal before the creation and the acceptance
        // after it; skipping one gives the second.
        const QByteArray accepted = recorded(file, 0x3A, 1);
        QVERIFY(!refused.isEmpty() && !created.isEmpty() && !accepted.isEmpty());

        Session session;
        session.settings.username = QStringLiteral("alice");
        // Offset 4 is the first byte after the header, the low byte of the status.
        session.creation.onLogonRefused(quint8(refused.at(4)));
        QCOMPARE(session.socket.sent,
                 QList<QByteArray>{frame(0x3D, passwordHash + QByteArray("alice\0", 6))});
        session.creation.onCreateAccountReply(created);
        QCOMPARE(session.logons, 1);
        // The second logon reply is only checked for its status. It is not fed in, since handling
        // an accepted logon is not part of AccountCreation.
        QCOMPARE(quint8(accepted.at(4)), quint8(0));
        QCOMPARE(session.chat.lines(), (QStringList{QStringLiteral("Battle.net login failed."),
                                                    QStringLiteral("Account created!")}));
        QCOMPARE(session.socket.closeCount, 0);
    }

    void recordedWrongPassword() {
        const QString file = QStringLiteral("refusals-badpass-chat.bin");
        const QByteArray refused = recorded(file, 0x3A);
        QVERIFY(!refused.isEmpty());
        Session session;
        session.creation.onLogonRefused(quint8(refused.at(4)));
        QVERIFY(session.socket.sent.isEmpty());
        // This has to be checked before the creation replies below, as each of those refusals
        // closes the connection again and raises the count.
        QCOMPARE(session.socket.closeCount, 1);
        QCOMPARE(session.chat.lines(),
                 QStringList{QStringLiteral("Battle.net login failed: the password was refused.")});

        // The two refusals of a creation the server gave on that connection.
        const QByteArray exists = recorded(file, 0x3D);
        const QByteArray invalid = recorded(file, 0x3D, 1);
        // Clears the line about the password, so that the comparison below sees the two creation
        // replies alone.
        session.chat.reset();
        session.creation.onCreateAccountReply(exists);
        session.creation.onCreateAccountReply(invalid);
        QCOMPARE(session.chat.lines(),
                 (QStringList{QStringLiteral("Account create failed: account exists!"),
                              QStringLiteral("Account create failed: invalid characters!")}));
    }

    void theUnknownAccountIsCreatedAsRecorded() {
        const QByteArray refused = recorded(QStringLiteral("refusals-nosuch-chat.bin"), 0x3A);
        QVERIFY(!refused.isEmpty());
        Session session;
        session.creation.onLogonRefused(quint8(refused.at(4)));
        QCOMPARE(session.socket.sent.size(), 1);
        // Offset 1 is the message id, and 0x3D is the request to create an account.
        QCOMPARE(quint8(session.socket.sent.first().at(1)), quint8(0x3D));
        QCOMPARE(session.socket.closeCount, 0);
    }
};

QTEST_GUILESS_MAIN(TestAccountCreation)
#include "tst_AccountCreation.moc"
