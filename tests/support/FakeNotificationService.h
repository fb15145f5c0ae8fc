#pragma once

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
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
        if (!QTest::qWaitFor(
                [bus] { return !bus->isServiceRegistered(QStringLiteral("org.freedesktop.Notifications")); },
                10000))
            qWarning("the bus still names the fake notification service");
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

    // Waits until every call that this process has sent the service so far has reached it and been
    // read back: one more call over the same connection, which the bus hands the service after all of
    // them, and then its line. What calls() says afterwards holds everything sent before.
    bool receivedEverythingSent() {
        const QDBusMessage question = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("/org/freedesktop/Notifications"),
            QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("GetServerInformation"));
        if (QDBusConnection::sessionBus().call(question, QDBus::Block, 10000).type() !=
            QDBusMessage::ReplyMessage)
            return false;
        ++m_rounds;
        return QTest::qWaitFor(
            [this] { return callsOf(QStringLiteral("GetServerInformation")).size() >= m_rounds; }, 10000);
    }

    // The calls read so far.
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
    int m_rounds = 0;
};
