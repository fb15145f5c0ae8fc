/*
 * Tests Profiles from both ends: the exact bytes it sends for a read (0x26) or a write (0x27), and
 * the calls it makes on the profile window when a reply comes. All tests but overTheWire() run on
 * fakes: a request goes into a FakeSocket, the test builds the reply, and the display's list of
 * calls is compared. A reply is shown only with the id of its request, which follows the fake
 * clock, so a test that moves the clock has to build its next reply with the moved value. init()
 * and cleanup() give each row new Profiles and display objects.
 */
#include "tools/Profiles.h"

#include "base/Colours.h"
#include "base/Settings.h"
#include "net/Frame.h"
#include "net/FrameCutter.h"
#include "net/TcpSocket.h"
#include "support/FakeClock.h"
#include "support/FakeSocket.h"
#include "support/RecordingChatSink.h"
#include "support/RecordingDisplay.h"
#include "support/ScriptedServer.h"
#include "tools/ProfileDisplay.h"

#include <QRandomGenerator>
#include <QSet>
#include <QSignalSpy>
#include <QtEndian>
#include <QtTest>

namespace {

// The bytes of a literal, every 0 inside included.
template <qsizetype N> QByteArray bytes(const char (&literal)[N]) {
    // The length N counts the 0 that ends every literal, and N - 1 drops it: bytes("m\0") is 2
    // bytes. A QByteArray made from the bare literal would stop at the first 0 and hold 1.
    return QByteArray(literal, N - 1);
}

QByteArray frame(quint8 id, const QByteArray& payload) {
    return ScriptedServer::chatFrame(id, payload);
}

// The clock's time in each test, and so the id of its first request.
constexpr quint32 FirstRequestId = 0x12345678;

// A 0x26 reply: one account, four keys, a request id, then the values as given.
QByteArray replyMessage(const QByteArray& values, quint32 requestId = FirstRequestId) {
    // After the 4 header bytes the fields stand at offsets 4, 8 and 12, so the request id is bytes
    // 12 to 15 and the values start at 16. The default id answers the first request of a test; a
    // reply to a later one needs that request's id.
    return frame(0x26, ScriptedServer::dword(1) + ScriptedServer::dword(4) +
                           ScriptedServer::dword(requestId) + values);
}

// Reads and writes name their keys in different case, and the tests compare bytes, so the two
// lists cannot be shared. Each is 61 bytes long: 12 + 12 + 17 + 20, the 0 after each key included.
const QByteArray ReadKeys = bytes("Profile\\Sex\0Profile\\Age\0Profile\\Location\0Profile\\Description\0");
const QByteArray WriteKeys = bytes("profile\\sex\0profile\\age\0profile\\location\0profile\\description\0");

} // namespace

// The fakes held as members are shared by all tests. What a test leaves in them reaches the next
// one unless init() resets it.
class TestProfiles : public QObject {
    Q_OBJECT

    FakeSocket socket;
    FakeClock clock;
    Settings settings;
    RecordingDisplay* display = nullptr;
    RecordingChatSink chat;
    Profiles* profiles = nullptr;

    // Returns only the calls this one message caused: what a request or an earlier reply recorded
    // is dropped first. An empty list means the message was left.
    QStringList shown(const QByteArray& message) {
        display->calls.clear();
        profiles->showProfile(message);
        return display->calls;
    }

private slots:
    // Qt Test runs this before each test function and each data row. The socket object stays the
    // same, so its sent list and state are reset by hand.
    void init() {
        socket.sent.clear();
        socket.setState(FakeSocket::State::Connected);
        clock.set(FirstRequestId);
        settings = Settings();
        settings.username = QStringLiteral("alice");
        chat.reset();
        display = new RecordingDisplay;
        profiles = new Profiles({socket, clock, settings, *display, chat});
    }
    void cleanup() {
        // Profiles works on the display, so it goes first.
        delete profiles;
        delete display;
    }

