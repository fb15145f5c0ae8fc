/*
 * Drives a real ProfileWindow through a real Profiles object, with a fake socket in place of the
 * server. A test asks for a profile, takes the request id from the frame that was sent, and feeds
 * back a reply with that id, which fills and opens the window. The other way, Set makes Profiles
 * read the boxes and send a write frame, which is compared byte by byte. Window and Profiles are
 * built anew for each test, while socket, settings and chat are shared members that init() resets.
 */
#include "gui/ProfileWindow.h"

#include "base/Colours.h"
#include "base/Settings.h"
#include "support/FakeClock.h"
#include "support/FakeSocket.h"
#include "support/RecordingChatSink.h"
#include "support/ScriptedServer.h"
#include "tools/Profiles.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QWindow>
#include <QtTest>

#include <memory>

namespace {

// N counts the zero the compiler adds to a literal, so N - 1 drops that one and keeps the zeros
// written out. bytes("f\0") is two bytes, 'f' and 0; a plain QByteArray(literal) would stop at the
// first zero and lose the rest.
template <qsizetype N> QByteArray bytes(const char (&literal)[N]) {
    return QByteArray(literal, N - 1);
}

// A 0x26 reply with the request id of the request it answers.
QByteArray replyMessage(const QByteArray& requestId, const QByteArray& values) {
    return ScriptedServer::chatFrame(0x26, bytes("\x01\0\0\0\x04\0\0\0") + requestId + values);
}

// The part of a 0x27 message that does not depend on the values. Each key ends in a zero, and the
// values are appended in the same order as the keys: sex, age, location, description.
const QByteArray WriteHead = bytes("\x01\0\0\0\x04\0\0\0\0"
                                   "profile\\sex\0profile\\age\0profile\\location\0profile\\description\0");

} // namespace

class TestProfileWindow : public QObject {
    Q_OBJECT

    FakeSocket socket;
    FakeClock clock;
    Settings settings;
    RecordingChatSink chat;
    std::unique_ptr<ProfileWindow> window;
    // Works on the window above, so it is declared after it and destroyed before it.
    std::unique_ptr<Profiles> profiles;

    template <typename T> T* child(const char* name) const {
        T* found = window->findChild<T*>(QLatin1String(name));
        // Ends the whole run with the child's name, so callers can use the result without a null
        // check.
        if (found == nullptr)
            qFatal("no child %s", name);
        return found;
    }
    QLabel* name() const { return child<QLabel>("name"); }
    QLineEdit* box(const char* which) const { return child<QLineEdit>(which); }
    QPlainTextEdit* description() const { return child<QPlainTextEdit>("description"); }
    QPushButton* button(const char* which) const { return child<QPushButton>(which); }

    // Requests the account's profile and hands the window the server's reply.
    void show(const QString& account, const QByteArray& values) {
        profiles->requestProfile(account);
        // The id is bytes 12 to 15 of the request: it follows the 4-byte message header and 8
        // bytes of payload. The reply has to carry it back, so the request must be the last frame
        // sent.
        profiles->showProfile(replyMessage(socket.sent.last().mid(12, 4), values));
    }

private slots:
    void init() {
        socket.sent.clear();
        // show() reads the id out of a sent frame, so a request has to get as far as the socket.
        socket.setState(FakeSocket::State::Connected);
        settings = Settings();
        // The account that counts as one's own: in these tests a profile of "alice" can be set,
        // and one of "bob" cannot.
        settings.username = QStringLiteral("alice");
        chat.reset();
        window = std::make_unique<ProfileWindow>();
        profiles = std::make_unique<Profiles>(Profiles::Seams{socket, clock, settings, *window, chat});
        // Joins the two halves as the tests need them: the window only signals the click, and
        // Profiles does the sending. The connection goes away with its window, so init() makes it
        // again each time.
        connect(window.get(), &ProfileWindow::setClicked, this, [this] { profiles->setOwnProfile(); });
    }
    void cleanup() {
        // Profiles goes first, since it was given a reference to the window.
        profiles.reset();
        window.reset();
    }

