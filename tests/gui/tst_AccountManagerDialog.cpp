/*
 * Drives the account manager dialog through its boxes and buttons and checks what reaches the
 * server, the settings in memory and the settings file. Program wires the dialog to a real socket,
 * account creation and file; a scripted server holds the messages it expects, and play runs the
 * event loop until that script is done or has failed. A test connects before it clicks, and plays
 * before it looks at results that need the server. Replies come back through the socket and the
 * frame cutter to the account creation.
 */
#include "gui/AccountManagerDialog.h"

#include "base/Colours.h"
#include "base/Settings.h"
#include "bnet/AccountCreation.h"
#include "net/Frame.h"
#include "net/FrameCutter.h"
#include "net/TcpSocket.h"
#include "net/WireText.h"
#include "settings/PasswordProtector.h"
#include "settings/SettingsFile.h"
#include "support/FakeMessageBox.h"
#include "support/RecordingChatSink.h"
#include "support/ScriptedServer.h"
#include "support/TestFiles.h"

#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// Tests compare the file with exactly these bytes to show that nothing was written, so line ends
// and order count.
const QByteArray StartFile = "[Main]\r\nUsername=alice\r\nPassword=Secret1\r\nServer=127.0.0.80\r\n"
                             "[Other]\r\nAccountManager=yes\r\n";

// The single hashes of "password" (any letter case) and of the empty password.
const QByteArray passwordHash = QByteArray::fromHex("ec1e6214356b49f08a35acc464bdd12a9a894880");
const QByteArray EmptyPasswordHash = QByteArray::fromHex("01bb58e5c0040473fd1b98cc67cb6c6201de6f20");

} // namespace

// The account manager on real settings files, talking to a scripted server over loopback.
class TestAccountManagerDialog : public QObject {
    Q_OBJECT

    struct Program {
        // Members are made from top to bottom and the initialisers use those above them: the
        // folder comes before the protector and the file with paths in it, and the dialog after
        // all that it is given. Keep this order.
        QTemporaryDir dir;
        PasswordProtector protector{dir.filePath(QStringLiteral("keys"))};
        FakeMessageBox messages;
        RecordingChatSink chat;
        SettingsFile file{dir.filePath(QStringLiteral("kestrel.ini")), protector, messages, chat};
        Settings settings;
        TcpSocket socket;
        FrameCutter cutter{FrameHeader::chat()};
        // The logon as the session sends it, cut down to what these tests look at: the account name.
        std::function<bool()> sendLogon = [this] {
            // Read before the send, so that a test can tell whether the settings were saved too
            // early.
            fileAtLogon = readFile(file.path());
            // The name goes out with a closing NUL. Only a frame that was really sent counts as
            // success; on false the settings have to stay as they were.
            return Frame::send(socket, ChatMessageId::LogonResponse2, textToWire(settings.username) + '\0') ==
                   Frame::Result::Sent;
        };
        AccountCreation creation{{socket, chat, settings, sendLogon, {}}};
        AccountManagerDialog dialog{settings, file, creation, sendLogon};
        QByteArray fileAtLogon;

        Program() {
            // The file must exist before it is loaded. The dialog was made earlier, with the
            // settings still at their defaults, so it can show alice only if it fills its boxes
            // later, when shown.
            writeFile(file.path(), StartFile);
            file.loadSettings(settings);
            QObject::connect(&socket, &Socket::dataArrived, &socket, [this] {
                // TCP keeps no message bounds: one read may hold half a message or several, so the
                // cutter collects bytes and hands on whole messages. The byte at index 1 is the
                // id; only 0x3D, the answer to a create request, is passed on.
                cutter.append(socket.readAll(), [this](const QByteArray& message) {
                    if (quint8(message.at(1)) == 0x3D)
                        creation.onCreateAccountReply(message);
                });
            });
        }