    // 0x51 is 81: 4 bytes of header, 12 of counts and request id, 4 of "bob" with its 0, and 61 of
    // keys. The id 0x12345678 goes out low byte first.
    void requestIsExact() {
        profiles->requestProfile(QStringLiteral("bob"));
        QCOMPARE(socket.sent, QList<QByteArray>{bytes("\xFF\x26\x51\x00"
                                                      "\x01\x00\x00\x00\x04\x00\x00\x00\x78\x56\x34\x12"
                                                      "bob\0"
                                                      "Profile\\Sex\0Profile\\Age\0Profile\\Location\0"
                                                      "Profile\\Description\0")});
        QCOMPARE(profiles->profileTarget(), QStringLiteral("bob"));
    }

    void requestFields_data() {
        QTest::addColumn<QString>("account");
        QTest::addColumn<qint64>("ticks");
        QTest::addColumn<QByteArray>("accountField");
        QTest::addColumn<QByteArray>("requestId");
        // The clock counts in 64 bits and the field holds 32: 0x100000005 goes out as 5.
        QTest::newRow("past 32 bits: the low 32 bits")
            << QStringLiteral("bob") << qint64(0x100000005) << QByteArray("bob") << bytes("\x05\0\0\0");
        QTest::newRow("past 31 bits") << QStringLiteral("bob") << qint64(0xFFFFFFFE) << QByteArray("bob")
                                      << QByteArray("\xFE\xFF\xFF\xFF");
        QTest::newRow("zero") << QStringLiteral("bob") << qint64(0) << QByteArray("bob")
                              << QByteArray(4, '\0');
        QTest::newRow("utf-8") << QStringLiteral("j\u00F6rg") << qint64(7) << QByteArray("j\xC3\xB6rg")
                               << bytes("\x07\0\0\0");
        QTest::newRow("empty") << QString() << qint64(7) << QByteArray() << bytes("\x07\0\0\0");
        // The length 3 makes fromUtf16 go past the 0 inside. Sent as it is, that 0 would end the
        // account field after "a", and "b" would be read as the first key.
        QTest::newRow("a 0 inside is left out")
            << QString::fromUtf16(u"a\u0000b", 3) << qint64(7) << QByteArray("ab") << bytes("\x07\0\0\0");
        QTest::newRow("markup goes as it is")
            << QStringLiteral("<b>x</b>") << qint64(7) << QByteArray("<b>x</b>") << bytes("\x07\0\0\0");
    }
    void requestFields() {
        QFETCH(QString, account);
        QFETCH(qint64, ticks);
        QFETCH(QByteArray, accountField);
        QFETCH(QByteArray, requestId);
        clock.set(ticks);
        profiles->requestProfile(account);
        const QByteArray expected = frame(0x26, bytes("\x01\0\0\0\x04\0\0\0") + requestId + accountField +
                                                    QByteArray(1, '\0') + ReadKeys);
        QCOMPARE(socket.sent, QList<QByteArray>{expected});
        // The target is the text as it was asked for, not the field sent: for the row with a 0
        // inside it still has three characters.
        QCOMPARE(profiles->profileTarget(), account);
    }

    void targetIsTheLastRequestEvenWhenNothingWasSent_data() {
        QTest::addColumn<FakeSocket::State>("state");
        QTest::addColumn<QString>("account");
        QTest::newRow("not connected") << FakeSocket::State::Closed << QStringLiteral("bob");
        QTest::newRow("connecting") << FakeSocket::State::Connecting << QStringLiteral("bob");
        // With 78 bytes around the name the message would be 40078 bytes long, and it is expected
        // not to go out at all rather than cut.
        QTest::newRow("a name too long for a frame")
            << FakeSocket::State::Connected << QString(40000, QLatin1Char('x'));
    }
    void targetIsTheLastRequestEvenWhenNothingWasSent() {
        QFETCH(FakeSocket::State, state);
        QFETCH(QString, account);
        QCOMPARE(profiles->profileTarget(), QString());
        profiles->requestProfile(QStringLiteral("carol"));
        socket.sent.clear();
        socket.setState(state);
        profiles->requestProfile(account);
        // FakeSocket keeps what it is given in any state, so an empty list means that send() was
        // not even called.
        QCOMPARE(socket.sent, QList<QByteArray>());
        QCOMPARE(profiles->profileTarget(), account);
        QCOMPARE(chat.runs.size(), 0);
    }

