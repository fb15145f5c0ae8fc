#include "settings/SettingsFile.h"

#include "base/Colours.h"
#include "settings/ConfigFolder.h"
#include "settings/PasswordProtector.h"
#include "support/FakeMessageBox.h"
#include "support/RecordingChatSink.h"
#include "support/TestFiles.h"

#include <QFile>
#include <QFileInfo>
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
    s.idleUse = true;
    s.idleType = IdleType::Custom;
    s.idleMessage = QStringLiteral("back soon");
    s.lagPlugIcon = false;
    s.autoRealm = true;
    s.autoBnet = false;
    s.autoClear = true;
    s.talksMessage = false;
    s.fontSize = 10;
    s.accountManager = false;
    s.autoChar = true;
    s.realm = QStringLiteral("Europe");
    s.charName = QStringLiteral("Zarra");
    return s;
}

QString shown(bool on) {
    return on ? QStringLiteral("on") : QStringLiteral("off");
}

// Every field as a text, for comparisons that name the field that differs.
QStringList fields(const Settings& s) {
    const QString type = QString::number(int(s.idleType));
    const QString points = s.fontSize ? QString::number(*s.fontSize) : QStringLiteral("none");
    return {s.username,
            s.password,
            s.server,
            s.home,
            shown(s.idleUse),
            type,
            s.idleMessage,
            shown(s.lagPlugIcon),
            shown(s.autoRealm),
            shown(s.autoBnet),
            shown(s.autoClear),
            shown(s.talksMessage),
            points,
            shown(s.accountManager),
            shown(s.autoChar),
            s.realm,
            s.charName};
}

struct YesNoKey {
    const char* section;
    const char* key;
    bool Settings::*field;
};
const YesNoKey YesNoKeys[] = {
    {"Other", "LagPlugIcon", &Settings::lagPlugIcon},
    {"Other", "AutoRealm", &Settings::autoRealm},
    {"Other", "AutoBnet", &Settings::autoBnet},
    {"Other", "AutoClear", &Settings::autoClear},
    {"Other", "TalksMessage", &Settings::talksMessage},
    {"Other", "AccountManager", &Settings::accountManager},
    {"AutoChar", "AutoChar", &Settings::autoChar},
};

// Stands for a key the file does not have.
const QByteArray Missing = "<missing>";

// Every key of a file as the program writes it, the password empty.
const QByteArray WholeFile = "[Main]\r\nUsername=alice\r\nPassword=\r\nServer=chat.example.net\r\n"
                             "Home=Op Kestrel\r\n"
                             "[Idle]\r\nUse=%1\r\nType=%2\r\nMessage=back soon\r\n"
                             "[Other]\r\nLagPlugIcon=%3\r\nAutoRealm=%3\r\nAutoBnet=%3\r\nAutoClear=%3\r\n"
                             "TalksMessage=%3\r\nFontSize=%4\r\nAccountManager=%3\r\n"
                             "[AutoChar]\r\nAutoChar=%3\r\nRealm=Europe\r\nCharName=Zarra\r\n";

QByteArray wholeFile(const char* use, const char* type, const char* yesNo, const char* fontSize) {
    return QString::fromLatin1(WholeFile)
        .arg(QLatin1String(use), QLatin1String(type), QLatin1String(yesNo), QLatin1String(fontSize))
        .toUtf8();
}

} // namespace

