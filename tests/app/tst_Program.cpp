/*
 * Runs the built program as a child process against a scripted server and checks what its chat
 * view showed. The settings file and the server's script are both ready before the program starts,
 * because the logon begins without any input from the test. What was shown is read from the
 * program's debug log on standard error, which shownLines puts together into lines again. The chat
 * events the server sends are cut out of a recorded stream by recordedMessages.
 */
#include "support/RecordedStreams.h"
#include "support/ScriptedServer.h"

#include <QtEndian>
#include <QtTest>

namespace {
// The messages of a recorded stream with the given id, joined.
QByteArray recordedMessages(const QString& file, quint8 id) {
    QByteArray wanted;
    for (const QByteArray& message : RecordedStreams::chatMessages(RecordedStreams::read(file)))
        if (quint8(message.at(1)) == id)
            wanted += message;
    return wanted;
}

// What the chat view showed, rebuilt from its debug log: one entry per line, time stamps left out.
QStringList shownLines(const QByteArray& log) {
    static const QRegularExpression piece(QStringLiteral("^kestrel\\.chatview: ([0-9a-f]{8}) (.*)$"));
    static const QRegularExpression timeStamp(QStringLiteral("^\\[\\d\\d:\\d\\d:\\d\\d\\] $"));
    QString text;
    // One shown line may be logged in several pieces, so the pieces are joined first and cut only
    // at the line ends they carry: "<bob> " and "hi\r\n" become the one line "<bob> hi". Log lines
    // of another category do not match and are dropped.
    for (const QByteArray& line : log.split('\n')) {
        const QRegularExpressionMatch match = piece.match(QString::fromUtf8(line));
        if (!match.hasMatch() || timeStamp.match(match.captured(2)).hasMatch())
            continue;
        QString content = match.captured(2);
        // The log holds a line end as the visible characters \r and \n, which become real ones
        // here so that the split below finds them.
        content.replace(QLatin1String("\\r"), QLatin1String("\r"))
            .replace(QLatin1String("\\n"), QLatin1String("\n"));
        text += content;
    }
    return text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
}
} // namespace

// The real program, started as a user starts it, logs on at start and shows the channel's events.
class TestProgram : public QObject {
    Q_OBJECT

private slots:
    void logsOnAtStartAndShowsTheChannel() {
        ScriptedServer server;
        QVERIFY2(server.isListening(), qPrintable(server.failure()));

        const QString folder = qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/kestrel");
        QVERIFY(QDir().mkpath(folder));
        QFile ini(folder + QStringLiteral("/kestrel.ini"));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[Main]\r\nUsername=alice\r\nPassword=secret\r\nServer=" + server.serverText().toUtf8() +
                  "\r\nHome=Test\r\n[Other]\r\nAutoBnet=yes\r\n");
        ini.close();

        server
            .playLogon(0x01020304, "alice", "Test")
            // Each keep-alive is answered as soon as it is there, the last one of the stream too.
            .send(recordedMessages(QStringLiteral("two-alice-chat.bin"), 0x0F) +
                  ScriptedServer::chatFrame(0x00, QByteArray()) +
                  ScriptedServer::chatFrame(0x00, QByteArray()))
            .expectChatMessage(0x00, QByteArray())
            .expectChatMessage(0x00, QByteArray());

        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("kestrel.chatview.debug=true"));
        program.setProcessEnvironment(environment);
        program.setProcessChannelMode(QProcess::SeparateChannels);
        program.start(QStringLiteral(KESTREL_PROGRAM), QStringList());
        QVERIFY(program.waitForStarted());
        QByteArray log;
        connect(&program, &QProcess::readyReadStandardError, this,
                [&] { log += program.readAllStandardError(); });

        // A failure of the script also ends the wait, so it is reported at once instead of after
        // 20 seconds.
        QTRY_VERIFY_WITH_TIMEOUT(server.isDone() || !server.failure().isEmpty(), 20000);
        QVERIFY2(server.failure().isEmpty(), qPrintable(server.failure()));
        // The server is done once its script is played, which does not mean that the program has
        // shown everything yet.
        QTRY_VERIFY_WITH_TIMEOUT(shownLines(log).contains(QStringLiteral("bob left the channel.")), 10000);
        program.terminate();
        program.waitForFinished();

        const QStringList lines = shownLines(log);
        for (const QString& expected :
             {QStringLiteral("Connecting to Battle.net server %1...").arg(server.serverText()),
              QStringLiteral("Connected to Battle.net!"), QStringLiteral("Battle.net login accepted."),
              QStringLiteral("Joining private channel Test"), QStringLiteral("*bob waves*"),
              QStringLiteral("<to bob> hi"), QStringLiteral("That user is not logged on.")})
            QVERIFY2(lines.contains(expected),
                     qPrintable(expected + QStringLiteral(" not in:\n") + lines.join(QLatin1Char('\n'))));
        // indexOf gives -1 for a missing line, which would pass as "before"; the loop above has
        // already made sure that both lines are there.
        QVERIFY(lines.indexOf(QStringLiteral("Connected to Battle.net!")) <
                lines.indexOf(QStringLiteral("Battle.net login accepted.")));
    }
};

QTEST_GUILESS_MAIN(TestProgram)
#include "tst_Program.moc"
