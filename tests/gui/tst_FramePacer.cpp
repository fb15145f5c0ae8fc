#include "gui/FramePacer.h"

#include <QElapsedTimer>
#include <QPaintEvent>
#include <QtTest>

namespace {

// Counts its drawings and remembers the last value it drew.
class Counter : public QWidget {
public:
    int value = 0;
    int drawnValue = -1;
    int drawings = 0;

protected:
    void paintEvent(QPaintEvent*) override {
        ++drawings;
        drawnValue = value;
    }
};

// A window that keeps the time of the last update request the pacer let through: event() sees one only
// once the pacer, which filters the window's events, has let it pass.
class Window : public QWidget {
public:
    QElapsedTimer sinceDrawn;

protected:
    bool event(QEvent* event) override {
        if (event->type() == QEvent::UpdateRequest)
            sinceDrawn.start();
        return QWidget::event(event);
    }
};

struct PacedWindow {
    PacedWindow() {
        counter = new Counter;
        counter->setParent(&window);
        counter->resize(100, 100);
        window.resize(100, 100);
        new FramePacer(&window);
        window.show();
    }
    Window window;
    Counter* counter;
};

} // namespace

class TestFramePacer : public QObject {
    Q_OBJECT
private slots:
    // A change after a quiet while is drawn on the next turn of the event loop.
    void drawsASingleChangeAtOnce() {
        PacedWindow paced;
        QVERIFY(QTest::qWaitForWindowExposed(&paced.window));
        QTRY_VERIFY(!paced.window.sinceDrawn.isValid() ||
                    paced.window.sinceDrawn.elapsed() > 2 * FramePacer::FrameInterval);
        const int before = paced.counter->drawings;
        paced.counter->value = 1;
        paced.counter->update();
        QCoreApplication::processEvents();
        QCOMPARE(paced.counter->drawings, before + 1);
        QCOMPARE(paced.counter->drawnValue, 1);
    }

    // A change on every turn of the event loop is drawn in the end, the last one included. (How often a
    // flood is drawn is measured by bench_FramePacer.)
    void drawsTheLastChangeOfAFlood() {
        PacedWindow paced;
        QVERIFY(QTest::qWaitForWindowExposed(&paced.window));
        const int before = paced.counter->drawings;
        for (int turn = 0; turn < 2000; ++turn) {
            ++paced.counter->value;
            paced.counter->update();
            QCoreApplication::processEvents();
        }
        QTRY_COMPARE(paced.counter->drawnValue, paced.counter->value);
        QVERIFY(paced.counter->drawings > before);
    }
};

QTEST_MAIN(TestFramePacer)
#include "tst_FramePacer.moc"
