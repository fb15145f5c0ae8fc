#pragma once

#include <QList>
#include <QObject>
#include <QTimer>

#include <functional>

class QWidget;
class QWindow;

// Work that a window's first frame does not need, run right after that frame is on the screen: a window
// shows sooner when it builds only what the frame shows. The work is queued when the window is first
// exposed, so that it runs once that expose has been handled (Qt draws the window while it handles it);
// a window that is shown but never exposed (a desktop that maps it minimised) runs it a moment after it
// is shown. Each piece runs once, in the order it was added.
class FirstFrame : public QObject {
public:
    // At the latest this long after the window is first shown, the work runs, exposed or not.
    static constexpr int LatestAfterShow = 500; // milliseconds

    explicit FirstFrame(QWidget* window);

    // Runs `work` after the first frame; once the frame is past, at once.
    void add(std::function<void()> work);
    // Runs now whatever waits, for a use that cannot wait for the frame (a menu about to open, a test).
    void finish();
    bool isPast() const { return m_past; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void onShown();

    QWidget* m_window;
    QWindow* m_watched = nullptr;
    QList<std::function<void()>> m_waiting;
    QTimer m_latest;
    bool m_queued = false;
    bool m_past = false;
    bool m_running = false;
};
