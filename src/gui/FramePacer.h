#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

class QWidget;

// Draws a window at most once per frame interval, as often as a screen shows frames: an update asked for
// sooner after the last drawing is drawn when the interval is over, with everything else that changed
// meanwhile. A window that changes seldom is drawn at once, as before; one that a flood changes on every
// turn of the event loop is drawn sixty times a second instead of on every turn. A widget's repaint() waits
// for the frame too, so nothing in the window may count on being drawn before it blocks.
class FramePacer : public QObject {
public:
    static constexpr int FrameInterval = 16; // milliseconds, about one frame at 60 Hz

    explicit FramePacer(QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void drawNow();

    QWidget* m_window;
    QElapsedTimer m_sinceDrawn;
    QTimer m_later;
    bool m_drawing = false;
};
