#include "platform/TickSource.h"

#include <QtTest>

class TestTickSource : public QObject {
    Q_OBJECT
private slots:
    void countsUpInMilliseconds() {
        SystemTickSource ticks;
        const qint64 first = ticks.now();
        QTest::qSleep(20);
        const qint64 second = ticks.now();
        QVERIFY(first > 0);
        QVERIFY2(second - first >= 15 && second - first < 2000, qPrintable(QString::number(second - first)));
    }
};

QTEST_GUILESS_MAIN(TestTickSource)
#include "tst_TickSource.moc"