        bool connectTo(const ScriptedServer& server) {
            // The spy is there before the connect starts. wait runs the event loop, and after 5000
            // ms without a connection the result is false.
            QSignalSpy connected(&socket, &Socket::connected);
            socket.connectToHost(server.address().toString(), server.port());
            return connected.wait(5000);
        }

        QLineEdit* box(const char* name) const { return dialog.findChild<QLineEdit*>(QLatin1String(name)); }
        void click(const char* name) {
            QTest::mouseClick(dialog.findChild<QPushButton*>(QLatin1String(name)), Qt::LeftButton);
        }
        void type(const QString& account, const QString& password, const QString& confirm) const {
            // setText replaces the whole text but still cuts it at the box's maximum length, which
            // theBoxesTakeWhatAFrameCarries relies on.
            box("account")->setText(account);
            box("password")->setText(password);
            box("passwordConfirm")->setText(confirm);
        }
        // Null when there is no such box: no mismatch was reported, or the box has gone after OK.
        QMessageBox* matchError() const {
            return dialog.findChild<QMessageBox*>(QStringLiteral("matchError"));
        }
    };

    static void play(ScriptedServer& server) {
        // Waits for either outcome, so that a failing script ends the wait at once instead of
        // using up the timeout; the next check tells the two apart.
        QTRY_VERIFY2(server.isDone() || !server.failure().isEmpty(), qPrintable(server.failure()));
        QVERIFY2(server.failure().isEmpty(), qPrintable(server.failure()));
    }

private slots:
    void opensWithTheSettings() {
        Program program;
        program.dialog.show();
        QCOMPARE(program.dialog.windowTitle(), QStringLiteral("Account Manager"));
        QVERIFY(program.dialog.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        QVERIFY(!program.dialog.isModal());
        QCOMPARE(program.box("account")->text(), QStringLiteral("alice"));
        QCOMPARE(program.box("password")->text(), QStringLiteral("Secret1"));
        QCOMPARE(program.box("password")->echoMode(), QLineEdit::Password);
        QCOMPARE(program.box("passwordConfirm")->echoMode(), QLineEdit::Password);
        QVERIFY(program.box("passwordConfirm")->text().isEmpty());
        QVERIFY(!program.dialog.findChild<QPushButton*>(QStringLiteral("changePassword"))->isEnabled());
    }

    void createComparesThePasswordsExactly_data() {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("confirm");
        QTest::addColumn<bool>("same");
        QTest::newRow("the same") << QStringLiteral("Password") << QStringLiteral("Password") << true;
        QTest::newRow("both empty") << QString() << QString() << true;
        // Both spellings have the same hash, as letter case does not count there, yet the dialog
        // must refuse them: it compares the text as typed.
        QTest::newRow("letter case") << QStringLiteral("Password") << QStringLiteral("password") << false;
        QTest::newRow("no confirmation") << QStringLiteral("Password") << QString() << false;
        QTest::newRow("a blank more") << QStringLiteral("Password") << QStringLiteral("Password ") << false;
    }
    void createComparesThePasswordsExactly() {
        QFETCH(QString, password);
        QFETCH(QString, confirm);
        QFETCH(bool, same);
        ScriptedServer server;
        QVERIFY2(server.isListening(), qPrintable(server.failure()));
        Program program;
        QVERIFY(program.connectTo(server));
        program.dialog.show();
        program.type(QStringLiteral("carol"), password, confirm);
        program.click("create");

        if (!same) {
            // click has returned while the box is still open. A box shown with exec would hold the
            // test here until it was answered.
            QMessageBox* box = program.matchError();
            QVERIFY(box != nullptr);
            QVERIFY(box->isVisible());
            QCOMPARE(box->windowTitle(), QStringLiteral("Match error"));
            QCOMPARE(box->text(), QStringLiteral("The passwords do not match, please try again."));
            QCOMPARE(box->standardButtons(), QMessageBox::Ok);
            QCOMPARE(box->windowModality(), Qt::NonModal);
            // Nothing changed and nothing went out: the first message the server sees is a marker of ours.
            QCOMPARE(program.settings.username, QStringLiteral("alice"));
            // Had the refused click sent a create request, its 0x3D would arrive ahead of this
            // 0x00 and fail the script.
            server.expectChatMessage(0x00, QByteArray());
            Frame::send(program.socket, ChatMessageId::Null, QByteArray());
            play(server);
            QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
            QTRY_VERIFY(program.matchError() == nullptr);
            // With the confirmation corrected, the mismatch rows go on to the same create request
            // as the matching ones.
            program.box("passwordConfirm")->setText(password);
            program.click("create");
        }
        // The body is the 20-byte hash and the name with its closing NUL. The size 6, five letters
        // and the NUL, is given because the bare literal would end before the NUL.
        server.expectChatMessage(0x3D, (password.isEmpty() ? EmptyPasswordHash : passwordHash) +
                                           QByteArray("carol\0", 6));
        play(server);
        QVERIFY(program.matchError() == nullptr);
        // Taken into the settings, not into the file.
        QCOMPARE(program.settings.username, QStringLiteral("carol"));
        QCOMPARE(program.settings.password, password);
        QCOMPARE(readFile(program.file.path()), StartFile);
        QVERIFY(program.dialog.isVisible());
    }

    void createTellsTheServersAnswer_data() {
        QTest::addColumn<quint32>("status");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << 0u << QStringLiteral("Account created!");
        QTest::newRow("1") << 1u << QStringLiteral("Account create failed: name too short!");
        QTest::newRow("2") << 2u << QStringLiteral("Account create failed: invalid characters!");
        QTest::newRow("3") << 3u << QStringLiteral("Account create failed: bad words, you bad boy!");
        QTest::newRow("4") << 4u << QStringLiteral("Account create failed: account exists!");
        QTest::newRow("5") << 5u << QStringLiteral("Account create failed: failed!");
    }
    void createTellsTheServersAnswer() {
        QFETCH(quint32, status);
        QFETCH(QString, text);
        ScriptedServer server;
        QVERIFY2(server.isListening(), qPrintable(server.failure()));
        server.expectChatMessage(0x3D, passwordHash + QByteArray("dave\0", 5))
            .sendChatMessage(0x3D, ScriptedServer::dword(status));
        // Only status 0 leads to a logon, which the account creation sends itself through
        // sendLogon: the test clicks nothing but create.
        if (status == 0)
            server.expectChatMessage(0x3A, QByteArray("dave\0", 5));
        Program program;
        QVERIFY(program.connectTo(server));
        program.dialog.show();
        program.type(QStringLiteral("dave"), QStringLiteral("PASSWORD"), QStringLiteral("PASSWORD"));
        program.click("create");
        play(server);
        // For a refused name the script is done once the answer is sent, which can be before the
        // client has read it, so this waits for the line.
        QTRY_VERIFY(program.chat.lines().contains(text));

        QCOMPARE(program.chat.lines(), QStringList{text});
        QCOMPARE(program.chat.runs.last().colour, status == 0 ? Colour::Green : Colour::Red);
        // A refusal also ends the connection; after status 0 it stays open for the logon.
        QCOMPARE(program.socket.isConnected(), status == 0);
        QCOMPARE(readFile(program.file.path()), StartFile);
        QVERIFY(program.dialog.isVisible());
    }

    void logonLogsOnThenSavesTheSettings() {
        ScriptedServer server;
        QVERIFY2(server.isListening(), qPrintable(server.failure()));
        server.expectChatMessage(0x3A, QByteArray("erin\0", 5));
        Program program;
        QVERIFY(program.connectTo(server));
        program.dialog.show();
        // The confirmation is not looked at.
        program.type(QStringLiteral("erin"), QStringLiteral("new pass"), QStringLiteral("anything"));
        program.click("logon");
        play(server);
        QVERIFY(program.matchError() == nullptr);
        QVERIFY(program.dialog.isVisible());

        // Nothing was written before the logon went out; then the new account, the password only
        // protected.
        QCOMPARE(program.fileAtLogon, StartFile);
        QVERIFY(readFile(program.file.path()).contains("\r\nUsername=erin\r\n"));
        QVERIFY(!readFile(program.file.path()).contains("new pass"));
        // Fresh settings, filled by a second SettingsFile on the same path, show what was really
        // stored. It gets the same protector, which has to undo the protection of the password.
        // The accountManager check is for the [Other] entry, which saving must not lose.
        Settings saved;
        SettingsFile(program.file.path(), program.protector, program.messages, program.chat)
            .loadSettings(saved);
        QCOMPARE(saved.username, QStringLiteral("erin"));
        QCOMPARE(saved.password, QStringLiteral("new pass"));
        QVERIFY(saved.accountManager);
    }

    // Create and Logon while nothing can go out: the settings in memory and the file stay as they were.
    void whatDoesNotGoOutChangesNothing_data() {
        QTest::addColumn<QString>("button");
        QTest::newRow("logon") << QStringLiteral("logon");
        QTest::newRow("create") << QStringLiteral("create");
    }
    void whatDoesNotGoOutChangesNothing() {
        QFETCH(QString, button);
        // There is no connectTo here, so the socket is never connected and sendLogon cannot
        // succeed.
        Program program;
        program.dialog.show();
        // The passwords match, so a mismatch cannot be what stops create.
        program.type(QStringLiteral("erin"), QStringLiteral("new pass"), QStringLiteral("new pass"));
        program.click(qPrintable(button));
        QCOMPARE(program.settings.username, QStringLiteral("alice"));
        QCOMPARE(program.settings.password, QStringLiteral("Secret1"));
        QCOMPARE(readFile(program.file.path()), StartFile);
        QVERIFY(program.dialog.isVisible());
    }

    // Each box takes what a message can carry, and not more: the longest name, in characters of three
    // bytes, still goes out in one frame.
    void theBoxesTakeWhatAFrameCarries() {
        ScriptedServer server;
        QVERIFY2(server.isListening(), qPrintable(server.failure()));
        // U+20AC takes three bytes in UTF-8, so n of them with the closing NUL need 3n + 1 bytes.
        // That is the worst case: a character of four bytes counts as two towards the length of a
        // QString.
        const QString longest(Frame::LongestTypedText, QChar(0x20AC));
        server.expectChatMessage(0x3A, textToWire(longest) + '\0');
        Program program;
        QVERIFY(program.connectTo(server));
        program.dialog.show();
        const QString tooLong = longest + QStringLiteral("abc");
        program.type(tooLong, tooLong, tooLong);
        for (const char* name : {"account", "password", "passwordConfirm"})
            QCOMPARE(program.box(name)->text(), longest);
        program.click("logon");
        play(server);
        QCOMPARE(program.settings.username, longest);
    }

    void closeForgetsWhatWasTyped() {
        Program program;
        program.dialog.show();
        program.type(QStringLiteral("frank"), QStringLiteral("typed"), QStringLiteral("typed too"));
        program.click("close");
        QVERIFY(!program.dialog.isVisible());
        QCOMPARE(program.settings.username, QStringLiteral("alice"));
        // Showing the dialog again fills the boxes from the settings anew, so what was typed but
        // not used is gone.
        program.dialog.show();
        QCOMPARE(program.box("account")->text(), QStringLiteral("alice"));
        QCOMPARE(program.box("password")->text(), QStringLiteral("Secret1"));
        QVERIFY(program.box("passwordConfirm")->text().isEmpty());
        QCOMPARE(readFile(program.file.path()), StartFile);
    }
};

QTEST_MAIN(TestAccountManagerDialog)
#include "tst_AccountManagerDialog.moc"