    void showsReply_data() {
        QTest::addColumn<QByteArray>("message");
        QTest::addColumn<QStringList>("calls");
        // What a first reply does to a window not yet loaded, before any value is shown. The rows
        // add the calls for their values and end with "show"; `none` is for messages that must not
        // touch the window.
        const QStringList opening{QStringLiteral("load bob no set"),
                                  QStringLiteral("caption bob's profile..."), QStringLiteral("name bob")};
        const QStringList none;
        // Each value is a literal of its own because a digit after \0 would join the escape:
        // "\020" is one character, not a 0 and "20". Separate literals keep them apart.
        QTest::newRow("four values") << replyMessage(bytes("male\0"
                                                           "20\0"
                                                           "Paris\0"
                                                           "Hi\r\nthere\0"))
                                     << opening + QStringList{"sex male", "age 20", "location Paris",
                                                              "description 80000000 Hi\r\nthere", "show"};
        QTest::newRow("no 0 after the last")
            << replyMessage(bytes("m\0"
                                  "2\0"
                                  "L\0"
                                  "D"))
            << opening + QStringList{"sex m", "age 2", "location L", "description 80000000 D", "show"};
        QTest::newRow("more than four: the rest unused")
            << replyMessage(bytes("m\0"
                                  "2\0"
                                  "L\0"
                                  "D\0"
                                  "E\0"))
            << opening + QStringList{"sex m", "age 2", "location L", "description 80000000 D", "show"};
        // Four zeros are four empty values. Sex, age and location are set even when empty, while
        // an empty description appends nothing.
        QTest::newRow("empty values") << replyMessage(QByteArray(4, '\0'))
                                      << opening + QStringList{"sex ", "age ", "location ", "show"};
        QTest::newRow("one value") << replyMessage("m") << opening + QStringList{"sex m", "show"};
        // A 0 ends a value and starts another, so "m\0" holds "m" and an empty second value.
        // Without the 0, as in the row above, the age is not touched.
        QTest::newRow("one value and its 0: the second is empty")
            << replyMessage(bytes("m\0")) << opening + QStringList{"sex m", "age ", "show"};
        QTest::newRow("three values") << replyMessage(bytes("m\0"
                                                            "2\0"
                                                            "L"))
                                      << opening + QStringList{"sex m", "age 2", "location L", "show"};
        QTest::newRow("one byte after the fields")
            << replyMessage(QByteArray(1, '\0')) << opening + QStringList{"sex ", "age ", "show"};
        QTest::newRow("nothing after the fields") << replyMessage(QByteArray()) << none;
        // Only 8 bytes follow the header, so there is no request id to match and nothing is shown.
        QTest::newRow("shorter than its fields") << frame(0x26, bytes("\x01\0\0\0\x04\0\0\0")) << none;
        QTest::newRow("a bare header") << frame(0x26, QByteArray()) << none;
        QTest::newRow("empty") << QByteArray() << none;
        QTest::newRow("markup stays text")
            << replyMessage(bytes("<h1>x</h1>\0"
                                  "<b>20</b>\0"
                                  "<a href=\"x\">y</a>\0"
                                  "<img src=x>&amp;\0"))
            << opening + QStringList{"sex <h1>x</h1>", "age <b>20</b>", "location <a href=\"x\">y</a>",
                                     "description 80000000 <img src=x>&amp;", "show"};
        // The one-line boxes turn \r\n into a single U+21B5, while the description keeps its line
        // breaks. The control characters and the direction controls U+202E and U+2067 each become
        // U+FFFD.
        QTest::newRow("control characters and direction controls as marks")
            << replyMessage(bytes("m\x07\0"
                                  "2\x1b[31m\0"
                                  "Op \xE2\x80\xAEtxt.exe\r\n\0"
                                  "one\r\ntwo\x1b\xE2\x81\xA7\0"))
            << opening + QStringList{QStringLiteral("sex m\uFFFD"), QStringLiteral("age 2\uFFFD[31m"),
                                     QStringLiteral("location Op \uFFFDtxt.exe\u21B5"),
                                     QStringLiteral("description 80000000 one\r\ntwo\uFFFD\uFFFD"), "show"};
        // The choice is made for a whole value: the third has a valid UTF-8 pair, C3 A9, but its
        // last byte E9 is not valid, so all four bytes are read as windows-1252.
        QTest::newRow("not utf-8: windows-1252")
            << replyMessage(bytes("Caf\xE9\0"
                                  "\x80\0"
                                  "\xC3\xA9t\xE9\0"
                                  "ok\0"))
            << opening + QStringList{QStringLiteral("sex Caf\u00E9"), QStringLiteral("age \u20AC"),
                                     QStringLiteral("location \u00C3\u00A9t\u00E9"),
                                     "description 80000000 ok", "show"};
    }
    void showsReply() {
        QFETCH(QByteArray, message);
        QFETCH(QStringList, calls);
        // Without a request the reply would be left; this one gets the id that replyMessage() uses
        // by default.
        profiles->requestProfile(QStringLiteral("bob"));
        QCOMPARE(shown(message), calls);
    }

