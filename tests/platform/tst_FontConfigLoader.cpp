#include "platform/FontConfigLoader.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QtTest>

#include <sched.h>

#include <atomic>
#include <optional>
#include <thread>

class TestFontConfigLoader : public QObject {
    Q_OBJECT

private slots:
    // On a processor kept busy, the loading thread gets next to no turn; waiting still ends, as it
    // loads the configuration itself (how soon is measured by bench_FontConfigLoader). First, so that
    // the configuration is not loaded yet.
    void waitingEndsOnABusyMachine() {
        cpu_set_t before;
        QCOMPARE(sched_getaffinity(0, sizeof before, &before), 0);
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(sched_getcpu(), &one);
        // The threads made below inherit this thread's single processor.
        QCOMPARE(sched_setaffinity(0, sizeof one, &one), 0);
        std::atomic<bool> busy{true};
        std::thread hog([&busy] {
            while (busy.load(std::memory_order_relaxed)) {
            }
        });
        std::optional<FontConfigLoader> loader(std::in_place);
        loader->wait();
        busy = false;
        hog.join();
        loader.reset();
        sched_setaffinity(0, sizeof before, &before);
        QVERIFY(!QFontDatabase::families().isEmpty());
    }

    // A font resolved while the configuration may still be loading is the one resolved after it.
    void fontsResolveWhileAndAfterLoading() {
        FontConfigLoader loader;
        const QString meanwhile = QFontInfo(QFont(QStringLiteral("Tahoma"))).family();
        loader.wait();
        loader.wait();
        QVERIFY(!meanwhile.isEmpty());
        QVERIFY(!QFontDatabase::families().isEmpty());
        QCOMPARE(QFontInfo(QFont(QStringLiteral("Tahoma"))).family(), meanwhile);
    }
};

QTEST_MAIN(TestFontConfigLoader)
#include "tst_FontConfigLoader.moc"
