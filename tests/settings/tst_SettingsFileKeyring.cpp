#include "settings/SettingsFile.h"

#include "base/Colours.h"
#include "settings/KeyringPasswordStore.h"
#include "settings/PasswordProtector.h"
#include "support/FakeMessageBox.h"
#include "support/RecordingChatSink.h"
#include "support/SecretService.h"
#include "support/TestFiles.h"

#include <QDirIterator>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString Password = QStringLiteral("hunter2 \u00E4");

// The settings file of one run of the program, with the keyring in use or without one; its protector
// keeps the key in `keyFolder`.
struct Run {
    Run(const QString& path, const QString& keyFolder, bool withKeyring)
        : protector(keyFolder)
        , file(path, protector, messageBox, chat) {
        if (withKeyring)
            file.usePasswordStore(&keyring, SettingsFile::PasswordForm::Keyring);
        file.setPasswordSettled([this](const std::optional<QString>& password) {
            settled = true;
            given = password;
        });
    }

    RecordingChatSink chat;
    FakeMessageBox messageBox;
    PasswordProtector protector;
    KeyringPasswordStore keyring;
    SettingsFile file;
    // The pending read ended, with this password.
    bool settled = false;
    std::optional<QString> given;

    QStringList linesIn(quint32 colour) const {
        QStringList lines;
        for (const RecordingChatSink::Run& run : chat.runs) {
            if (run.colour == colour)
                lines << run.text.trimmed();
        }
        return lines;
    }
};

Settings account(const char* name) {
    Settings settings;
    settings.username = QString::fromLatin1(name);
    settings.password = Password;
    settings.server = QStringLiteral("chat.example.net");
    return settings;
}

// The file's Password line.
QString passwordLine(const QString& path) {
    const QStringList lines = readText(path).split(QStringLiteral("\r\n"));
    for (const QString& line : lines) {
        if (line.startsWith(QStringLiteral("Password=")))
            return line;
    }
    return QString();
}

// Whether any file below the test's home, config and data folders, or below `folder`, holds `bytes`.
bool anyFileHolds(const QString& folder, const QByteArray& bytes) {
    const QStringList roots = {folder, qEnvironmentVariable("HOME"), qEnvironmentVariable("XDG_CONFIG_HOME"),
                               qEnvironmentVariable("XDG_DATA_HOME")};
    for (const QString& root : roots) {
        QDirIterator files(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            if (readFile(files.next()).contains(bytes))
                return true;
        }
    }
    return false;
}

} // namespace

class TestSettingsFileKeyring : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    SecretService m_service;

    QString ini(const char* name) const { return m_dir.filePath(QString::fromLatin1(name) + ".ini"); }
    QString keyFolder() const { return m_dir.filePath(QStringLiteral("key")); }

    // Saves `settings` with the keyring in use and waits until the file says the password is there.
    bool savedInKeyring(const QString& path, const Settings& settings) {
        Run run(path, keyFolder(), true);
        return run.file.saveSettings(settings) &&
               QTest::qWaitFor(
                   [&] { return readText(path).contains(QStringLiteral("Password=keyring:\r\n")); }, 10000) &&
               run.linesIn(Colour::Red).isEmpty();
    }