    // The account asked for, from the user list say, is shown on its line too.
    void theTargetIsShownPlain() {
        profiles->requestProfile(QStringLiteral("bob\u202E\r\nx"));
        const QStringList calls = shown(replyMessage(bytes("m\0")));
        QCOMPARE(calls.mid(0, 3), (QStringList{QStringLiteral("load bob\uFFFD\u21B5x no set"),
                                               QStringLiteral("caption bob\uFFFD\u21B5x's profile..."),
                                               QStringLiteral("name bob\uFFFD\u21B5x")}));
        QCOMPARE(profiles->profileTarget(), QStringLiteral("bob\u202E\r\nx"));
    }

    // A reply is shown only when it answers the newest request that went out, and only once; the rest
    // are left, whatever they hold and however many come.
    void onlyTheNewestRequestIsAnswered_data() {
        QTest::addColumn<QStringList>("requests");
        // Each reply names the request it answers by its place in `requests`; -1 names none made.
        QTest::addColumn<QList<int>>("replies");
        // Whose profile each reply shows; empty when it is left.
        QTest::addColumn<QStringList>("shownAs");
        QTest::newRow("no request") << QStringList() << QList<int>{-1, -1} << QStringList{"", ""};
        QTest::newRow("an id never sent")
            << QStringList{"bob"} << QList<int>{-1, 0} << QStringList{"", "bob"};
        QTest::newRow("the newest request wins")
            << QStringList{"bob", "carol"} << QList<int>{0, 1} << QStringList{"", "carol"};
        QTest::newRow("a late answer to an older request")
            << QStringList{"bob", "carol"} << QList<int>{1, 0} << QStringList{"carol", ""};
        QTest::newRow("an answer comes twice")
            << QStringList{"bob"} << QList<int>{0, 0} << QStringList{"bob", ""};
    }
    void onlyTheNewestRequestIsAnswered() {
        QFETCH(QStringList, requests);
        QFETCH(QList<int>, replies);
        QFETCH(QStringList, shownAs);
        // All requests in the same millisecond: each still has an id of its own.
        QList<quint32> ids;
        // The clock stands still here, so the ids differ only if Profiles itself sees to it.
        for (const QString& account : requests) {
            profiles->requestProfile(account);
            ids.append(qFromLittleEndian<quint32>(socket.sent.last().constData() + 12));
        }
        QCOMPARE(QSet<quint32>(ids.cbegin(), ids.cend()).size(), ids.size());
        for (qsizetype i = 0; i < replies.size(); ++i) {
            const quint32 id = replies.at(i) < 0 ? 0xDEADBEEF : ids.at(replies.at(i));
            const QStringList calls = shown(replyMessage(bytes("m\0"
                                                               "2\0"
                                                               "L\0"
                                                               "D\0"),
                                                         id));
            // A left reply must cause no call at all; for a shown one the caption is enough, as it
            // names the account the reply was taken for.
            if (shownAs.at(i).isEmpty())
                QCOMPARE(calls, QStringList());
            else
                QVERIFY2(calls.contains(QStringLiteral("caption ") + shownAs.at(i) +
                                        QStringLiteral("'s profile...")),
                         qPrintable(calls.join(QLatin1Char('|'))));
        }
    }

