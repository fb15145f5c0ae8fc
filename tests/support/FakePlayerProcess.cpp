/*
 * Runs a fake media player as a child process that a test can freeze, thaw and query over the
 * session bus. start() comes first: it sets the bus name that answers() calls and consumes the
 * ready line, so calls() returns only later output. freeze() and thaw() share a flag, which also
 * lets the destructor resume a stopped player.
 */
#include "support/FakePlayerProcess.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDeadlineTimer>
#include <QJsonDocument>

#include <signal.h>

FakePlayerProcess::~FakePlayerProcess() {
    // A stopped process acts on SIGTERM only once continued, so the wait below would otherwise
    // time out.
    thaw();
    if (m_process.state() != QProcess::NotRunning) {
        m_process.terminate();
        if (!m_process.waitForFinished(3000)) {
            m_process.kill();
            m_process.waitForFinished(3000);
        }
    }
}

bool FakePlayerProcess::start(const QJsonObject& config) {
    m_service = QStringLiteral("org.mpris.MediaPlayer2.") +
                config.value(QStringLiteral("name")).toString(QStringLiteral("fake"));
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(QStringLiteral(KESTREL_TEST_HELPERS "/FakeMediaPlayer"),
                    {QString::fromUtf8(QJsonDocument(config).toJson(QJsonDocument::Compact))});
    if (!m_process.waitForStarted(5000))
        return false;
    // One deadline spans all the waits, since a line may arrive in pieces.
    QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired()) {
        if (m_process.canReadLine())
            return m_process.readLine().trimmed() == "ready";
        if (!m_process.waitForReadyRead(int(deadline.remainingTime())))
            return false;
    }
    return false;
}

QStringList FakePlayerProcess::calls() {
    // The player prints a call before it answers it, so what was answered is there to read.
    while (m_process.waitForReadyRead(0)) {
    }
    // An unfinished line stays buffered for the next call.
    while (m_process.canReadLine())
        m_calls.append(QString::fromUtf8(m_process.readLine().trimmed()));
    return m_calls;
}

void FakePlayerProcess::freeze() {
    // Without a running process processId() is 0, and kill() would then stop the test's own
    // process group.
    if (m_process.state() == QProcess::Running && !m_frozen) {
        ::kill(pid_t(m_process.processId()), SIGSTOP);
        m_frozen = true;
    }
}

void FakePlayerProcess::thaw() {
    if (m_frozen) {
        ::kill(pid_t(m_process.processId()), SIGCONT);
        m_frozen = false;
    }
}

bool FakePlayerProcess::answers() {
    QDBusMessage question = QDBusMessage::createMethodCall(
        m_service, QStringLiteral("/org/mpris/MediaPlayer2"),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    question << QStringLiteral("org.mpris.MediaPlayer2") << QStringLiteral("Identity");
    return QDBusConnection::sessionBus().call(question, QDBus::Block, 10000).type() ==
           QDBusMessage::ReplyMessage;
}

bool FakePlayerProcess::waitForEnd(int milliseconds) {
    // waitForFinished() returns false for a process that has already ended, so the state is
    // checked first.
    return m_process.state() == QProcess::NotRunning || m_process.waitForFinished(milliseconds);
}