Q_DECLARE_METATYPE(IdleType)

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
    // The file holds `value` for the key (nothing for Missing); loaded, it gives `settings`.
    void loadKey(const char* section, const char* key, const QByteArray& value, Settings& settings) {
        put(value == Missing ? QByteArray("[Main]\r\nUsername=alice\r\n")
                             : "[" + QByteArray(section) + "]\r\n" + key + "=" + value + "\r\n");
        PasswordProtector protector(m_keys);
        SettingsFile(m_path, protector, m_box, m_chat).loadSettings(settings);
    }
    // Loads the file, saves what it gave and loads the saved file again, which must give the same.
    // Returns the key's line as saved.
    QByteArray saveAndReload(const char* key, const Settings& loaded) {
        PasswordProtector protector(m_keys);
        SettingsFile file(m_path, protector, m_box, m_chat);
        Settings first;
        file.loadSettings(first);
        if (!file.saveSettings(loaded))
            return QByteArray("<not saved>");
        Settings again;
        SettingsFile(m_path, protector, m_box, m_chat).loadSettings(again);
        if (fields(again) != fields(loaded))
            return QByteArray("<loads as something else>");
        for (const QByteArray& line : contents().split('\n')) {
            if (line.startsWith(QByteArray(key) + '='))
                return line.chopped(1);
        }
        return QByteArray("<no line>");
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
        QCOMPARE(s.fontSize, std::optional<double>(12));
        QVERIFY2(!s.autoBnet, "only the lower-case yes is on");
        // Keys the file does not have are empty or off, whatever the struct held before.
        QCOMPARE(s.home, QString());
        QCOMPARE(s.idleUse, false);
        QCOMPARE(s.idleType, IdleType::Other);
        QVERIFY(m_chat.runs.isEmpty());
    }

    void aFileWithoutAutoCharGivesNoAutomaticRealmLogon() {
        put("[Main]\r\nUsername=alice\r\n[Other]\r\nAutoRealm=yes\r\n");
        PasswordProtector protector(m_keys);
        Settings s = filled();
        SettingsFile(m_path, protector, m_box, m_chat).loadSettings(s);
        QVERIFY(!s.autoChar);
        QCOMPARE(s.realm, QString());
        QCOMPARE(s.charName, QString());
    }

    void aMissingFileLoadsEmpty() {
        PasswordProtector protector(m_keys);
        Settings s = filled();
        SettingsFile(m_dir.filePath(QStringLiteral("nowhere/kestrel.ini")), protector, m_box, m_chat)
            .loadSettings(s);
        QCOMPARE(fields(s), fields(Settings()));
        QVERIFY(m_chat.runs.isEmpty());
    }

    // Each yes/no key: the value its text gives, and the text a save writes back.
    void yesNoKeys_data() {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<bool>("on");
        QTest::newRow("yes") << QByteArray("yes") << true;
        QTest::newRow("blanks around yes") << QByteArray("  yes ") << true;
        QTest::newRow("Yes") << QByteArray("Yes") << false;
        QTest::newRow("YES") << QByteArray("YES") << false;
        QTest::newRow("no") << QByteArray("no") << false;
        QTest::newRow("empty") << QByteArray("") << false;
        QTest::newRow("missing") << Missing << false;
        QTest::newRow("True") << QByteArray("True") << false;
        QTest::newRow("1") << QByteArray("1") << false;
        QTest::newRow("yesno") << QByteArray("yesno") << false;
    }
    void yesNoKeys() {
        QFETCH(QByteArray, value);
        QFETCH(bool, on);
        for (const YesNoKey& key : YesNoKeys) {
            Settings s = filled();
            s.*key.field = !on;
            loadKey(key.section, key.key, value, s);
            QVERIFY2(s.*key.field == on, key.key);
            QCOMPARE(saveAndReload(key.key, s), QByteArray(key.key) + (on ? "=yes" : "=no"));
        }
    }

    // [Idle] Away=no turns the away notice off; anything else, or no key, leaves it on. The key is the
    // user's: a save keeps it as written and adds none.
    void awayNotice_data() {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<bool>("on");
        QTest::newRow("missing") << Missing << true;
        QTest::newRow("no") << QByteArray("no") << false;
        QTest::newRow("No, with blanks") << QByteArray(" No ") << false;
        QTest::newRow("yes") << QByteArray("yes") << true;
        QTest::newRow("empty") << QByteArray("") << true;
    }
    void awayNotice() {
        QFETCH(QByteArray, value);
        QFETCH(bool, on);
        Settings s;
        s.awayNotice = !on;
        loadKey("Idle", "Away", value, s);
        QCOMPARE(s.awayNotice, on);
        PasswordProtector protector(m_keys);
        QVERIFY(SettingsFile(m_path, protector, m_box, m_chat).saveSettings(s));
        QCOMPARE(contents().contains("Away="), value != Missing);
        if (value != Missing)
            QVERIFY(contents().contains("\r\nAway=" + value + "\r\n"));
    }

    void idleUse_data() {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<bool>("on");
        QTest::newRow("True") << QByteArray("True") << true;
        QTest::newRow("False") << QByteArray("False") << false;
        QTest::newRow("true") << QByteArray("true") << true;
        QTest::newRow("false") << QByteArray("false") << false;
        QTest::newRow("FALSE") << QByteArray("FALSE") << false;
        QTest::newRow("1") << QByteArray("1") << true;
        QTest::newRow("-1") << QByteArray("-1") << true;
        QTest::newRow("0") << QByteArray("0") << false;
        QTest::newRow("2.5") << QByteArray("2.5") << true;
        QTest::newRow("0.0") << QByteArray("0.0") << false;
        QTest::newRow("blanks") << QByteArray(" True ") << true;
        QTest::newRow("empty, as in a new file") << QByteArray("") << false;
        QTest::newRow("missing") << Missing << false;
        QTest::newRow("yes") << QByteArray("yes") << false;
        QTest::newRow("text") << QByteArray("on") << false;
        QTest::newRow("junk") << QByteArray("junk") << false;
        QTest::newRow("nan") << QByteArray("nan") << false;
        QTest::newRow("inf") << QByteArray("inf") << false;
    }
    void idleUse() {
        QFETCH(QByteArray, value);
        QFETCH(bool, on);
        Settings s = filled();
        s.idleUse = !on;
        loadKey("Idle", "Use", value, s);
        QCOMPARE(s.idleUse, on);
        QCOMPARE(saveAndReload("Use", s), QByteArray(on ? "Use=True" : "Use=False"));
    }

    // A type the program does not name is Other ("/users"), and a save writes its text back as it was,
    // so that it still means the same.
    void idleType_data() {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<IdleType>("type");
        QTest::addColumn<QByteArray>("written");
        QTest::newRow("custom") << QByteArray("custom") << IdleType::Custom << QByteArray("custom");
        QTest::newRow("time") << QByteArray("time") << IdleType::Time << QByteArray("time");
        QTest::newRow("away") << QByteArray("away") << IdleType::Away << QByteArray("away");
        QTest::newRow("blanks around") << QByteArray(" away  ") << IdleType::Away << QByteArray("away");
        QTest::newRow("empty, as in a new file") << QByteArray("") << IdleType::Other << QByteArray("");
        QTest::newRow("missing") << Missing << IdleType::Other << QByteArray("");
        QTest::newRow("other case") << QByteArray("Custom") << IdleType::Other << QByteArray("Custom");
        QTest::newRow("unknown") << QByteArray("silent") << IdleType::Other << QByteArray("silent");
        QTest::newRow("longer than is read")
            << QByteArray(200, 'q') << IdleType::Other << QByteArray(200, 'q');
    }
    void idleType() {
        QFETCH(QByteArray, value);
        QFETCH(IdleType, type);
        QFETCH(QByteArray, written);
        Settings s = filled();
        loadKey("Idle", "Type", value, s);
        QCOMPARE(s.idleType, type);
        QCOMPARE(saveAndReload("Type", s), "Type=" + written);
    }

    // Other with no text read (set by the program, or read by another file) is written as a new file has it.
    void anIdleTypeOtherNeverReadIsWrittenEmpty() {
        PasswordProtector protector(m_keys);
        Settings s = filled();
        s.idleType = IdleType::Other;
        QVERIFY(SettingsFile(m_path, protector, m_box, m_chat).saveSettings(s));
        QVERIFY2(contents().contains("\r\nType=\r\n"), contents().constData());
        Settings loaded;
        SettingsFile(m_path, protector, m_box, m_chat).loadSettings(loaded);
        QCOMPARE(loaded.idleType, IdleType::Other);
    }

    // A chosen font size from 4 to 72 points; any other text is no size chosen, written back empty.
    void fontSize_data() {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<double>("points"); // 0: none chosen
        QTest::addColumn<QByteArray>("written");
        QTest::newRow("8") << QByteArray("8") << 8.0 << QByteArray("8");
        QTest::newRow("10") << QByteArray("10") << 10.0 << QByteArray("10");
        QTest::newRow("12") << QByteArray("12") << 12.0 << QByteArray("12");
        QTest::newRow("fraction") << QByteArray("8.25") << 8.25 << QByteArray("8.25");
        QTest::newRow("decimal fraction") << QByteArray("9.1") << 9.1 << QByteArray("9.1");
        QTest::newRow("10.0") << QByteArray("10.0") << 10.0 << QByteArray("10");
        QTest::newRow("blanks") << QByteArray(" 10 ") << 10.0 << QByteArray("10");
        QTest::newRow("smallest") << QByteArray("4") << 4.0 << QByteArray("4");
        QTest::newRow("largest") << QByteArray("72") << 72.0 << QByteArray("72");
        QTest::newRow("empty") << QByteArray("") << 0.0 << QByteArray("");
        QTest::newRow("missing") << Missing << 0.0 << QByteArray("");
        QTest::newRow("text") << QByteArray("big") << 0.0 << QByteArray("");
        QTest::newRow("abc") << QByteArray("abc") << 0.0 << QByteArray("");
        QTest::newRow("comma") << QByteArray("10,5") << 0.0 << QByteArray("");
        QTest::newRow("zero") << QByteArray("0") << 0.0 << QByteArray("");
        QTest::newRow("negative") << QByteArray("-10") << 0.0 << QByteArray("");
        QTest::newRow("too small") << QByteArray("3.9") << 0.0 << QByteArray("");
        QTest::newRow("too large") << QByteArray("1000") << 0.0 << QByteArray("");
        QTest::newRow("nan") << QByteArray("nan") << 0.0 << QByteArray("");
        QTest::newRow("inf") << QByteArray("inf") << 0.0 << QByteArray("");
    }
    void fontSize() {
        QFETCH(QByteArray, value);
        QFETCH(double, points);
        QFETCH(QByteArray, written);
        Settings s = filled();
        loadKey("Other", "FontSize", value, s);
        QCOMPARE(s.fontSize, points == 0 ? std::nullopt : std::optional<double>(points));
        QCOMPARE(saveAndReload("FontSize", s), "FontSize=" + written);
    }

    // A file as the program writes it loads and saves back byte for byte.
    void loadThenSaveLeavesTheFileAsItWas_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::newRow("all on") << wholeFile("True", "custom", "yes", "10");
        QTest::newRow("all off") << wholeFile("False", "away", "no", "12");
        QTest::newRow("idle time, fractional size") << wholeFile("True", "time", "no", "8.25");
        QTest::newRow("an idle type of its own, no size chosen") << wholeFile("False", "Quote", "yes", "");
        QTest::newRow("a new file's idle type") << wholeFile("False", "", "no", "8");
    }
    void loadThenSaveLeavesTheFileAsItWas() {
        QFETCH(QByteArray, file);
        put(file);
        PasswordProtector protector(m_keys);
        SettingsFile settingsFile(m_path, protector, m_box, m_chat);
        Settings s;
        settingsFile.loadSettings(s);
        QVERIFY(settingsFile.saveSettings(s));
        QCOMPARE(contents(), file);
    }

    // What a new file loads as is what the settings hold before any load, and saves as such.
    void theDefaultsSaveAsTheyLoad() {
        PasswordProtector protector(m_keys);
        QVERIFY(SettingsFile(m_path, protector, m_box, m_chat).saveSettings(Settings()));
        QCOMPARE(QString::fromUtf8(contents()),
                 QStringLiteral("[Main]\r\nUsername=\r\nPassword=\r\nServer=\r\nHome=\r\n"
                                "[Idle]\r\nUse=False\r\nType=\r\nMessage=\r\n"
                                "[Other]\r\nLagPlugIcon=no\r\nAutoRealm=no\r\nAutoBnet=no\r\nAutoClear=no\r\n"
                                "TalksMessage=no\r\nFontSize=\r\nAccountManager=no\r\n"
                                "[AutoChar]\r\nAutoChar=no\r\nRealm=\r\nCharName=\r\n"));
        Settings loaded = filled();
        SettingsFile(m_path, protector, m_box, m_chat).loadSettings(loaded);
        QCOMPARE(fields(loaded), fields(Settings()));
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
        QCOMPARE(red[0].text, QStringLiteral("The settings could not be saved to ") + path +
                                  QStringLiteral(" (its folder cannot be made).\r\n"));
        QVERIFY(m_box.informed.isEmpty());

        file.saveSettings(filled());
        QCOMPARE(redRuns().size(), 2);
    }

    // A settings file that is no regular file, or is too large, is neither read (nor waited for) nor
    // replaced; each is told once, naming the reason.
    void aFileInTheWayIsNeitherReadNorReplaced_data() { addInTheWayRows(); }
    void aFileInTheWayIsNeitherReadNorReplaced() {
        QFETCH(InTheWay, inTheWay);
        QFETCH(QString, problem);
        QVERIFY(putInTheWay(m_path, inTheWay));
        const qint64 size = QFileInfo(m_path).size();
        PasswordProtector protector(m_keys);
        SettingsFile file(m_path, protector, m_box, m_chat);
        Settings s = filled();
        file.loadSettings(s);
        QCOMPARE(fields(s), fields(Settings()));
        QCOMPARE(redRuns().size(), 1);
        QCOMPARE(redRuns()[0].text, QStringLiteral("The settings could not be read from ") + m_path +
                                        QStringLiteral(" (") + problem + QStringLiteral(").\r\n"));

        const SettingsFile::SaveResult saved = file.saveSettings(filled());
        QCOMPARE(saved.fault, SettingsFile::SaveResult::NotSaved);
        QCOMPARE(saved.text, QStringLiteral("The settings could not be saved to ") + m_path +
                                 QStringLiteral(" (") + problem + QStringLiteral(")."));
        QCOMPARE(redRuns().size(), 2);
        QCOMPARE(redRuns()[1].text, saved.text + QStringLiteral("\r\n"));
        QCOMPARE(QFileInfo(m_path).size(), size);
        QCOMPARE(QFileInfo(m_path).isSymLink(), inTheWay == InTheWay::EndlessDevice);
        QVERIFY(m_box.informed.isEmpty());
    }

    // A fault left to the caller is not printed; told in the chat it is one red line.
    void aFaultIsToldOnceWhereItIsAsked_data() {
        QTest::addColumn<bool>("passwordOnly");
        QTest::newRow("the password could not be protected") << true;
        QTest::newRow("nothing could be written") << false;
    }
    void aFaultIsToldOnceWhereItIsAsked() {
        QFETCH(bool, passwordOnly);
        QVERIFY(QDir().mkpath(m_keys));
        QVERIFY(writeFile(m_keys + QStringLiteral("/password.key"), "too short"));
        if (!passwordOnly)
            QVERIFY(putInTheWay(m_path, InTheWay::Folder));
        PasswordProtector protector(m_keys);
        SettingsFile file(m_path, protector, m_box, m_chat);
        const SettingsFile::SaveResult saved = file.saveSettings(filled(), SettingsFile::Telling::ToCaller);
        QCOMPARE(saved.fault, passwordOnly ? SettingsFile::SaveResult::PasswordNotSaved
                                           : SettingsFile::SaveResult::NotSaved);
        QCOMPARE(bool(saved), false);
        QVERIFY(redRuns().isEmpty());
        if (passwordOnly) {
            QCOMPARE(saved.text, QStringLiteral("The password could not be protected with the key in ") +
                                     protector.keyFilePath() +
                                     QStringLiteral(", so it was not saved; the other settings were saved."));
            QVERIFY(contents().contains("Realm=Europe"));
        } else {
            QVERIFY(saved.text.startsWith(QStringLiteral("The settings could not be saved to ")));
        }
        file.tellInChat(saved);
        QCOMPARE(redRuns(),
                 (QList<RecordingChatSink::Run>{{saved.text + QStringLiteral("\r\n"), Colour::Red}}));
        // In the chat by default, once.
        QCOMPARE(file.saveSettings(filled()).fault, saved.fault);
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
        QCOMPARE(red[0].text, QStringLiteral("The settings could not be saved to ") + path +
                                  QStringLiteral(" (disk full).\r\n"));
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
};

QTEST_GUILESS_MAIN(TestSettingsFile)
#include "tst_SettingsFile.moc"