    // Replies nobody asked for neither open the window nor add to it.
    void unaskedRepliesAreLeft() {
        // The description is 16000 bytes, so adding it again for each of the 2000 repeats below
        // would come to 32 million characters.
        const QByteArray reply = replyMessage(QByteArray(3, 'x') + QByteArray(1, '\0') + QByteArray(3, 'y') +
                                              QByteArray(1, '\0') + QByteArray(3, 'z') + QByteArray(1, '\0') +
                                              QByteArray(16000, 'D') + QByteArray(1, '\0'));
        profiles->requestProfile(QStringLiteral("bob"));
        // The eight calls are load, caption, name, sex, age, location, description and show.
        QCOMPARE(shown(reply).size(), 8);
        for (int round = 0; round < 2000; ++round)
            profiles->showProfile(reply);
        QCOMPARE(display->calls.size(), 8);
    }

    // Another profile asked for while the window is open empties it at once; its answer fills it alone.
    void aNewRequestEmptiesTheWindow() {
        profiles->requestProfile(QStringLiteral("bob"));
        profiles->showProfile(replyMessage(bytes("m\0"
                                                 "20\0"
                                                 "Oslo\0"
                                                 "BOB-DESCRIPTION\0")));
        display->calls.clear();
        // The moved clock makes the new request's id FirstRequestId + 5, which its reply has to
        // carry.
        clock.set(FirstRequestId + 5);
        profiles->requestProfile(QStringLiteral("carol"));
        QCOMPARE(display->calls, (QStringList{"clear", "no set"}));
        // shown() drops the two calls checked above, so the "clear" and the "no set" here are made
        // again by the reply. There is no load, as the window is still loaded.
        QCOMPARE(shown(replyMessage(bytes("f\0"
                                          "30\0"
                                          "Rome\0"
                                          "CAROL-DESCRIPTION\0"),
                                    FirstRequestId + 5)),
                 (QStringList{"clear", "no set", "caption carol's profile...", "name carol", "sex f",
                              "age 30", "location Rome", "description 80000000 CAROL-DESCRIPTION", "show"}));
    }

    void hostileRepliesNeverBreakIt() {
        // The fixed seed gives the same messages in every run, so a failure can be repeated.
        QRandomGenerator random(61120);
        for (int round = 0; round < 2000; ++round) {
            QByteArray message(random.bounded(40), '\0');
            for (char& byte : message)
                byte = char(random.bounded(256));
            // Half the messages have no 0 byte left, until an id is put in below, which tests
            // values that run to the end of the message without a terminator.
            if (round % 2 == 0)
                message.replace(QByteArray(1, '\0'), QByteArray(1, char(random.bounded(1, 256))));
            // Most answer the request made just before, so that their values are read.
            profiles->requestProfile(QStringLiteral("bob"));
            // The id needs bytes 12 to 15, so only messages of 16 bytes or more can be made to
            // answer. Every fourth round keeps its random id.
            if (round % 4 != 0 && message.size() >= 16)
                message.replace(12, 4, socket.sent.last().mid(12, 4));
            display->calls.clear();
            profiles->showProfile(message);
            // A message is either left or shown in full up to "show"; a window filled halfway
            // would end on another call.
            QVERIFY(display->calls.isEmpty() || display->calls.last() == QLatin1String("show"));
            display->calls.clear();
        }
    }