private slots:
    void initTestCase() { QVERIFY(m_service.start()); }

    void thePasswordLivesInTheKeyring() {
        const QString path = ini("lives");
        {
            Run first(path, keyFolder(), true);
            QVERIFY(first.file.saveSettings(account("alice")));
            QTRY_VERIFY_WITH_TIMEOUT(readText(path).contains(QStringLiteral("Password=keyring:\r\n")), 10000);
            QCOMPARE(first.linesIn(Colour::Grey),
                     QStringList{QStringLiteral("The saved password is kept in the desktop's keyring.")});
            QVERIFY(first.linesIn(Colour::Red).isEmpty());
        }
        QVERIFY(!anyFileHolds(m_dir.path(), Password.toUtf8()));
        QVERIFY(!readText(path).contains(QStringLiteral("kp1:")));
        QVERIFY2(!QFile::exists(keyFolder() + QStringLiteral("/password.key")), "no key file is made");

        // The next run reads it from the keyring; until then the password is empty.
        Run next(path, keyFolder(), true);
        Settings loaded;
        next.file.loadSettings(loaded);
        QVERIFY(loaded.password.isEmpty());
        QVERIFY(next.file.passwordPending());
        QTRY_VERIFY_WITH_TIMEOUT(next.settled, 10000);
        QCOMPARE(next.given, std::optional<QString>(Password));
        QVERIFY(!next.file.passwordPending());
        QVERIFY(!next.file.passwordUnreadable());
        QCOMPARE(loaded.username, QStringLiteral("alice"));

        // Saved again unchanged, the file is as it was.
        const QByteArray before = readFile(path);
        loaded.password = *next.given;
        QVERIFY(next.file.saveSettings(loaded));
        QCOMPARE(readFile(path), before);
    }

    // Another password, or the same one for another account or server, replaces what the keyring holds
    // for the file; the file keeps its marker.
    void aChangeGoesToTheKeyring_data() {
        QTest::addColumn<QString>("username");
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("password");
        QTest::newRow("password") << QStringLiteral("frank") << QStringLiteral("chat.example.net")
                                  << QStringLiteral("another one");
        QTest::newRow("account") << QStringLiteral("frank2") << QStringLiteral("chat.example.net")
                                 << Password;
        QTest::newRow("server") << QStringLiteral("frank") << QStringLiteral("other.example.net") << Password;
    }
    void aChangeGoesToTheKeyring() {
        QFETCH(QString, username);
        QFETCH(QString, server);
        QFETCH(QString, password);
        const QString path = ini("change");
        QVERIFY(savedInKeyring(path, account("frank")));
        Settings settings;
        {
            Run run(path, keyFolder(), true);
            run.file.loadSettings(settings);
            QTRY_VERIFY_WITH_TIMEOUT(run.settled, 10000);
            settings.username = username;
            settings.server = server;
            settings.password = password;
            QVERIFY(run.file.saveSettings(settings));
            QVERIFY(run.file.passwordWriting());
            QTRY_VERIFY_WITH_TIMEOUT(!run.file.passwordWriting(), 10000);
            QVERIFY(run.linesIn(Colour::Red).isEmpty());
            QVERIFY(readText(path).contains(QStringLiteral("Password=keyring:\r\n")));
        }
        Run next(path, keyFolder(), true);
        next.file.loadSettings(settings);
        QTRY_VERIFY_WITH_TIMEOUT(next.settled, 10000);
        QCOMPARE(next.given, std::optional<QString>(password));
        QVERIFY(!anyFileHolds(m_dir.path(), password.toUtf8()));
    }

    // A file of today, its password protected or clear, gives the password at once, and it moves into
    // the keyring.
    void anOldPasswordMovesIntoTheKeyring_data() {
        QTest::addColumn<bool>("protectedForm");
        QTest::newRow("kp1") << true;
        QTest::newRow("clear") << false;
    }
    void anOldPasswordMovesIntoTheKeyring() {
        QFETCH(bool, protectedForm);
        const QString path = ini(protectedForm ? "kp1" : "clear");
        const QString oldKeys = m_dir.filePath(QStringLiteral("oldkey"));
        if (protectedForm) {
            Run old(path, oldKeys, false);
            QVERIFY(old.file.saveSettings(account("carol")));
            QVERIFY(readText(path).contains(QStringLiteral("Password=kp1:")));
        } else {
            QVERIFY(writeFile(path, "[Main]\r\nUsername=carol\r\nPassword=" + Password.toUtf8() +
                                        "\r\nServer=chat.example.net\r\n"));
        }

        Run run(path, oldKeys, true);
        Settings loaded;
        run.file.loadSettings(loaded);
        QCOMPARE(loaded.password, Password);
        QVERIFY(!run.file.passwordPending());
        // A save while it moves leaves the file's password as it was.
        const QString before = passwordLine(path);
        QVERIFY(run.file.saveSettings(loaded));
        QCOMPARE(passwordLine(path), before);
        QTRY_VERIFY_WITH_TIMEOUT(readText(path).contains(QStringLiteral("Password=keyring:\r\n")), 10000);
        QVERIFY(!readText(path).contains(QStringLiteral("kp1:")));
        QVERIFY(!readText(path).contains(Password));
        QVERIFY(run.linesIn(Colour::Grey)
                    .contains(QStringLiteral("The saved password moved into the desktop's keyring; the "
                                             "settings file no longer holds it.")));
        QVERIFY(run.linesIn(Colour::Red).isEmpty());

        // The keyring gives it back without the key file.
        QVERIFY(QDir(oldKeys).removeRecursively());
        Run next(path, oldKeys, true);
        next.file.loadSettings(loaded);
        QTRY_VERIFY_WITH_TIMEOUT(next.settled, 10000);
        QCOMPARE(next.given, std::optional<QString>(Password));
    }

    // Last of those with a keyring, which stays locked.
    // A locked keyring that is not unlocked gives one red line and an unreadable password, and the
    // file keeps its marker while no other password is entered.
    void aLockedKeyringIsTold() {
        const QString path = ini("locked");
        QVERIFY(savedInKeyring(path, account("dave")));
        QVERIFY(SecretService::lock());

        Run run(path, keyFolder(), true);
        Settings loaded;
        run.file.loadSettings(loaded);
        QTRY_VERIFY_WITH_TIMEOUT(run.settled, 10000);
        QVERIFY(!run.given);
        QVERIFY(run.file.passwordUnreadable());
        const QStringList red = run.linesIn(Colour::Red);
        QCOMPARE(red.size(), 1);
        QVERIFY2(red.first().startsWith(QStringLiteral("The desktop's keyring refused the saved password")),
                 qPrintable(red.first()));

        QVERIFY(run.file.saveSettings(loaded));
        QVERIFY(readText(path).contains(QStringLiteral("Password=keyring:\r\n")));
        QCOMPARE(run.linesIn(Colour::Red).size(), 1);

        // A password entered then that the keyring does not take leaves the file as it was.
        loaded.password = QStringLiteral("entered");
        QVERIFY(run.file.saveSettings(loaded));
        QTRY_VERIFY_WITH_TIMEOUT(!run.file.passwordWriting(), 10000);
        QCOMPARE(run.linesIn(Colour::Red).size(), 2);
        QVERIFY2(run.linesIn(Colour::Red)
                     .last()
                     .startsWith(QStringLiteral("The password could not be saved in the desktop's keyring")),
                 qPrintable(run.linesIn(Colour::Red).last()));
        QVERIFY(readText(path).contains(QStringLiteral("Password=keyring:\r\n")));
    }

    // Without a keyring in use a file whose password is in the keyring says so, and keeps its marker
    // until another password is entered, which is then kept in the protected form.
    void theMarkerWithoutAKeyring() {
        const QString path = ini("nokeyring");
        QVERIFY(
            writeFile(path, "[Main]\r\nUsername=erin\r\nPassword=keyring:\r\nServer=chat.example.net\r\n"));
        Run run(path, keyFolder(), false);
        Settings loaded;
        run.file.loadSettings(loaded);
        QVERIFY(loaded.password.isEmpty());
        QVERIFY(!run.file.passwordPending());
        QVERIFY(run.file.passwordUnreadable());
        QCOMPARE(
            run.linesIn(Colour::Red),
            QStringList{QStringLiteral("The saved password is in the desktop's keyring, which is not in use, "
                                       "and must be entered again.")});
        QVERIFY(run.file.saveSettings(loaded));
        QVERIFY(readText(path).contains(QStringLiteral("Password=keyring:\r\n")));

        loaded.password = Password;
        QVERIFY(run.file.saveSettings(loaded));
        QVERIFY(readText(path).contains(QStringLiteral("Password=kp1:")));
        QVERIFY(!run.file.passwordUnreadable());
    }
};

QTEST_GUILESS_MAIN(TestSettingsFileKeyring)
#include "tst_SettingsFileKeyring.moc"
