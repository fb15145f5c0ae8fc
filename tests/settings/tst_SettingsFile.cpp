#include "settings/SettingsFile.h"

#include "base/Colours.h"
#include "settings/ConfigFolder.h"
#include "settings/PasswordProtector.h"
#include "support/FakeMessageBox.h"
#include "support/RecordingChatSink.h"
#include "support/TestFiles.h"

#include <QFile>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/mount.h>
#include <sys/stat.h>

namespace {

int modeOf(const QString& path) {
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
}

const QString UnreadableLine =
    QStringLiteral("The saved password could not be read and must be entered again.\r\n");

// Every field filled with a value of its own.
Settings filled() {
    Settings s;
    s.username = QStringLiteral("alice");
    s.password = QStringLiteral("hunter2");
    s.server = QStringLiteral("chat.example.net");
    s.home = QStringLiteral("Op Kestrel");
    s.idleUse = QStringLiteral("True");
    s.idleType = QStringLiteral("custom");
    s.idleMessage = QStringLiteral("back soon");
    s.lagPlugIcon = QStringLiteral("no");
    s.autoRealm = QStringLiteral("yes");
    s.autoBnet = QStringLiteral("no");
    s.autoClear = QStringLiteral("yes");
    s.talksMessage = QStringLiteral("no");
    s.fontSize = QStringLiteral("10");
    s.accountManager = QStringLiteral("no");
    s.autoChar = QStringLiteral("yes");
    s.realm = QStringLiteral("Europe");
    s.charName = QStringLiteral("Zarra");
    return s;
}

QStringList fields(const Settings& s) {
    return {s.username,    s.password,       s.server,    s.home,     s.idleUse,   s.idleType,
            s.idleMessage, s.lagPlugIcon,    s.autoRealm, s.autoBnet, s.autoClear, s.talksMessage,
            s.fontSize,    s.accountManager, s.autoChar,  s.realm,    s.charName};
}

} // namespace

class TestSettingsFile : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_path;
    QString m_keys;
    FakeMessageBox m_box;
    RecordingChatSink m_chat;

    void put(const QByteArray& bytes) { QVERIFY(writeFile(m_path, bytes)); }
    QByteArray contents() const { return readFile(m_path); }
    QByteArray passwordLine() const {
        const QList<QByteArray> lines = contents().split('\n');
        for (const QByteArray& line : lines) {
            if (line.startsWith("Password="))
                return line.chopped(1); // without the CR
        }
        return QByteArray();
    }
    QList<RecordingChatSink::Run> redRuns() const {
        QList<RecordingChatSink::Run> red;
        for (const auto& run : m_chat.runs) {
            if (run.colour == Colour::Red)
                red.append(run);
        }
        return red;
    }

