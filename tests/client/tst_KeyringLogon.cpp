/*
 * Tests how a client logs on when its settings file names the desktop's keyring as the place of
 * the password, which loadSettings then fetches asynchronously. A helper lets a first client save
 * the password, then gives its settings file to the client under test. The tests drive that client
 * and read the outcome from the fake chat socket, the recorded chat and the session's pending
 * flag. Time limits follow a clock moved by hand, while the keyring's answers need real time and a
 * running event loop. One secret service is shared by all tests.
 */
#include "base/Colours.h"
#include "support/ClientHarness.h"
#include "support/FakeSocket.h"
#include "support/SecretService.h"
#include "support/TestFiles.h"

#include <QtTest>

namespace {

const QString Password = QStringLiteral("Secret1");
// The line ends directly after the colon, so a match shows that the entry names the keyring and
// holds no password text.
const QString Marker = QStringLiteral("Password=keyring:\r\n");
const QString Waiting = QStringLiteral("Waiting for the saved password from the desktop's keyring...");

QString iniOf(const ClientHarness<FakeSocket>& program) {
    return program.folder.filePath(QStringLiteral("kestrel.ini"));
}

// Gives one entry per red run, so a test can count the failures reported so far by the list's
// size.
QStringList redLines(const RecordingChatSink& chat) {
    QStringList lines;
    for (const RecordingChatSink::Run& run : chat.runs) {
        if (run.colour == Colour::Red)
            lines << run.text.trimmed();
    }
    return lines;
}

} // namespace

// The logon of a program whose saved password is in the desktop's keyring: a real gnome-keyring-daemon
// on the test's bus.
class TestKeyringLogon : public QObject {
    Q_OBJECT
    SecretService m_service;

    // A settings file whose password a run before saved in the keyring, in `program`'s folder.
    bool savedInKeyring(ClientHarness<FakeSocket>& program, const char* account) {
        const QByteArray ini = "[Main]\r\nUsername=" + QByteArray(account) + "\r\nServer=127.0.0.122\r\n";
        ClientHarness<FakeSocket> before;
        if (!writeFile(iniOf(before), ini))
            return false;
        before.client.loadSettings();
        before.client.settings.password = Password;
        // The marker can reach the file after saveSettings has returned, so the file is read again
        // for up to 10 s. Copying it sooner could hand over settings without the marker.
        if (!before.client.saveSettings() ||
            !QTest::qWaitFor([&] { return readText(iniOf(before)).contains(Marker); }, 10000))
            return false;
        // Only the file is passed on, so `program` has to ask the keyring for the password itself.
        return writeFile(iniOf(program), readFile(iniOf(before)));
    }

private slots:
    // Qt Test runs no test function when initTestCase fails, so without the service the tests stop
    // here.
    void initTestCase() { QVERIFY(m_service.start()); }

    void theLogonWaitsForThePassword() {
        ClientHarness<FakeSocket> program;
        QVERIFY(savedInKeyring(program, "alice"));
        program.client.loadSettings();
        QVERIFY(program.client.session.savedPasswordPending);
        QVERIFY(program.client.settings.password.isEmpty());
        QVERIFY(program.chat.lines().contains(
            QStringLiteral("The saved password is kept in the desktop's keyring.")));

        program.client.connectByUser();
        QCOMPARE(program.chatSocket.connectCount, 0);
        QCOMPARE(program.chat.lines().last(), Waiting);
        // The waiting macro runs the event loop, where the keyring's answer can arrive; the held
        // connect then goes out without a second connectByUser.
        QTRY_COMPARE_WITH_TIMEOUT(program.chatSocket.connectCount, 1, 10000);
        QCOMPARE(program.client.settings.password, Password);
        QVERIFY(redLines(program.chat).isEmpty());
    }

    void theWaitHasATimeLimit() {
        ClientHarness<FakeSocket> program;
        QVERIFY(savedInKeyring(program, "bob"));
        program.client.loadSettings();
        program.client.connectByUser();
        // The jump takes no real time, so the limit runs out while the keyring's answer is still
        // outstanding.
        program.clock.advance(Logon::PasswordWaitLimitMs);
        QCOMPARE(redLines(program.chat).size(), 1);
        QVERIFY(redLines(program.chat)
                    .first()
                    .startsWith(
                        QStringLiteral("The desktop's keyring gave no saved password within 60 seconds")));
        // The password that comes after the time limit is kept for the next connect, but starts none.
        QTRY_VERIFY_WITH_TIMEOUT(!program.client.session.savedPasswordPending, 10000);
        QCOMPARE(program.client.settings.password, Password);
        QCOMPARE(program.chatSocket.connectCount, 0);
        program.client.connectByUser();
        // Compared without waiting: the password is already in the settings, so this connect
        // starts at once.
        QCOMPARE(program.chatSocket.connectCount, 1);
    }

    // With a keyring running, PasswordStore=file keeps the password in the protected file form.
    void theFileFormCanBeChosen() {
        ClientHarness<FakeSocket> program;
        QVERIFY(writeFile(iniOf(program), "[Main]\r\nUsername=carol\r\n[Kestrel]\r\nPasswordStore=file\r\n"));
        program.client.loadSettings();
        program.client.settings.password = Password;
        QVERIFY(program.client.saveSettings());
        // Unlike the keyring form, this one is in the file as soon as saveSettings returns, so no
        // wait is needed.
        QVERIFY(readText(iniOf(program)).contains(QStringLiteral("Password=kp1:")));
        QVERIFY(program.chat.lines().last().startsWith(
            QStringLiteral("PasswordStore=file: the saved password is kept in the settings file")));
        QCOMPARE(program.chat.runs.last().colour, Colour::Grey);
    }

    // Last: the keyring stays locked. The read is refused with one red line, and there is no logon
    // with an empty password; a connect asks the keyring again.
    void aLockedKeyringGivesNoLogon() {
        ClientHarness<FakeSocket> program;
        QVERIFY(savedInKeyring(program, "dave"));
        // The lock has to follow the save above, which needs an open keyring. Qt Test runs slots
        // in the order of declaration, so a test added below this one would find the keyring
        // locked.
        QVERIFY(SecretService::lock());
        program.client.loadSettings();
        program.client.connectByUser();
        QTRY_VERIFY_WITH_TIMEOUT(!program.client.session.savedPasswordPending, 10000);
        QCOMPARE(redLines(program.chat).size(), 1);
        QVERIFY(redLines(program.chat)
                    .first()
                    .startsWith(QStringLiteral("The desktop's keyring refused the saved password")));
        QCOMPARE(program.chatSocket.connectCount, 0);
        QCOMPARE(program.shell.caption(), Logon::notConnectedCaption());

        program.client.connectByUser();
        QVERIFY(program.client.session.savedPasswordPending);
        // The chat is not cleared between the connects, so the second refusal raises the count
        // from 1 to 2.
        QTRY_COMPARE_WITH_TIMEOUT(redLines(program.chat).size(), 2, 10000);
        QCOMPARE(program.chatSocket.connectCount, 0);
    }
};

QTEST_GUILESS_MAIN(TestKeyringLogon)
#include "tst_KeyringLogon.moc"
