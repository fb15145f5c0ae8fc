#include "app/FontConfigLoader.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QtTest>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace {

// A load that, on any thread but the test's, waits until it is let go: a loading thread that does not
// get its turn.
class HeldLoad {
public:
    std::function<void()> function() {
        return [state = m_state, tester = std::this_thread::get_id()] {
            if (std::this_thread::get_id() == tester) {
                ++state->onCaller;
                return;
            }
            std::unique_lock<std::mutex> lock(state->mutex);
            state->letGo.wait(lock, [&state] { return state->free; });
            ++state->onThread;
        };
    }
    void letGo() {
        {
            const std::lock_guard<std::mutex> lock(m_state->mutex);
            m_state->free = true;
        }
        m_state->letGo.notify_all();
    }
    int onCaller() const { return m_state->onCaller; }
    int onThread() const { return m_state->onThread; }

private:
    struct State {
        std::mutex mutex;
        std::condition_variable letGo;
        bool free = false;
        std::atomic<int> onCaller{0};
        std::atomic<int> onThread{0};
    };
    // Shared with the loading thread, which may outlive the test's loader.
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

} // namespace

class TestFontConfigLoader : public QObject {
    Q_OBJECT

private slots:
    // A thread that does not get its turn is not waited for: the caller loads the configuration itself.
    void aThreadWithoutItsTurnIsNotWaitedFor() {
        HeldLoad load;
        FontConfigLoader loader(load.function());
        loader.wait();
        QCOMPARE(load.onCaller(), 1);
        QCOMPARE(load.onThread(), 0);
        loader.wait();
        QCOMPARE(load.onCaller(), 1);
        load.letGo();
        QTRY_COMPARE_WITH_TIMEOUT(load.onThread(), 1, 10000);
    }

    // Nor is it at the end: the loader goes while its thread still waits for its turn.
    void theEndDoesNotWaitForTheThread() {
        HeldLoad load;
        std::optional<FontConfigLoader> loader(std::in_place, load.function());
        loader.reset();
        QCOMPARE(load.onThread(), 0);
        load.letGo();
        QTRY_COMPARE_WITH_TIMEOUT(load.onThread(), 1, 10000);
        QCOMPARE(load.onCaller(), 0);
    }

    // With fontconfig itself: a font resolved while the configuration may still be loading is the one
    // resolved after it.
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