private slots:
    void init() {
        static int round = 0;
        ++round;
        m_path = m_dir.filePath(QStringLiteral("cfg%1/kestrel.ini").arg(round));
        m_keys = m_dir.filePath(QStringLiteral("keys%1").arg(round));
        QVERIFY(QDir().mkpath(QFileInfo(m_path).absolutePath()));
        m_box = FakeMessageBox();
        m_chat.reset();
    }

    void savingWritesEveryKeyInTableOrder() {
        PasswordProtector protector(m_keys);
        SettingsFile file(m_path, protector, m_box, m_chat);
        file.saveSettings(filled());

        QString text = QString::fromUtf8(contents());
        text.replace(QRegularExpression(QStringLiteral("Password=kp1:[A-Za-z0-9+/=]+\r\n")),
                     QStringLiteral("Password=<protected>\r\n"));
        QCOMPARE(text,
                 QStringLiteral("[Main]\r\nUsername=alice\r\nPassword=<protected>\r\n"
                                "Server=chat.example.net\r\nHome=Op Kestrel\r\n"
                                "[Idle]\r\nUse=True\r\nType=custom\r\nMessage=back soon\r\n"
                                "[Other]\r\nLagPlugIcon=no\r\nAutoRealm=yes\r\nAutoBnet=no\r\n"
                                "AutoClear=yes\r\nTalksMessage=no\r\nFontSize=10\r\nAccountManager=no\r\n"
                                "[AutoChar]\r\nAutoChar=yes\r\nRealm=Europe\r\nCharName=Zarra\r\n"));
        QCOMPARE(modeOf(m_path), 0600);
        QVERIFY(m_chat.runs.isEmpty());
        QVERIFY(m_box.informed.isEmpty());
    }

    void whatIsSavedLoadsBack() {
        PasswordProtector protector(m_keys);
        const Settings saved = filled();
        SettingsFile(m_path, protector, m_box, m_chat).saveSettings(saved);

        Settings loaded;
        PasswordProtector nextRun(m_keys);
        SettingsFile(m_path, nextRun, m_box, m_chat).loadSettings(loaded);
        QCOMPARE(fields(loaded), fields(saved));
        QVERIFY(m_chat.runs.isEmpty());
    }

    void loadingReadsWhatTheFileHolds() {
        put("[main]\nUSERNAME=bob\nserver = host.example \n[Other]\nAutoBnet=Yes\nFontSize=12\n"
            "[Idle]\nMessage=" +
            QByteArray(200, 'm') + "\n");
        PasswordProtector protector(m_keys);
        Settings s = filled();
        SettingsFile(m_path, protector, m_box, m_chat).loadSettings(s);
        QCOMPARE(s.username, QStringLiteral("bob"));
        QCOMPARE(s.server, QStringLiteral("host.example"));
        QCOMPARE(s.password, QString());
        QCOMPARE(s.idleMessage, QString(127, QLatin1Char('m')));
        QCOMPARE(s.fontSize, QStringLiteral("12"));
        QCOMPARE(s.autoBnet, QStringLiteral("Yes"));
        QVERIFY2(!isYes(s.autoBnet), "only the lower-case yes is on");
        // Keys the file does not have are empty, whatever the struct held before.
        QCOMPARE(s.home, QString());
        QCOMPARE(s.idleUse, QString());
        QVERIFY(m_chat.runs.isEmpty());
    }

    void aFileWithoutAutoCharGivesNoAutomaticRealmLogon() {
        put("[Main]\r\nUsername=alice\r\n[Other]\r\nAutoRealm=yes\r\n");
        PasswordProtector protector(m_keys);
        Settings s = filled();
        SettingsFile(m_path, protector, m_box, m_chat).loadSettings(s);
        QCOMPARE(s.autoChar, QString());
        QCOMPARE(s.realm, QString());
        QCOMPARE(s.charName, QString());
        QVERIFY(!isYes(s.autoChar));
    }

    void aMissingFileLoadsEmpty() {
        PasswordProtector protector(m_keys);
        Settings s = filled();
        SettingsFile(m_dir.filePath(QStringLiteral("nowhere/kestrel.ini")), protector, m_box, m_chat)
            .loadSettings(s);
        QCOMPARE(fields(s), QStringList(17, QString()));
        QVERIFY(m_chat.runs.isEmpty());
    }

    void yesNoValues_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("on");
        QTest::newRow("yes") << "yes" << true;
        QTest::newRow("Yes") << "Yes" << false;
        QTest::newRow("YES") << "YES" << false;
        QTest::newRow("no") << "no" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("True") << "True" << false;
        QTest::newRow("1") << "1" << false;
        QTest::newRow("yes with a blank") << "yes " << false;
        QTest::newRow("yesno") << "yesno" << false;
    }
    void yesNoValues() {
        QFETCH(QString, value);
        QFETCH(bool, on);
        QCOMPARE(::isYes(value), on);
    }

    void savingKeepsForeignLinesAndAddsMissingSections() {
        const QByteArray foreign = "; my settings\r\n[Main]\r\nUsername=old\r\nNickname=kept\r\n\r\n"
                                   "[Plugins]\r\nWinamp=on\r\n";
        put(foreign);
        PasswordProtector protector(m_keys);
        Settings s = filled();
        s.password.clear();
        SettingsFile(m_path, protector, m_box, m_chat).saveSettings(s);
        QCOMPARE(QString::fromUtf8(contents()),
                 QStringLiteral("; my settings\r\n[Main]\r\nUsername=alice\r\nNickname=kept\r\nPassword=\r\n"
                                "Server=chat.example.net\r\nHome=Op Kestrel\r\n\r\n[Plugins]\r\nWinamp=on\r\n"
                                "[Idle]\r\nUse=True\r\nType=custom\r\nMessage=back soon\r\n"
                                "[Other]\r\nLagPlugIcon=no\r\nAutoRealm=yes\r\nAutoBnet=no\r\n"
                                "AutoClear=yes\r\nTalksMessage=no\r\nFontSize=10\r\nAccountManager=no\r\n"
                                "[AutoChar]\r\nAutoChar=yes\r\nRealm=Europe\r\nCharName=Zarra\r\n"));
    }

    void thePasswordIsOnlyWrittenProtected_data() {
        QTest::addColumn<QString>("password");
        QTest::newRow("short") << QStringLiteral("hunter2");
        QTest::newRow("not ASCII") << QStringLiteral("s\u00E9same \u00FCber");
        // Its protected form is far longer than 127 characters.
        QTest::newRow("200 characters") << QString(200, QLatin1Char('p'));
    }
    void thePasswordIsOnlyWrittenProtected() {
        QFETCH(QString, password);
        PasswordProtector protector(m_keys);
        Settings s = filled();
        s.password = password;
        SettingsFile(m_path, protector, m_box, m_chat).saveSettings(s);

        QVERIFY(passwordLine().startsWith("Password=kp1:"));
        QVERIFY(!contents().contains(password.toUtf8()));

        Settings loaded;
        SettingsFile(m_path, protector, m_box, m_chat).loadSettings(loaded);
        QCOMPARE(loaded.password, password);
        QVERIFY(m_chat.runs.isEmpty());
    }

    void anUnchangedPasswordLeavesTheFileAsItWas() {
        PasswordProtector protector(m_keys);
        SettingsFile file(m_path, protector, m_box, m_chat);
        Settings s = filled();
        file.saveSettings(s);
        const QByteArray first = contents();
        file.saveSettings(s);
        QCOMPARE(contents(), first);

        Settings loaded;
        SettingsFile again(m_path, protector, m_box, m_chat);
        again.loadSettings(loaded);
        again.saveSettings(loaded);
        QCOMPARE(contents(), first);

        loaded.password = QStringLiteral("changed");
        again.saveSettings(loaded);
        QVERIFY(contents() != first);
        SettingsFile(m_path, protector, m_box, m_chat).loadSettings(loaded);
        QCOMPARE(loaded.password, QStringLiteral("changed"));
    }

    void aClearPasswordIsTakenAndWrittenBackProtected() {
        put("[Main]\r\nUsername=alice\r\nPassword=hunter2\r\n");
        PasswordProtector protector(m_keys);
        SettingsFile file(m_path, protector, m_box, m_chat);
        Settings s;
        file.loadSettings(s);
        QCOMPARE(s.password, QStringLiteral("hunter2"));
        QVERIFY(m_chat.runs.isEmpty());

        QVERIFY(file.saveSettings(s));
        QVERIFY(passwordLine().startsWith("Password=kp1:"));
        QVERIFY(!contents().contains("hunter2"));

        Settings loaded;
        SettingsFile(m_path, protector, m_box, m_chat).loadSettings(loaded);
        QCOMPARE(loaded.password, QStringLiteral("hunter2"));
    }

    void aClearPasswordIsCutLikeAnyValue() {
        put("[Main]\r\nPassword=" + QByteArray(150, 'c') + "\r\n");
        PasswordProtector protector(m_keys);
        Settings s;
        SettingsFile(m_path, protector, m_box, m_chat).loadSettings(s);
        QCOMPARE(s.password, QString(127, QLatin1Char('c')));
    }

    void anUnopenablePasswordIsEmptyAndToldOnce_data() {
        QTest::addColumn<bool>("otherUsersKey");
        QTest::newRow("damaged text") << false;
        QTest::newRow("another user's key") << true;
    }
    void anUnopenablePasswordIsEmptyAndToldOnce() {
        QFETCH(bool, otherUsersKey);
        QByteArray stored;
        {
            PasswordProtector theirs(otherUsersKey ? m_keys + QStringLiteral("-other") : m_keys);
            stored = theirs.protect(QStringLiteral("hunter2")).toUtf8();
        }
        if (!otherUsersKey)
            stored.chop(6);
        put("[Main]\r\nUsername=alice\r\nPassword=" + stored + "\r\nServer=s\r\n");

        PasswordProtector mine(m_keys);
        SettingsFile file(m_path, mine, m_box, m_chat);
        Settings s;
        file.loadSettings(s);
        QCOMPARE(s.password, QString());
        QCOMPARE(s.username, QStringLiteral("alice"));
        QCOMPARE(s.server, QStringLiteral("s"));
        QCOMPARE(redRuns(), (QList<RecordingChatSink::Run>{{UnreadableLine, Colour::Red}}));
        QCOMPARE(m_chat.lines(), QStringList{UnreadableLine.chopped(2)});
        QVERIFY(m_box.informed.isEmpty());

        // Saving without a new password keeps the unreadable value as it was.
        file.saveSettings(s);
        QCOMPARE(passwordLine(), "Password=" + stored);
        QCOMPARE(redRuns().size(), 1);

        // A password entered again replaces it.
        s.password = QStringLiteral("entered again");
        file.saveSettings(s);
        Settings loaded;
        SettingsFile(m_path, mine, m_box, m_chat).loadSettings(loaded);
        QCOMPARE(loaded.password, QStringLiteral("entered again"));
        QCOMPARE(redRuns().size(), 1);
    }

    void aPasswordThatCannotBeProtectedIsNotWritten() {
        put("[Main]\r\nPassword=hunter2\r\n");
        QVERIFY(QDir().mkpath(m_keys));
        QVERIFY(writeFile(m_keys + QStringLiteral("/password.key"), "too short"));

        PasswordProtector protector(m_keys);
        SettingsFile file(m_path, protector, m_box, m_chat);
        Settings s;
        file.loadSettings(s);
        QCOMPARE(s.password, QStringLiteral("hunter2"));
        s.password = QStringLiteral("a new one");
        QVERIFY(!file.saveSettings(s));
        QVERIFY(!contents().contains("a new one"));
        QCOMPARE(passwordLine(), QByteArray("Password=hunter2"));
        QVERIFY(contents().contains("[AutoChar]"));
        const auto red = redRuns();
        QCOMPARE(red.size(), 1);
        QVERIFY(red[0].text.contains(protector.keyFilePath()));
        QVERIFY(red[0].text.contains(QStringLiteral("not saved")));
    }

    void aFailedSaveIsToldOnceNamingTheFile() {
        // The settings folder's place is taken by a file, so no key can be written.
        const QString blocked = m_dir.filePath(QStringLiteral("blocked"));
        QFile blocker(blocked);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        const QString path = blocked + QStringLiteral("/kestrel.ini");

        PasswordProtector protector(m_keys);
        SettingsFile file(path, protector, m_box, m_chat);
        QVERIFY(!file.writeSetting(QStringLiteral("Main"), QStringLiteral("Username"), QStringLiteral("a")));
        QVERIFY(!file.saveSettings(filled()));
        const auto red = redRuns();
        QCOMPARE(red.size(), 1);
        QCOMPARE(red[0].text,
                 QStringLiteral("The settings could not be saved to ") + path + QStringLiteral(".\r\n"));
        QVERIFY(m_box.informed.isEmpty());

        file.saveSettings(filled());
        QCOMPARE(redRuns().size(), 2);
    }

    void theFolderIsMadeOnFirstWrite() {
        const QString folder = m_dir.filePath(QStringLiteral("first/kestrel"));
        PasswordProtector protector(m_keys);
        SettingsFile file(folder + QStringLiteral("/kestrel.ini"), protector, m_box, m_chat);
        QVERIFY(
            file.writeSetting(QStringLiteral("Main"), QStringLiteral("Username"), QStringLiteral("alice")));
        QCOMPARE(modeOf(folder), 0700);
        QCOMPARE(modeOf(file.path()), 0600);
        QCOMPARE(file.readSetting(QStringLiteral("main"), QStringLiteral("username")),
                 QStringLiteral("alice"));
    }

    // On a file system with no room left, a save fails as a whole: the old file stays byte for byte,
    // nothing is half written, and the failure is told and returned.
    void aFullFileSystemKeepsTheOldFile() {
        const QString mountPoint = m_dir.filePath(QStringLiteral("full"));
        QVERIFY(QDir().mkpath(mountPoint));
        if (::mount("tmpfs", QFile::encodeName(mountPoint).constData(), "tmpfs", 0, "size=64k,mode=0700") !=
            0)
            QSKIP("a 64 KiB tmpfs cannot be mounted here (this test needs root); the full file system "
                  "case is not tested");
        const auto unmount =
            qScopeGuard([&mountPoint] { ::umount2(QFile::encodeName(mountPoint).constData(), MNT_DETACH); });

        const QString path = mountPoint + QStringLiteral("/kestrel.ini");
        PasswordProtector protector(m_keys);
        SettingsFile file(path, protector, m_box, m_chat);
        Settings s = filled();
        QVERIFY(file.saveSettings(s));
        const QByteArray before = readFile(path);
        QVERIFY(before.size() > 300);

        // Fill every block that is left.
        QFile filler(mountPoint + QStringLiteral("/filler"));
        QVERIFY(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const QByteArray block(4096, 'f');
        while (filler.write(block) == block.size()) {
        }
        filler.close();

        s.home = QStringLiteral("Somewhere else");
        s.idleMessage = QString(100, QLatin1Char('x'));
        QVERIFY(!file.saveSettings(s));
        QCOMPARE(readFile(path), before);
        QCOMPARE(QDir(mountPoint).entryList(QDir::Files | QDir::Hidden),
                 (QStringList{"filler", "kestrel.ini"}));
        const auto red = redRuns();
        QCOMPARE(red.size(), 1);
        QCOMPARE(red[0].text,
                 QStringLiteral("The settings could not be saved to ") + path + QStringLiteral(".\r\n"));
    }

    // A value longer than what is read goes back to the file whole while the program did not change it.
    void aLongValueIsWrittenBackWhole() {
        const QByteArray message(200, 'm');
        const QByteArray server(130, 's');
        put("[Main]\r\nUsername=alice\r\nServer=" + server + "\r\n[Idle]\r\nMessage=" + message + "\r\n");
        PasswordProtector protector(m_keys);
        SettingsFile file(m_path, protector, m_box, m_chat);
        Settings s;
        file.loadSettings(s);
        QCOMPARE(s.idleMessage, QString(127, QLatin1Char('m')));
        s.server = QStringLiteral("changed.example"); // changed: written as it now is
        QVERIFY(file.saveSettings(s));
        QVERIFY2(contents().contains("\r\nMessage=" + message + "\r\n"), contents().constData());
        QVERIFY(contents().contains("\r\nServer=changed.example\r\n"));

        // Once changed, the new value is written, even when it is the read value's head.
        s.idleMessage = QString(120, QLatin1Char('m'));
        QVERIFY(file.saveSettings(s));
        QVERIFY(contents().contains("\r\nMessage=" + QByteArray(120, 'm') + "\r\n"));
        QVERIFY(!contents().contains(QByteArray(121, 'm')));
    }

    // A key file or key folder that others could read is made private before the key is used, and the
    // user is told once.
    void anOpenKeyIsMadePrivate() {
        {
            PasswordProtector first(m_keys);
            Settings s = filled();
            SettingsFile(m_path, first, m_box, m_chat).saveSettings(s);
        }
        const QString keyFile = m_keys + QStringLiteral("/password.key");
        QVERIFY(QFile::setPermissions(keyFile, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                   QFileDevice::ReadGroup | QFileDevice::ReadOther));
        QVERIFY(QFile::setPermissions(m_keys, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                  QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                                                  QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                                  QFileDevice::ExeOther));
        QCOMPARE(modeOf(keyFile), 0644);
        QCOMPARE(modeOf(m_keys), 0755);
        m_chat.reset();

        PasswordProtector protector(m_keys);
        SettingsFile file(m_path, protector, m_box, m_chat);
        Settings s;
        file.loadSettings(s);
        QCOMPARE(s.password, QStringLiteral("hunter2"));
        QCOMPARE(modeOf(keyFile), 0600);
        QCOMPARE(modeOf(m_keys), 0700);
        QCOMPARE(m_chat.lines(),
                 QStringList{QStringLiteral("The password key in ") + m_keys +
                             QStringLiteral(" could be read by other users; it is now private to you.")});
        QCOMPARE(m_chat.runs.last().colour, Colour::Grey);

        // Already private: nothing more to say.
        SettingsFile(m_path, protector, m_box, m_chat).loadSettings(s);
        PasswordProtector again(m_keys);
        SettingsFile(m_path, again, m_box, m_chat).loadSettings(s);
        QCOMPARE(m_chat.lines().size(), 1);
    }

    void anUnreadablePasswordIsToldAsSuch() {
        put("[Main]\r\nPassword=kp1:AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA\r\n");
        PasswordProtector protector(m_keys);
        SettingsFile file(m_path, protector, m_box, m_chat);
        Settings s;
        file.loadSettings(s);
        QVERIFY(file.passwordUnreadable());
        s.password = QStringLiteral("entered");
        QVERIFY(file.saveSettings(s));
        QVERIFY(!file.passwordUnreadable());

        put("[Main]\r\nPassword=clear\r\n");
        file.loadSettings(s);
        QVERIFY(!file.passwordUnreadable());
    }

    void theDefaultPathIsInTheConfigFolder() {
        QCOMPARE(SettingsFile::defaultPath(), ConfigFolder::filePath(QStringLiteral("kestrel.ini")));
    }

    void idleUse_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("on");
        QTest::newRow("True") << "True" << true;
        QTest::newRow("False") << "False" << false;
        QTest::newRow("true") << "true" << true;
        QTest::newRow("FALSE") << "FALSE" << false;
        QTest::newRow("1") << "1" << true;
        QTest::newRow("-1") << "-1" << true;
        QTest::newRow("0") << "0" << false;
        QTest::newRow("2.5") << "2.5" << true;
        QTest::newRow("0.0") << "0.0" << false;
        QTest::newRow("blanks") << " True " << true;
        QTest::newRow("empty, as in a new file") << "" << false;
        QTest::newRow("yes") << "yes" << false;
        QTest::newRow("text") << "on" << false;
        QTest::newRow("nan") << "nan" << false;
        QTest::newRow("inf") << "inf" << false;
    }
    void idleUse() {
        QFETCH(QString, value);
        QFETCH(bool, on);
        QCOMPARE(idleUseIsOn(value), on);
    }

    void fontSize_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<double>("points");
        QTest::newRow("8") << "8" << 8.0;
        QTest::newRow("10") << "10" << 10.0;
        QTest::newRow("12") << "12" << 12.0;
        QTest::newRow("fraction") << "8.25" << 8.25;
        QTest::newRow("blanks") << " 10 " << 10.0;
        QTest::newRow("smallest") << "4" << 4.0;
        QTest::newRow("largest") << "72" << 72.0;
        QTest::newRow("empty") << "" << 8.25;
        QTest::newRow("text") << "big" << 8.25;
        QTest::newRow("comma") << "10,5" << 8.25;
        QTest::newRow("zero") << "0" << 8.25;
        QTest::newRow("negative") << "-10" << 8.25;
        QTest::newRow("too small") << "3.9" << 8.25;
        QTest::newRow("too large") << "1000" << 8.25;
        QTest::newRow("nan") << "nan" << 8.25;
        QTest::newRow("inf") << "inf" << 8.25;
    }
    void fontSize() {
        QFETCH(QString, value);
        QFETCH(double, points);
        QCOMPARE(fontSizePoints(value), points);
    }
};

QTEST_GUILESS_MAIN(TestSettingsFile)
#include "tst_SettingsFile.moc"