    // Set is allowed only when the profile's name equals settings.username, "alice", character for
    // character; case, blanks and a star all count.
    void setFollowsTheProfileShown_data() {
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("canSet");
        QTest::newRow("own name") << QStringLiteral("alice") << true;
        QTest::newRow("another case") << QStringLiteral("Alice") << false;
        QTest::newRow("a blank after it") << QStringLiteral("alice ") << false;
        QTest::newRow("with a star") << QStringLiteral("*alice") << false;
        QTest::newRow("another account") << QStringLiteral("bob") << false;
    }
    void setFollowsTheProfileShown() {
        QFETCH(QString, target);
        QFETCH(bool, canSet);
        const QString setCall = canSet ? QStringLiteral("set") : QStringLiteral("no set");
        profiles->requestProfile(target);
        profiles->showProfile(replyMessage(bytes("m\0"
                                                 "2\0"
                                                 "L\0"
                                                 "first\0")));
        // The window is loaded for the first time here, so the Set permission arrives with load()
        // and not through setCanSet().
        QCOMPARE(display->calls.first(), RecordingDisplay::loadCall(target, canSet));

        // Still loaded: the next profile, whoever it is, reuses the window, which shows it alone.
        clock.advance(1000);
        profiles->requestProfile(QStringLiteral("alice"));
        QCOMPARE(shown(replyMessage(bytes("f\0"
                                          "3\0"
                                          "M\0"
                                          "second\0"),
                                    FirstRequestId + 1000)),
                 (QStringList{"clear", "set", "caption alice's profile...", "name alice", "sex f", "age 3",
                              "location M", "description 80000000 second", "show"}));
        clock.advance(1000);
        profiles->requestProfile(target);
        QCOMPARE(shown(replyMessage(bytes("m\0"), FirstRequestId + 2000)).mid(0, 2),
                 (QStringList{"clear", setCall}));

        // Closed: the next reply loads it afresh.
        display->loaded = false;
        // Only the flag is changed, as the tests have no window to close; load() sets it again.
        clock.advance(1000);
        profiles->requestProfile(target);
        QCOMPARE(shown(replyMessage(bytes("m\0"), FirstRequestId + 3000)).first(),
                 RecordingDisplay::loadCall(target, canSet));
    }

    void addProfileTextAppendsBothPieces() {
        // Each piece that is not empty becomes one call, so three calls with two empty pieces give
        // four lines. The low byte of a colour is red: Colour::Red is 000000ff and Colour::Cyan is
        // 00ffff00.
        profiles->addProfileText(QStringLiteral("a"), Colour::Red, QStringLiteral("b"), Colour::Green);
        profiles->addProfileText(QStringLiteral("c"), Colour::Red, QString(), Colour::Green);
        profiles->addProfileText(QString(), Colour::Red, QStringLiteral("d"), Colour::Cyan);
        QCOMPARE(display->calls, (QStringList{"description 000000ff a", "description 0000ff00 b",
                                              "description 000000ff c", "description 00ffff00 d"}));
    }

    void writeIsExact() {
        // 0x62 is 98: 4 of header, 8 of counts, 1 for the empty account, 61 of keys and 24 of
        // values with their zeros. Unlike a read, a write carries no request id.
        QVERIFY(profiles->writeProfile(QStringLiteral("male"), QStringLiteral("20"), QStringLiteral("Paris"),
                                       QStringLiteral("Hi\r\nthere")));
        QCOMPARE(socket.sent, QList<QByteArray>{bytes("\xFF\x27\x62\x00"
                                                      "\x01\x00\x00\x00\x04\x00\x00\x00"
                                                      "\0"
                                                      "profile\\sex\0profile\\age\0profile\\location\0"
                                                      "profile\\description\0"
                                                      "male\0"
                                                      "20\0"
                                                      "Paris\0"
                                                      "Hi\r\nthere\0")});
    }

    void writeFields_data() {
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QByteArray>("values");
        QTest::newRow("all empty") << QStringList{"", "", "", ""} << QByteArray(4, '\0');
        QTest::newRow("utf-8") << QStringList{QStringLiteral("\u00E9"), "", "", QStringLiteral("\u20AC")}
                               << bytes("\xC3\xA9\0\0\0\xE2\x82\xAC\0");
        // Left in, that 0 would end the first value after "a" and move every later value on to the
        // wrong key.
        QTest::newRow("a 0 inside is left out")
            << QStringList{QString::fromUtf16(u"a\u0000b", 3), "", "", ""} << bytes("ab\0\0\0\0");
    }
    void writeFields() {
        QFETCH(QStringList, texts);
        QFETCH(QByteArray, values);
        QVERIFY(profiles->writeProfile(texts.at(0), texts.at(1), texts.at(2), texts.at(3)));
        QCOMPARE(socket.sent,
                 QList<QByteArray>{frame(0x27, bytes("\x01\0\0\0\x04\0\0\0\0") + WriteKeys + values)});
    }

