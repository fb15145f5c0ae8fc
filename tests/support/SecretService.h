#pragma once

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

// The desktop's keyring for a test: a real gnome-keyring-daemon (its Secret Service part only) on this
// test's private session bus, keeping its keyrings in the test's own data folder, started with its login
// keyring unlocked by the test password (made on the first start).
//
// A process that used the keyring keeps its session with that daemon: it starts one daemon and keeps
// it, locking the keyring when a test needs it locked.
class SecretService {
public:
    static constexpr const char* Password = "test keyring password";

    ~SecretService() { stop(); }

    // Starts the daemon and waits until the bus names the Secret Service.
    bool start() {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral("gnome-keyring-daemon"),
                        {QStringLiteral("--foreground"), QStringLiteral("--components=secrets"),
                         QStringLiteral("--unlock")});
        if (!m_process.waitForStarted(10000))
            return false;
        m_process.write(Password);
        m_process.closeWriteChannel();
        return QTest::qWaitFor([] { return named(); }, 10000);
    }

    // Locks the login keyring, as the desktop does at a screen lock; unlocking it again would need the
    // user, through a prompt that no one answers on the test's bus.
    static bool lock() {
        QDBusMessage call = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.secrets"), QStringLiteral("/org/freedesktop/secrets"),
            QStringLiteral("org.freedesktop.Secret.Service"), QStringLiteral("Lock"));
        call << QVariant::fromValue(QList<QDBusObjectPath>{
            QDBusObjectPath(QStringLiteral("/org/freedesktop/secrets/collection/login"))});
        return QDBusConnection::sessionBus().call(call, QDBus::Block, 10000).type() ==
               QDBusMessage::ReplyMessage;
    }

    // Ends the daemon and waits until the bus has let its name go.
    bool stop() {
        if (m_process.state() == QProcess::NotRunning)
            return true;
        m_process.terminate();
        if (!m_process.waitForFinished(10000)) {
            m_process.kill();
            m_process.waitForFinished();
        }
        return QTest::qWaitFor([] { return !named(); }, 10000);
    }

    static bool named() {
        return QDBusConnection::sessionBus().interface()->isServiceRegistered(
            QStringLiteral("org.freedesktop.secrets"));
    }

private:
    QProcess m_process;
};
