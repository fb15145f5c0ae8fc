#pragma once

#include <QObject>
#include <QTimer>

class TickSource;

// A timer that runs on a tick source's time: started with an interval, it fires once that many
// milliseconds of the source have passed, and again every interval when it repeats. The source decides
// when it is woken (the event loop for the system's clock, the test for a fake one); the timer itself
// checks that its moment has come, so an early wake fires nothing.
class ClockTimer : public QObject {
    Q_OBJECT
public:
    explicit ClockTimer(const TickSource& ticks, QObject* parent = nullptr);
    ~ClockTimer() override;

    void setInterval(qint64 milliseconds) { m_interval = qMax<qint64>(0, milliseconds); }
    qint64 interval() const { return m_interval; }
    void setSingleShot(bool singleShot) { m_singleShot = singleShot; }
    bool isSingleShot() const { return m_singleShot; }

    // Starts or restarts the timer: it fires `interval` milliseconds from now.
    void start();
    void start(qint64 milliseconds);
    void stop();
    bool isActive() const { return m_active; }
    // The tick count at which it fires next (meaningful while active).
    qint64 dueAt() const { return m_dueAt; }

    // For tick sources: fires the timer when it is active and its moment has come, otherwise asks to be
    // woken at its moment again. A repeating timer's next moment is one interval after this one, or one
    // interval from now when the source's clock has jumped past several (after the machine slept).
    void fire();
    // For the system's tick source: wakes the timer after this many milliseconds of the event loop.
    void wakeAfter(qint64 milliseconds);

signals:
    void timeout();

private:
    const TickSource& m_ticks;
    qint64 m_interval = 0;
    qint64 m_dueAt = 0;
    bool m_singleShot = false;
    bool m_active = false;
    QTimer m_wake;
};