    void looksAsDesigned() {
        QCOMPARE(window->windowTitle(), QStringLiteral("View profile..."));
        QCOMPARE(name()->text(), QStringLiteral("Username"));
        const Qt::WindowFlags flags = window->windowFlags();
        QVERIFY(flags.testFlag(Qt::Tool));
        QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
        QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
        QCOMPARE(button("set")->text(), QStringLiteral("&Set"));
        QCOMPARE(button("close")->text(), QStringLiteral("&Close"));
        QVERIFY(button("set")->isDefault());
        // With Qt's default AutoText a label would render text that looks like HTML, so the format
        // has to be set on each one.
        for (QLabel* label : window->findChildren<QLabel*>())
            QCOMPARE(label->textFormat(), Qt::PlainText);
        // Every field is named by its label.
        for (const char* field : {"sex", "age", "location", "description"}) {
            QWidget* control = window->findChild<QWidget*>(QLatin1String(field));
            QVERIFY2(!control->accessibleName().isEmpty(), field);
            // The buddy is the control that gets the focus by the label's shortcut. The label is
            // found by the field's name plus "Label", such as "sexLabel".
            QCOMPARE(window->findChild<QLabel*>(QLatin1String(field) + QStringLiteral("Label"))->buddy(),
                     control);
        }
        QCOMPARE(box("sex")->palette().color(QPalette::Base), QColor(Qt::black));
        QCOMPARE(description()->palette().color(QPalette::Text), Colour::toQColor(0x8000000F));
        // Building the window does not show it; a reply does, as the next test checks.
        QVERIFY(!window->isVisible());
    }

    void anotherAccountOpensWithSetDisabled() {
        // The values are separate literals because an octal escape takes up to three digits:
        // "male\020" in one piece would hold the single character \020 instead of a zero followed
        // by "20".
        show(QStringLiteral("bob"), bytes("male\0"
                                          "20\0"
                                          "Paris\0"
                                          "Hi\r\nthere\0"));
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QVERIFY(window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        QCOMPARE(window->windowTitle(), QStringLiteral("bob's profile..."));
        QCOMPARE(name()->text(), QStringLiteral("bob"));
        QCOMPARE(box("sex")->text(), QStringLiteral("male"));
        QCOMPARE(box("age")->text(), QStringLiteral("20"));
        QCOMPARE(box("location")->text(), QStringLiteral("Paris"));
        // The reply's \r\n is one line break in the box, which toPlainText() gives as \n.
        QCOMPARE(description()->toPlainText(), QStringLiteral("Hi\nthere"));
        // The colour is read from the text's own character format, because the box's palette holds
        // another one, checked in looksAsDesigned().
        QCOMPARE(description()->document()->firstBlock().begin().fragment().charFormat().foreground().color(),
                 Colour::toQColor(0x80000000));
        QVERIFY(!button("set")->isEnabled());
    }

    // Set, or Enter in a single-line box, sends what the boxes hold; the window stays open.
    void ownProfileSetSendsWhatTheBoxesHold_data() {
        QTest::addColumn<bool>("enter");
        QTest::newRow("Set") << false;
        QTest::newRow("Enter") << true;
    }
    void ownProfileSetSendsWhatTheBoxesHold() {
        QFETCH(bool, enter);
        show(QStringLiteral("alice"), bytes("f\0"
                                            "30\0"
                                            "Rome\0"
                                            "old\0"));
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QVERIFY(button("set")->isEnabled());

        box("age")->clear();
        // Typed key by key, so the box must accept input from a user and not only setText().
        QTest::keyClicks(box("age"), QStringLiteral("31"));
        box("location")->setText(QStringLiteral("Z\u00FCrich"));
        description()->clear();
        QTest::keyClicks(description(), QStringLiteral("line one"));
        QTest::keyClick(description(), Qt::Key_Return);
        QTest::keyClicks(description(), QStringLiteral("two"));
        // Drops the profile request, so that the comparison below sees only what Set or Enter
        // sends.
        socket.sent.clear();
        if (enter)
            QTest::keyClick(box("age"), Qt::Key_Return);
        else
            QTest::mouseClick(button("set"), Qt::LeftButton);

        QCOMPARE(socket.sent,
                 QList<QByteArray>{ScriptedServer::chatFrame(0x27, WriteHead + bytes("f\0"
                                                                                     "31\0"
                                                                                     "Z\xC3\xBCrich\0"
                                                                                     "line one\r\ntwo\0"))});
        QCOMPARE(window->windowTitle(), QStringLiteral("alice's profile... (updated)"));
        QVERIFY(window->isVisible());
    }

    // The open window is reused and shows one profile at a time: another asked for empties it at once,
    // and Set follows whose profile it shows.
    void reusedWhileOpenForOneProfileAtATime() {
        show(QStringLiteral("alice"), bytes("f\0"
                                            "30\0"
                                            "Rome\0"
                                            "mine\0"));
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        const QWidget* first = window.get();
        QVERIFY(button("set")->isEnabled());
        clock.advance(1);
        // Only the request is made here. The boxes must be empty before any reply comes, or
        // alice's values would stand there while bob's are on their way.
        profiles->requestProfile(QStringLiteral("bob"));
        for (const char* each : {"sex", "age", "location"})
            QCOMPARE(box(each)->text(), QString());
        QCOMPARE(description()->toPlainText(), QString());
        QVERIFY(!button("set")->isEnabled());

        profiles->showProfile(replyMessage(socket.sent.last().mid(12, 4), bytes("m\0"
                                                                                "20\0"
                                                                                "Oslo\0"
                                                                                "his\0")));
        QCOMPARE(window.get(), first);
        QVERIFY(window->isVisible());
        QCOMPARE(window->windowTitle(), QStringLiteral("bob's profile..."));
        QCOMPARE(name()->text(), QStringLiteral("bob"));
        QCOMPARE(box("location")->text(), QStringLiteral("Oslo"));
        QCOMPARE(description()->toPlainText(), QStringLiteral("his"));
        QVERIFY(!button("set")->isEnabled());

        clock.advance(1);
        show(QStringLiteral("alice"), bytes("f\0"
                                            "30\0"
                                            "Rome\0"
                                            "mine\0"));
        QCOMPARE(description()->toPlainText(), QStringLiteral("mine"));
        QVERIFY(button("set")->isEnabled());
    }

    void closingUnloads_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("Close") << QStringLiteral("button");
        QTest::newRow("Escape") << QStringLiteral("escape");
        QTest::newRow("close box") << QStringLiteral("close");
    }
    void closingUnloads() {
        QFETCH(QString, how);
        show(QStringLiteral("bob"), bytes("m\0"
                                          "20\0"
                                          "Oslo\0"
                                          "his\0"));
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        if (how == QLatin1String("button"))
            QTest::mouseClick(button("close"), Qt::LeftButton);
        else if (how == QLatin1String("escape"))
            QTest::keyClick(box("sex"), Qt::Key_Escape);
        else
            window->close();
        QVERIFY(!window->isVisible());
        // Hidden is not enough: the window also has to give up its profile, whichever way it was
        // closed.
        QVERIFY(!window->isLoaded());

        // A reply with one value where four are expected. The sex box gets "f" and the other three
        // stay empty, which also shows that nothing of bob's "20", "Oslo" and "his" is left after
        // closing.
        show(QStringLiteral("alice"), bytes("f\0"));
        QVERIFY(window->isVisible());
        QCOMPARE(name()->text(), QStringLiteral("alice"));
        QVERIFY(button("set")->isEnabled());
        QCOMPARE(box("sex")->text(), QStringLiteral("f"));
        QCOMPARE(box("age")->text(), QString());
        QCOMPARE(box("location")->text(), QString());
        QCOMPARE(description()->toPlainText(), QString());
    }

