/*
 * Drives one deferred display through two loads with a close between them and watches from outside
 * what it builds: a counter in the callback tells how many windows were made, and a search of the
 * parent's children finds the window itself.
 */
#include "gui/DeferredProfileWindow.h"
#include "gui/ProfileWindow.h"

#include <QtTest>

class TestDeferredProfileWindow : public QObject {
    Q_OBJECT
private slots:
    // Nothing is made until a profile is loaded; the window is then made once and kept.
    void theWindowIsMadeAtTheFirstLoad() {
        QWidget parent;
        int made = 0;
        DeferredProfileWindow display(&parent, [&made](ProfileWindow*) { ++made; });
        QVERIFY(!display.isLoaded());
        QCOMPARE(display.name(), QString());
        QCOMPARE(display.fields().description, QString());
        QVERIFY(!parent.findChild<ProfileWindow*>());
        QCOMPARE(made, 0);

        display.load(QStringLiteral("alice"), true);
        display.setAge(QStringLiteral("30"));
        auto* window = parent.findChild<ProfileWindow*>();
        QVERIFY(window);
        QCOMPARE(made, 1);
        QVERIFY(display.isLoaded());
        QCOMPARE(display.name(), QStringLiteral("alice"));
        QCOMPARE(display.fields().age, QStringLiteral("30"));

        // Ending the dialog only hides it, so the display reports nothing loaded while the window
        // stays a child of the parent, ready for bob.
        window->done(0);
        QVERIFY(!display.isLoaded());
        display.load(QStringLiteral("bob"), false);
        QCOMPARE(parent.findChildren<ProfileWindow*>().size(), 1);
        QCOMPARE(made, 1);
        QCOMPARE(display.name(), QStringLiteral("bob"));
    }
};

QTEST_MAIN(TestDeferredProfileWindow)
#include "tst_DeferredProfileWindow.moc"
