#include "support/ProcessStatus.h"
#include "support/ScriptedServer.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QRegularExpression>
#include <QtTest>

#include <csignal>
#include <sys/types.h>

namespace {

QByteArray chatEvent(quint32 id, quint32 flags, const QByteArray& user, const QByteArray& text) {
    return ScriptedServer::dword(id) + ScriptedServer::dword(flags) + QByteArray(16, '\0') + user +
           QByteArray(1, '\0') + text + QByteArray(1, '\0');
}

QByteArray chatCommand(const QByteArray& line) {
    return line + QByteArray(1, '\0');
}

} // namespace

// The real program with --headless, on a machine with no display at all: it logs on to a scripted
// server, prints the channel on standard output, sends what comes on standard input and through its
// D-Bus interface, and a kill saves the settings in the folder --config names.
class TestHeadless : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        for (const int signalNumber : {SIGTERM, SIGINT, SIGHUP})
            signal(signalNumber, SIG_DFL);
    }

    void runsASessionOnStandardInputAndOutput_data() {
        QTest::addColumn<int>("signalNumber");
        QTest::newRow("SIGTERM") << SIGTERM;
        QTest::newRow("SIGINT") << SIGINT;
        QTest::newRow("SIGHUP") << SIGHUP;
    }

    void runsASessionOnStandardInputAndOutput() {
        QFETCH(int, signalNumber);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        // A folder of its own, apart from the usual settings folder, which stays empty.
        const QString config = folder.filePath(QStringLiteral("bot one"));
        QVERIFY(QDir().mkpath(config));

        bool terminalLineSent = false;
        ScriptedServer server;
        QVERIFY(server.isListening());
        server.playLogon(0x1234, "alice", "Test")
            .sendChatMessage(0x0F, chatEvent(0x07, 0, "alice", "Test"))
            .sendChatMessage(0x0B, QByteArray("Test\0Other\0\0", 12))
            .sendChatMessage(0x0F, chatEvent(0x05, 0, "bob", "hi"))
            .expectChatMessage(0x0E, chatCommand("hello from the terminal"))
            .call([&terminalLineSent] { terminalLineSent = true; })
            .expectChatMessage(0x0E, chatCommand("hello from the bus"));

        QFile ini(config + QStringLiteral("/kestrel.ini"));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[Main]\r\nUsername=alice\r\nPassword=secret\r\nServer=" + server.serverText().toLatin1() +
                  "\r\nHome=Test\r\n[Other]\r\nAutoBnet=yes\r\n");
        ini.close();

        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // No display of any kind and no platform chosen: a program that made a widget (or a
        // QGuiApplication) would end at once, finding no display to open.
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            environment.remove(QLatin1String(name));
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(KESTREL_PROGRAM),
                      {QStringLiteral("--headless"), QStringLiteral("--config"), config});
        QVERIFY(program.waitForStarted());

        QByteArray output;
        const auto readOutput = [&] {
            output += program.readAllStandardOutput();
            return output;
        };
        // The server's line, as the chat view shows it, one line with its time stamp.
        static const QRegularExpression talk(QStringLiteral("^\\[\\d\\d:\\d\\d:\\d\\d\\] <bob> hi$"),
                                             QRegularExpression::MultilineOption);
        QTRY_VERIFY2_WITH_TIMEOUT(QString::fromUtf8(readOutput()).contains(talk), output.constData(), 20000);
        QVERIFY2(output.contains("] Joining private channel Test\n"), output.constData());
        // What the window would list is a line here.
        QVERIFY2(output.contains("] Channels: Test, Other\n"), output.constData());

        program.write("hello from the terminal\n");
        QTRY_VERIFY2_WITH_TIMEOUT(terminalLineSent, qPrintable(server.failure()), 20000);

        // The bus name the program took on the test's private bus.
        QDBusConnectionInterface* bus = QDBusConnection::sessionBus().interface();
        QVERIFY(bus);
        QTRY_VERIFY_WITH_TIMEOUT(bus->isServiceRegistered(QStringLiteral("org.kestrel.Kestrel1")), 20000);
        const QDBusPendingCall sent = QDBusConnection::sessionBus().asyncCall(
            QDBusMessage::createMethodCall(QStringLiteral("org.kestrel.Kestrel1"),
                                           QStringLiteral("/org/kestrel/Kestrel"),
                                           QStringLiteral("org.kestrel.Kestrel1"), QStringLiteral("Send"))
            << QStringLiteral("hello from the bus"));
        QTRY_VERIFY2_WITH_TIMEOUT(server.isDone(), qPrintable(server.failure()), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(sent.isFinished(), 20000);
        QVERIFY2(!sent.isError(), qPrintable(sent.error().message()));

        QTRY_VERIFY_WITH_TIMEOUT(catchesSignal(program.processId(), signalNumber), 20000);
        QCOMPARE(::kill(pid_t(program.processId()), signalNumber), 0);
        QVERIFY(program.waitForFinished(20000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
        readOutput();
        QCOMPARE(output.count("Saving configs before exit..\n"), 1);

        // The password typed in clear was saved protected, in the folder given.
        QVERIFY(ini.open(QIODevice::ReadOnly));
        const QByteArray saved = ini.readAll();
        QVERIFY2(saved.contains("\r\nPassword=kp1:"), saved.constData());
        QVERIFY2(!saved.contains("secret"), saved.constData());
        QVERIFY(
            !QFile::exists(qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/kestrel/kestrel.ini")));
    }
};

QTEST_GUILESS_MAIN(TestHeadless)
#include "tst_Headless.moc"
