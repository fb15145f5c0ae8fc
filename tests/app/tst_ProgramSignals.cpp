#include "support/ProcessStatus.h"

#include <QtTest>

#include <csignal>
#include <sys/types.h>

// A kill, Ctrl+C or a closed terminal end the real program as its close box does: the settings are saved
// once (so a password typed in clear is stored protected) and the notice is printed.
class TestProgramSignals : public QObject {
    Q_OBJECT

private slots:
    // A test run started in the background, or under nohup, may have inherited some of them ignored.
    void initTestCase() {
        for (const int signalNumber : {SIGTERM, SIGINT, SIGHUP})
            signal(signalNumber, SIG_DFL);
    }

    void savesTheSettingsOnTheWayOut_data() {
        QTest::addColumn<int>("signalNumber");
        QTest::newRow("SIGTERM") << SIGTERM;
        QTest::newRow("SIGINT") << SIGINT;
        QTest::newRow("SIGHUP") << SIGHUP;
    }

    void savesTheSettingsOnTheWayOut() {
        QFETCH(int, signalNumber);
        const QString folder = qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/kestrel");
        QVERIFY(QDir().mkpath(folder));
        QFile ini(folder + QStringLiteral("/kestrel.ini"));
        QVERIFY(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ini.write("[Main]\r\nUsername=alice\r\nPassword=secret\r\nServer=127.0.0.90\r\nHome=Test\r\n");
        ini.close();

        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("kestrel.chatview.debug=true"));
        program.setProcessEnvironment(environment);
        // Qt's own options still reach Qt.
        program.start(QStringLiteral(KESTREL_PROGRAM),
                      {QStringLiteral("-platform"), QStringLiteral("offscreen")});
        QVERIFY(program.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(catchesSignal(program.processId(), signalNumber), 20000);

        QCOMPARE(::kill(pid_t(program.processId()), signalNumber), 0);
        QVERIFY(program.waitForFinished(20000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);

        const QByteArray log = program.readAllStandardError();
        QCOMPARE(log.count("Saving configs before exit.."), 1);
        QVERIFY(ini.open(QIODevice::ReadOnly));
        const QByteArray saved = ini.readAll();
        QVERIFY2(saved.contains("\r\nPassword=kp1:"), saved.constData());
        QVERIFY2(!saved.contains("secret"), saved.constData());
        QVERIFY2(saved.contains("Username=alice\r\n"), saved.constData());
    }

    // --config names the folder of the settings, in place of the usual one, which stays untouched.
    void keepsTheSettingsInTheFolderGiven() {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString config = folder.filePath(QStringLiteral("bot"));
        QVERIFY(QDir().mkpath(config));
        QFile ini(config + QStringLiteral("/kestrel.ini"));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[Main]\r\nUsername=bob\r\nPassword=secret\r\nServer=127.0.0.90\r\nHome=Test\r\n");
        ini.close();
        const QString usual =
            qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/kestrel/kestrel.ini");
        QFile::remove(usual);

        QProcess program;
        program.start(
            QStringLiteral(KESTREL_PROGRAM),
            {QStringLiteral("-platform"), QStringLiteral("offscreen"), QStringLiteral("--config"), config});
        QVERIFY(program.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(catchesSignal(program.processId(), SIGTERM), 20000);
        QCOMPARE(::kill(pid_t(program.processId()), SIGTERM), 0);
        QVERIFY(program.waitForFinished(20000));
        QCOMPARE(program.exitCode(), 0);

        QVERIFY(ini.open(QIODevice::ReadOnly));
        const QByteArray saved = ini.readAll();
        QVERIFY2(saved.contains("Username=bob\r\n") && saved.contains("\r\nPassword=kp1:"),
                 saved.constData());
        QVERIFY(!QFile::exists(usual));
    }
};

QTEST_GUILESS_MAIN(TestProgramSignals)
#include "tst_ProgramSignals.moc"
