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

    // A change on every turn is drawn at most once per frame interval, and the last one is drawn.
    void drawsAFloodOncePerFrame() {
        PacedWindow paced;
        QVERIFY(QTest::qWaitForWindowExposed(&paced.window));
        const int before = paced.counter->drawings;
        QElapsedTimer flood;
        flood.start();
        constexpr int FloodMs = 300;
        int turns = 0;
        while (flood.elapsed() < FloodMs) {
            ++paced.counter->value;
            paced.counter->update();
            QCoreApplication::processEvents();
            ++turns;
        }
        const int drawn = paced.counter->drawings - before;
        if (turns <= 4 * (FloodMs / FramePacer::FrameInterval))
            QSKIP("the machine is too busy for a flood of updates");
        QVERIFY2(drawn <= FloodMs / FramePacer::FrameInterval + 2, qPrintable(QString::number(drawn)));
        QVERIFY(drawn >= 2);
        QTRY_COMPARE(paced.counter->drawnValue, paced.counter->value);
    }
};

QTEST_MAIN(TestFramePacer)
#include "tst_FramePacer.moc"
