/*
 * Drives DesktopNotifier against a fake notification service on the real session bus and inspects
 * the calls that service recorded. Each test starts the service with arguments that set its
 * behaviour, waits until it is ready, and then calls notify, whose outcome comes later as a
 * delivered or failed signal. The signals need a running event loop, so the tests wait with spies
 * and QTRY macros. Where an exact number of calls matters, receivedEverythingSent comes before the
 * count, as a surplus call might otherwise still be on its way.
 */
#include "chat/ChatAlerts.h"
#include "platform/DesktopNotifier.h"
#include "support/FakeClock.h"
#include "support/FakeNotificationService.h"

#include <QDBusConnectionInterface>
#include <QtTest>

// Notifications reach the desktop's notification service over the session bus, as plain text.
class TestDesktopNotifierBus : public QObject {
    Q_OBJECT

private slots:
    // A failure here makes QtTest skip all the test functions, so a missing bus shows up as one
    // clear message instead of a row of timeouts.
    void initTestCase() { QVERIFY2(QDBusConnection::sessionBus().isConnected(), "no session bus"); }

    void sendsSenderAndTextAsPlainText_data() {
        QTest::addColumn<QStringList>("serviceArguments");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("body");

        // Holds tags, a bare ampersand, quotes and an entity that is already escaped. For a
        // service that reads markup, &amp; has to become &amp;amp; so that the user sees the text
        // as it was typed; a service without markup must get it untouched.
        const QString tricky = QStringLiteral("<b>hi</b> & <a href=\"x\">me</a> &amp; 2>1");
        QTest::newRow("service reads markup")
            << QStringList{QStringLiteral("--markup")} << tricky
            << QStringLiteral(
                   "&lt;b&gt;hi&lt;/b&gt; &amp; &lt;a href=\"x\"&gt;me&lt;/a&gt; &amp;amp; 2&gt;1");
        QTest::newRow("service shows text as it is") << QStringList() << tricky << tricky;
        QTest::newRow("plain text") << QStringList{QStringLiteral("--markup")} << QStringLiteral("hi there")
                                    << QStringLiteral("hi there");
    }

    void sendsSenderAndTextAsPlainText() {
        QFETCH(QStringList, serviceArguments);
        QFETCH(QString, text);
        QFETCH(QString, body);

        FakeNotificationService service(serviceArguments);
        QVERIFY(service.waitUntilReady());
        DesktopNotifier notifier;
        QSignalSpy delivered(&notifier, &DesktopNotifier::delivered);
        notifier.notify(QStringLiteral("<bob>"), text);
        QVERIFY(delivered.wait(5000));

        // Polls for the record of the call and leaves the test if it does not come, so at(0) below
        // has an element to return.
        QTRY_COMPARE(service.callsOf(QStringLiteral("Notify")).size(), 1);
        const QJsonObject call = service.callsOf(QStringLiteral("Notify")).at(0);
        // The title is never read as markup.
        QCOMPARE(call.value(QStringLiteral("summary")).toString(), QStringLiteral("<bob>"));
        QCOMPARE(call.value(QStringLiteral("body")).toString(), body);
        QCOMPARE(call.value(QStringLiteral("app")).toString(), QStringLiteral("Kestrel"));
        QCOMPARE(call.value(QStringLiteral("icon")).toString(), QStringLiteral("org.kestrel.Kestrel"));
        QCOMPARE(
            call.value(QStringLiteral("hints")).toObject().value(QStringLiteral("desktop-entry")).toString(),
            QStringLiteral("org.kestrel.Kestrel"));
        // No actions are passed along, so the notification offers nothing to click.
        QCOMPARE(call.value(QStringLiteral("actions")).toArray().size(), 0);
    }