    void serverTextIsNeverMarkup() {
        // Each piece would change if it were interpreted: <b> and &amp; as HTML, and [*] as Qt's
        // placeholder for the mark of a modified window, which is taken out of a title.
        const QString target = QStringLiteral("<b>bob</b>[*]&amp;");
        show(target, bytes("<h1>x</h1>\0"
                           "<i>20</i>\0"
                           "<a href=\"x\">y</a>\0"
                           "<img src=x>&lt;\0"));
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QCOMPARE(name()->text(), target);
        QCOMPARE(name()->textFormat(), Qt::PlainText);
        // Asks the native window for its title, since windowTitle() returns the string as it was
        // set, before Qt deals with [*].
        QCOMPARE(window->windowHandle()->title(), target + QStringLiteral("'s profile..."));
        QCOMPARE(box("sex")->text(), QStringLiteral("<h1>x</h1>"));
        QCOMPARE(box("age")->text(), QStringLiteral("<i>20</i>"));
        QCOMPARE(box("location")->text(), QStringLiteral("<a href=\"x\">y</a>"));
        QCOMPARE(description()->toPlainText(), QStringLiteral("<img src=x>&lt;"));
        // toRawText() leaves out the conversions that toPlainText() makes, such as non-breaking
        // space to space, so this compares the characters the document really holds.
        QCOMPARE(description()->document()->toRawText(), QStringLiteral("<img src=x>&lt;"));
    }
};

QTEST_MAIN(TestProfileWindow)
#include "tst_ProfileWindow.moc"
