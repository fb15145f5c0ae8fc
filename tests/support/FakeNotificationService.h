#pragma once

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QtTest>

// The fake notification service as a process of its own on this test's private session bus; each call
// it got is one JSON object.
class FakeNotificationService {
public:
    explicit FakeNotificationService(const QStringList& arguments = {}) {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral(KESTREL_TEST_HELPERS "/FakeNotificationService"), arguments);
    }
    ~FakeNotificationService() {
        m_process.kill();
        m_process.waitForFinished();
        // The next test's service can own the name only once the bus has let this one go.
        QDBusConnectionInterface* bus = QDBusConnection::sessionBus().interface();
        QElapsedTimer clock;
        clock.start();
        while (bus->isServiceRegistered(QStringLiteral("org.freedesktop.Notifications")) &&
               clock.elapsed() < 5000)
            QTest::qWait(10);
    }

    bool waitUntilReady() {
        while (!m_output.contains("ready\n")) {
            if (!m_process.waitForReadyRead(10000))
                return false;
            m_output += m_process.readAllStandardOutput();
        }
        m_output.remove(0, m_output.indexOf("ready\n") + 6);
        return true;
    }

    // The calls so far, after the event loop has run for a while.
    QList<QJsonObject> calls() {
        m_output += m_process.readAllStandardOutput();
        QList<QJsonObject> calls;
        for (const QByteArray& line : m_output.split('\n'))
            if (!line.isEmpty())
                calls << QJsonDocument::fromJson(line).object();
        return calls;
    }

    QList<QJsonObject> callsOf(const QString& method) {
        QList<QJsonObject> found;
        for (const QJsonObject& call : calls())
            if (call.value(QStringLiteral("call")).toString() == method)
                found << call;
        return found;
    }

private:
    QProcess m_process;
    QByteArray m_output;
};
