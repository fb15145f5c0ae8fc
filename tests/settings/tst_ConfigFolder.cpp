/*
 * Checks which folders ConfigFolder chooses and how it creates them. A libraries folder beside the
 * program comes first, then XDG_CONFIG_HOME, then .config in the home folder; the secrets folder
 * follows XDG_DATA_HOME in the same way. The tests steer the choice through ScopedEnv, which puts
 * the environment back at the end of each.
 */
#include "settings/ConfigFolder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

namespace {
// Keeps the permission bits with setuid, setgid and sticky, and drops the file type: a folder's
// 040700 becomes 0700. A failed stat gives -1, which equals no mode.
int modeOf(const QString& path) {
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
}

// Sets an environment variable for one scope.
class ScopedEnv {
public:
    // The old state is saved in the initialisers, before the body changes the variable. A null
    // value unsets it, while an empty one sets it to nothing; the rows below rely on that
    // difference.
    ScopedEnv(const char* name, const QByteArray& value)
        : m_name(name)
        , m_had(qEnvironmentVariableIsSet(name))
        , m_old(qgetenv(name)) {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    // Runs also when a failed QCOMPARE returns early from the test, so later tests find the
    // environment unchanged.
    ~ScopedEnv() {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }

private:
    // Only the pointer is kept, so the name must outlive the object; the tests pass literals.
    const char* m_name;
    // Tells a variable that was unset from one that was set but empty.
    bool m_had;
    QByteArray m_old;
};
} // namespace

// The temporary folder is shared by all tests here, so each uses names of its own inside it.
class TestConfigFolder : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

private slots:
    void aLibrariesFolderBesideTheProgramIsUsed() {
        const QString program = m_dir.filePath(QStringLiteral("portable"));
        QVERIFY(QDir().mkpath(program + QStringLiteral("/libraries")));
        QCOMPARE(ConfigFolder::path(program), program + QStringLiteral("/libraries"));
    }

    void otherwiseTheUsersConfigFolder_data() {
        QTest::addColumn<QByteArray>("xdgConfigHome");
        QTest::addColumn<QString>("expected");
        const QString home = QDir::homePath();
        QTest::newRow("set") << QByteArray("/somewhere/config")
                             << QStringLiteral("/somewhere/config/kestrel");
        QTest::newRow("unset") << QByteArray() << home + QStringLiteral("/.config/kestrel");
        QTest::newRow("empty") << QByteArray("") << home + QStringLiteral("/.config/kestrel");
        QTest::newRow("relative is ignored")
            << QByteArray("rel/config") << home + QStringLiteral("/.config/kestrel");
    }
    void otherwiseTheUsersConfigFolder() {
        QFETCH(QByteArray, xdgConfigHome);
        QFETCH(QString, expected);
        ScopedEnv env("XDG_CONFIG_HOME", xdgConfigHome);
        QCOMPARE(ConfigFolder::path(m_dir.filePath(QStringLiteral("no-libraries-here"))), expected);
        // The test program has no libraries folder beside it.
        QCOMPARE(ConfigFolder::path(), expected);
        QCOMPARE(ConfigFolder::filePath(QStringLiteral("kestrel.ini")),
                 expected + QStringLiteral("/kestrel.ini"));
    }

    void aLibrariesFileIsNoFolder() {
        const QString program = m_dir.filePath(QStringLiteral("withfile"));
        QVERIFY(QDir().mkpath(program));
        // A plain file of that name must not win, so finding that the path exists is not enough.
        QFile file(program + QStringLiteral("/libraries"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        ScopedEnv env("XDG_CONFIG_HOME", QFile::encodeName(m_dir.filePath(QStringLiteral("cfg"))));
        QCOMPARE(ConfigFolder::path(program), m_dir.filePath(QStringLiteral("cfg/kestrel")));
    }

    void secretsLiveInTheDataFolder_data() {
        QTest::addColumn<QByteArray>("xdgDataHome");
        QTest::addColumn<QString>("expected");
        QTest::newRow("set") << QByteArray("/somewhere/data") << QStringLiteral("/somewhere/data/kestrel");
        QTest::newRow("unset") << QByteArray() << QDir::homePath() + QStringLiteral("/.local/share/kestrel");
    }
    void secretsLiveInTheDataFolder() {
        QFETCH(QByteArray, xdgDataHome);
        QFETCH(QString, expected);
        ScopedEnv env("XDG_DATA_HOME", xdgDataHome);
        QCOMPARE(ConfigFolder::secretsFolder(), expected);
    }

    void theFolderIsCreatedPrivateOnDemand() {
        const QString config = m_dir.filePath(QStringLiteral("fresh/config"));
        ScopedEnv env("XDG_CONFIG_HOME", QFile::encodeName(config));
        // Asking for the path must not create anything.
        QVERIFY(!QFileInfo::exists(ConfigFolder::path()));
        QVERIFY(ConfigFolder::ensureExists());
        QVERIFY(QFileInfo(config + QStringLiteral("/kestrel")).isDir());
        // The folders it was missing on the way are made private too.
        for (const QString& made :
             {m_dir.filePath(QStringLiteral("fresh")), config, config + QStringLiteral("/kestrel")})
            QCOMPARE(modeOf(made), 0700);
        // A folder that is already there counts as success.
        QVERIFY(ConfigFolder::ensureExists());
    }

    void aFolderThatCannotBeMadeIsReported() {
        QFile file(m_dir.filePath(QStringLiteral("plainfile")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        // No folder can be made below a plain file, and in the next check the file itself stands
        // where the folder should be.
        QVERIFY(!ConfigFolder::ensureFolder(file.fileName() + QStringLiteral("/kestrel")));
        QVERIFY(!ConfigFolder::ensureFolder(file.fileName()));
    }
};

QTEST_GUILESS_MAIN(TestConfigFolder)
#include "tst_ConfigFolder.moc"
