#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QProcess>
#include <QTemporaryDir>

// A session bus of the benchmark's own, run on the tests' bus configuration, which starts no service
// installed on the machine: only the stand-ins that the benchmark starts answer on it. Once started it
// is the session bus of this process (start it before the first use of the session bus) and of the
// processes it starts.
class PrivateBus {
public:
    PrivateBus() = default;
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;
    ~PrivateBus() {
        if (m_daemon.state() != QProcess::NotRunning) {
            m_daemon.terminate();
            m_daemon.waitForFinished(3000);
        }
    }

    bool start() {
        if (!m_runtime.isValid())
            return false;
        // The bus listens in its runtime folder, a fresh one of its own.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.path());
        m_daemon.setProcessEnvironment(environment);
        m_daemon.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_daemon.start(QStringLiteral(DBUS_DAEMON),
                       {QStringLiteral("--config-file=" BUS_CONFIG), QStringLiteral("--nofork"),
                        QStringLiteral("--print-address")});
        const QDeadlineTimer deadline(10000);
        while (!m_daemon.canReadLine()) {
            if (deadline.hasExpired() || !m_daemon.waitForReadyRead(int(deadline.remainingTime())))
                return false;
        }
        const QByteArray address = m_daemon.readLine().trimmed();
        if (address.isEmpty())
            return false;
        qputenv("DBUS_SESSION_BUS_ADDRESS", address);
        return true;
    }

private:
    QTemporaryDir m_runtime;
    QProcess m_daemon;
};