    void setWritesOurOwnProfile() {
        profiles->requestProfile(QStringLiteral("alice"));
        profiles->showProfile(replyMessage(bytes("m\0"
                                                 "2\0"
                                                 "L\0"
                                                 "D\0")));
        // Stands for what the user typed: setOwnProfile() writes the boxes, not the values of the
        // last reply.
        display->boxes = {QStringLiteral("f"), QStringLiteral("30"), QStringLiteral("Rome"),
                          QStringLiteral("new")};
        socket.sent.clear();
        display->calls.clear();
        profiles->setOwnProfile();
        QCOMPARE(socket.sent, QList<QByteArray>{frame(0x27, bytes("\x01\0\0\0\x04\0\0\0\0") + WriteKeys +
                                                                bytes("f\0"
                                                                      "30\0"
                                                                      "Rome\0"
                                                                      "new\0"))});
        // Nothing is reloaded or cleared after a write; the caption alone reports it.
        QCOMPARE(display->calls, QStringList{"caption alice's profile... (updated)"});
    }

    void setDoesNothingForAnotherName_data() {
        QTest::addColumn<QString>("shownName");
        QTest::newRow("another account") << QStringLiteral("bob");
        QTest::newRow("another case") << QStringLiteral("ALICE");
        QTest::newRow("empty") << QString();
    }
    void setDoesNothingForAnotherName() {
        QFETCH(QString, shownName);
        // The reply is shown under this name, so the window is loaded and filled, and what holds
        // Set back is the name.
        profiles->requestProfile(shownName);
        profiles->showProfile(replyMessage(bytes("m\0")));
        display->boxes = {QStringLiteral("f"), QStringLiteral("30"), QStringLiteral("Rome"),
                          QStringLiteral("x")};
        socket.sent.clear();
        display->calls.clear();
        profiles->setOwnProfile();
        QCOMPARE(socket.sent, QList<QByteArray>());
        QCOMPARE(display->calls, QStringList());
        QCOMPARE(chat.runs.size(), 0);
    }

    // Our own profile shown, then another asked for: until its answer comes the window shows nothing to
    // write, and Set writes nothing.
    void setWritesNothingWhileAnAnswerIsAwaited() {
        profiles->requestProfile(QStringLiteral("alice"));
        profiles->showProfile(replyMessage(bytes("m\0"
                                                 "2\0"
                                                 "L\0"
                                                 "D\0")));
        clock.advance(1);
        profiles->requestProfile(QStringLiteral("bob"));
        socket.sent.clear();
        display->calls.clear();
        // The display still answers "alice" to name(), as clearing does not change it, so it is
        // the pending request that has to stop the write.
        profiles->setOwnProfile();
        QCOMPARE(socket.sent, QList<QByteArray>());
        QCOMPARE(display->calls, QStringList());
    }

    void setThatSendsNothingDoesNotClaimAnUpdate_data() {
        QTest::addColumn<FakeSocket::State>("state");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("line");
        QTest::newRow("not connected")
            << FakeSocket::State::Closed << QStringLiteral("new")
            << QStringLiteral("Not connected to Battle.net: the profile was not sent.");
        QTest::newRow("too long for a frame")
            << FakeSocket::State::Connected << QString(40000, QLatin1Char('x'))
            << QStringLiteral("The profile is too long to send: it was not sent.");
    }
    void setThatSendsNothingDoesNotClaimAnUpdate() {
        QFETCH(FakeSocket::State, state);
        QFETCH(QString, description);
        QFETCH(QString, line);
        profiles->requestProfile(QStringLiteral("alice"));
        profiles->showProfile(replyMessage(bytes("m\0")));
        display->calls.clear();
        socket.sent.clear();
        display->boxes = {QStringLiteral("f"), QStringLiteral("30"), QStringLiteral("Rome"), description};
        // Changed only now, so that the profile is asked for and shown while connected and the
        // write is the one thing that fails.
        socket.setState(state);
        profiles->setOwnProfile();
        QCOMPARE(socket.sent, QList<QByteArray>());
        QCOMPARE(display->calls, QStringList());
        QCOMPARE(chat.lines(), QStringList{line});
        QCOMPARE(chat.runs.last().colour, Colour::Red);
    }