    void asksTheCapabilitiesOnce() {
        FakeNotificationService service({QStringLiteral("--markup")});
        QVERIFY(service.waitUntilReady());
        DesktopNotifier notifier;
        QSignalSpy delivered(&notifier, &DesktopNotifier::delivered);
        // The second and third come while the first still waits for the capabilities.
        notifier.notify(QStringLiteral("bob"), QStringLiteral("one"));
        // No event loop runs between these two calls, so an answer from the bus cannot be handled
        // in between.
        notifier.notify(QStringLiteral("bob"), QStringLiteral("two"));
        QTRY_COMPARE(delivered.count(), 2);
        // By now two deliveries are through, so this one covers the case where the capabilities
        // are already known.
        notifier.notify(QStringLiteral("carol"), QStringLiteral("three"));
        QTRY_COMPARE(delivered.count(), 3);

        QVERIFY(service.receivedEverythingSent());
        QCOMPARE(service.callsOf(QStringLiteral("GetCapabilities")).size(), 1);
        QStringList bodies;
        for (const QJsonObject& call : service.callsOf(QStringLiteral("Notify")))
            bodies << call.value(QStringLiteral("body")).toString();
        // The order counts too: messages held back for the capabilities must go out as they came,
        // ahead of the later one.
        QCOMPARE(bodies,
                 (QStringList{QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")}));
    }

    // The mute service is present on the bus and records calls, which sets this case apart from
    // having no service at all. Both spies exist before notify, so a signal emitted inside the
    // call would be counted.
    void neverWaitsForAServiceThatDoesNotAnswer() {
        FakeNotificationService service({QStringLiteral("--mute")});
        QVERIFY(service.waitUntilReady());
        DesktopNotifier notifier;
        QSignalSpy failed(&notifier, &DesktopNotifier::failed);
        QSignalSpy delivered(&notifier, &DesktopNotifier::delivered);
        notifier.notify(QStringLiteral("bob"), QStringLiteral("hi"));
        // The call returns before any answer, or the lack of one, is known (how soon it returns is
        // measured by bench_DesktopNotifier).
        QCOMPARE(failed.count(), 0);
        QCOMPARE(delivered.count(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(service.callsOf(QStringLiteral("Notify")).size(), 1, 5000);
        // The call gives up by itself.
        QTRY_COMPARE_WITH_TIMEOUT(failed.count(), 1, DesktopNotifier::CallTimeout + 3000);
    }

    void copesWithNoServiceAtAll() {
        DesktopNotifier notifier;
        QSignalSpy failed(&notifier, &DesktopNotifier::failed);
        notifier.notify(QStringLiteral("bob"), QStringLiteral("hi"));
        QVERIFY(failed.wait(DesktopNotifier::CallTimeout + 3000));
        // A service that starts later is found.
        FakeNotificationService service;
        QVERIFY(service.waitUntilReady());
        QSignalSpy delivered(&notifier, &DesktopNotifier::delivered);
        // Uses the same notifier that has just failed, so an earlier failure must not be
        // remembered as a lasting state.
        notifier.notify(QStringLiteral("bob"), QStringLiteral("again"));
        QVERIFY(delivered.wait(5000));
        QVERIFY(service.receivedEverythingSent());
        // One call, not two: the "hi" that failed is not sent again once a service appears.
        QCOMPARE(service.callsOf(QStringLiteral("Notify")).size(), 1);
    }

    void aWhisperToABackgroundWindowReachesTheServiceOnce() {
        FakeNotificationService service({QStringLiteral("--markup")});
        QVERIFY(service.waitUntilReady());
        DesktopNotifier notifier;
        QSignalSpy delivered(&notifier, &DesktopNotifier::delivered);
        FakeClock clock;
        ChatAlerts alerts(notifier, clock);
        // The last argument tells whether the window is in the foreground. With true nothing is
        // sent and the result is false; with false the whisper is passed on and the result is
        // true. The clock does not move between the two, so a whisper that was not announced does
        // not hold back the next one from the same sender.
        QVERIFY(!alerts.whisperReceived(QStringLiteral("bob"), QStringLiteral("seen already"), true));
        QVERIFY(alerts.whisperReceived(QStringLiteral("bob"), QStringLiteral("are you there?"), false));
        QVERIFY(delivered.wait(5000));
        QVERIFY(service.receivedEverythingSent());
        const QList<QJsonObject> calls = service.callsOf(QStringLiteral("Notify"));
        // Both the count and the body matter: they show that the one call belongs to the second
        // whisper and not to "seen already".
        QCOMPARE(calls.size(), 1);
        QCOMPARE(calls.at(0).value(QStringLiteral("summary")).toString(), QStringLiteral("bob"));
        QCOMPARE(calls.at(0).value(QStringLiteral("body")).toString(), QStringLiteral("are you there?"));
    }
};

QTEST_GUILESS_MAIN(TestDesktopNotifierBus)
#include "tst_DesktopNotifierBus.moc"
