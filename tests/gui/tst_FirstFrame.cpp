#include "gui/FirstFrame.h"

#include <QPaintEvent>
#include <QStringList>
#include <QWidget>
#include <QtTest>

namespace {

// A window that counts the frames it drew.
class CountingWindow : public QWidget {
public:
    int painted = 0;

protected:
    void paintEvent(QPaintEvent*) override { ++painted; }
};

} // namespace

class TestFirstFrame : public QObject {
    Q_OBJECT

private slots:
    // Nothing runs while the window is made and shown; right after its first frame, everything, in the
    // order it was added, each piece seeing that frame drawn.
    void runsAfterTheFirstFrameInOrder() {
        CountingWindow window;
        auto* frame = new FirstFrame(&window);
        QStringList ran;
        QList<int> framesSeen;
        for (const QString& name :
             {QStringLiteral("menus"), QStringLiteral("bus"), QStringLiteral("start")}) {
            frame->add([&, name] {
                ran.append(name);
                framesSeen.append(window.painted);
            });
        }
        window.show();
        QVERIFY(ran.isEmpty());
        QVERIFY(!frame->isPast());
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_VERIFY_WITH_TIMEOUT(frame->isPast(), 10000);
        QCOMPARE(ran, QStringList({QStringLiteral("menus"), QStringLiteral("bus"), QStringLiteral("start")}));
        for (const int frames : std::as_const(framesSeen))
            QVERIFY(frames >= 1);
    }

    // Once past, the work never runs again, whatever shows or exposes the window again or asks to
    // finish; work added then runs at once.
    void runsOnce() {
        CountingWindow window;
        auto* frame = new FirstFrame(&window);
        int runs = 0;
        frame->add([&runs] { ++runs; });
        window.show();
        QTRY_COMPARE_WITH_TIMEOUT(runs, 1, 10000);
        const int painted = window.painted;
        window.hide();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.update();
        QTRY_VERIFY_WITH_TIMEOUT(window.painted > painted, 10000);
        frame->finish();
        QCOMPARE(runs, 1);
        bool later = false;
        frame->add([&later] { later = true; });
        QVERIFY(later);
        QCOMPARE(runs, 1);
    }

    // finish() runs what waits at once (a menu opening before the frame, a test); the frame then runs
    // nothing more.
    void finishRunsWhatWaitsAtOnce() {
        CountingWindow window;
        auto* frame = new FirstFrame(&window);
        QStringList ran;
        frame->add([&ran] { ran.append(QStringLiteral("first")); });
        frame->add([&ran] { ran.append(QStringLiteral("second")); });
        window.show();
        frame->finish();
        QCOMPARE(ran, QStringList({QStringLiteral("first"), QStringLiteral("second")}));
        QVERIFY(frame->isPast());
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.update();
        QTRY_VERIFY_WITH_TIMEOUT(window.painted >= 1, 10000);
        frame->finish();
        QCOMPARE(ran.size(), 2);
    }

    // A window that is shown but never on the screen, so never exposed, still runs the work, a moment
    // after it was shown.
    void aWindowNeverExposedRunsItAfterAMoment() {
        CountingWindow window;
        window.setAttribute(Qt::WA_DontShowOnScreen);
        auto* frame = new FirstFrame(&window);
        bool ran = false;
        frame->add([&ran] { ran = true; });
        window.show();
        QVERIFY(!ran);
        QTRY_VERIFY_WITH_TIMEOUT(ran, 10000);
        QVERIFY(frame->isPast());
    }

    // Work that adds work (the start-up, added while the menus are made) has it run after itself, in the
    // same pass, and a finish() asked meanwhile neither repeats nor reorders anything.
    void workAddedByWorkRunsAfterIt() {
        CountingWindow window;
        auto* frame = new FirstFrame(&window);
        QStringList ran;
        frame->add([&] {
            frame->add([&ran] { ran.append(QStringLiteral("added")); });
            frame->finish();
            ran.append(QStringLiteral("adding"));
        });
        frame->add([&ran] { ran.append(QStringLiteral("next")); });
        window.show();
        QTRY_VERIFY_WITH_TIMEOUT(frame->isPast(), 10000);
        QCOMPARE(ran,
                 QStringList({QStringLiteral("adding"), QStringLiteral("next"), QStringLiteral("added")}));
    }
};

QTEST_MAIN(TestFirstFrame)
#include "tst_FirstFrame.moc"