    // The profile messages have the longest part besides the one text they carry: with the longest text a
    // box takes, each character three bytes long, they still go out, within a character of the longest
    // frame there is (the limit is not needlessly low).
    void theLongestBoxTextGoesOut_data() {
        QTest::addColumn<int>("field");
        QTest::newRow("request: account") << -1;
        QTest::newRow("update: sex") << 0;
        QTest::newRow("update: age") << 1;
        QTest::newRow("update: location") << 2;
        QTest::newRow("update: description") << 3;
    }
    void theLongestBoxTextGoesOut() {
        QFETCH(int, field);
        const QString longest(Frame::LongestTypedText, QChar(0x20AC));
        if (field < 0) {
            profiles->requestProfile(longest);
        } else {
            QStringList texts(4);
            texts[field] = longest;
            QVERIFY(profiles->writeProfile(texts.at(0), texts.at(1), texts.at(2), texts.at(3)));
        }
        QCOMPARE(socket.sent.size(), 1);
        // Both messages carry 78 bytes besides the text: 4 + 12 + 1 + 61 for the request and 4 + 8
        // + 1 + 61 + 4 for the update. Less than 3 bytes may remain free, so one more such
        // character would not fit.
        QVERIFY(socket.sent.first().size() > Frame::Longest - 3);
        QVERIFY(socket.sent.first().size() <= Frame::Longest);
        QCOMPARE(chat.runs.size(), 0);
    }

    void overTheWire() {
        ScriptedServer server;
        QVERIFY2(server.isListening(), qPrintable(server.failure()));
        TcpSocket tcp;
        // A second Profiles, on the real socket; it shares the display, clock and settings with
        // the one from init(), which stays idle here.
        Profiles live({tcp, clock, settings, *display, chat});
        FrameCutter cutter{FrameHeader::chat()};
        // TCP may deliver a message in pieces or several together, so the cutter collects the
        // bytes and hands on whole messages, as showProfile() takes one message at a time.
        connect(&tcp, &Socket::dataArrived, this, [&] {
            cutter.append(tcp.readAll(), [&](const QByteArray& message) {
                if (message.size() > 1 && quint8(message.at(1)) == 0x26)
                    live.showProfile(message);
            });
        });

        // The whole script is set before the client connects. The server sends its reply only
        // after the exact request has come, and then waits for the update, which the test triggers
        // further down.
        server
            .expectChatMessage(0x26,
                               bytes("\x01\0\0\0\x04\0\0\0\x78\x56\x34\x12") + bytes("alice\0") + ReadKeys)
            .sendChatMessage(0x26, bytes("\x01\0\0\0\x04\0\0\0\x78\x56\x34\x12") + bytes("female\0"
                                                                                         "33\0"
                                                                                         "Oslo\0"
                                                                                         "<i>hello</i>\0"))
            .expectChatMessage(0x27, bytes("\x01\0\0\0\x04\0\0\0\0") + WriteKeys +
                                         bytes("female\0"
                                               "34\0"
                                               "Oslo\0"
                                               "bye\r\n\0"));

        // Made before connectToHost() so that the signal cannot be missed.
        QSignalSpy connected(&tcp, &Socket::connected);
        tcp.connectToHost(server.address().toString(), server.port());
        QVERIFY(connected.wait(5000));
        live.requestProfile(QStringLiteral("alice"));
        // Waits with the event loop running, which both ends of the connection need, as they live
        // in this one thread.
        QTRY_VERIFY2(display->calls.contains(QStringLiteral("show")), qPrintable(server.failure()));
        QCOMPARE(display->calls,
                 (QStringList{"load alice set", "caption alice's profile...", "name alice", "sex female",
                              "age 33", "location Oslo", "description 80000000 <i>hello</i>", "show"}));

        // The user changes the age and the description; sex and location are written back as they
        // were received.
        display->boxes = {QStringLiteral("female"), QStringLiteral("34"), QStringLiteral("Oslo"),
                          QStringLiteral("bye\r\n")};
        live.setOwnProfile();
        // setOwnProfile() returns before the server has read the bytes, so the end of the script
        // is waited for.
        QTRY_VERIFY2(server.isDone(), qPrintable(server.failure()));
        QCOMPARE(display->calls.last(), QStringLiteral("caption alice's profile... (updated)"));
    }
};

// Runs with a QCoreApplication: the tests use an event loop for the sockets and no real window.
QTEST_GUILESS_MAIN(TestProfiles)
#include "tst_Profiles.moc"
