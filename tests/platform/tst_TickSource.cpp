#include "platform/TickSource.h"

#include <QtTest>

#include <time.h>

namespace {
// The boot clock in whole milliseconds, read here on its own.
qint64 bootClockMs() {
    timespec ts{};
    clock_gettime(CLOCK_BOOTTIME, &ts);
    return qint64(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}
} // namespace

class TestTickSource : public QObject {
    Q_OBJECT
private slots:
    // Milliseconds of the boot clock: each reading lies between the boot clock's readings just before
    // and just after it, and none goes back.
    void readsTheBootClockInMilliseconds() {
        SystemTickSource ticks;
        qint64 last = 0;
        for (int i = 0; i < 10000; ++i) {
            const qint64 before = bootClockMs();
            const qint64 now = ticks.now();
            const qint64 after = bootClockMs();
            QVERIFY2(before <= now && now <= after,
                     qPrintable(QStringLiteral("%1 %2 %3").arg(before).arg(now).arg(after)));
            QVERIFY(now >= last);
            last = now;
        }
        QVERIFY(last > 0);
    }
};

QTEST_GUILESS_MAIN(TestTickSource)
#include "tst_TickSource.moc"
