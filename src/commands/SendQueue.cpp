/*
 * Holds chat lines back until the pacer lets them go. enqueue() appends a line and calls
 * sendDue(), which sends from the front as long as the pacer allows and then has arm() set the
 * timer that calls it again. A second timer leads to checkHeld(), which reports a long wait once.
 * Both timers and m_noticed are reset whenever the queue runs empty or is cleared.
 */
#include "commands/SendQueue.h"

#include "net/Socket.h"
#include "platform/TickSource.h"

SendQueue::SendQueue(Socket& chatSocket, const TickSource& ticks, Sender send, QObject* parent)
    : QObject(parent)
    , m_socket(chatSocket)
    , m_ticks(ticks)
    , m_send(std::move(send))
    , m_timer(ticks)
    , m_noticeTimer(ticks) {
    m_timer.setSingleShot(true);
    m_noticeTimer.setSingleShot(true);
    connect(&m_timer, &ClockTimer::timeout, this, &SendQueue::sendDue);
    connect(&m_noticeTimer, &ClockTimer::timeout, this, &SendQueue::checkHeld);
    // Whatever waited for an earlier connection is not for the next one.
    connect(&chatSocket, &Socket::connected, this, &SendQueue::clear);
    connect(&chatSocket, &Socket::closedByPeer, this, &SendQueue::clear);
    connect(&chatSocket, &Socket::failed, this, &SendQueue::clear);
}

bool SendQueue::canPass(const QString& line) const {
    return !m_pacing || m_pacer.canPass(m_pacer.cost(line));
}

void SendQueue::enqueue(const QString& line) {
    if (!m_pacing) {
        m_send(line);
        return;
    }
    // The cost is fixed here; a quota set later does not change it for lines already waiting.
    m_lines.append({line, m_pacer.cost(line), m_ticks.now()});
    sendDue();
}

void SendQueue::clear() {
    m_lines.clear();
    m_pacer.reset();
    m_timer.stop();
    m_noticeTimer.stop();
    m_noticed = false;
}

qint64 SendQueue::nextDueAt() const {
    // With nothing waiting, the answer is for a line of the lowest cost, one unit.
    const int cost = m_lines.isEmpty() ? 1 : m_lines.first().cost;
    return m_pacer.nextAllowedAt(m_ticks.now(), cost);
}

qint64 SendQueue::lastDueAt() const {
    // The pacer as it would be after sending each waiting line at its time.
    SendPacer pacer = m_pacer;
    // Works on a copy, so the real count is untouched. With 5 units in 5 seconds, five one-unit
    // lines on a rested pacer at 0 go at 0, and the fifth at 6000.
    qint64 at = m_ticks.now();
    for (const Waiting& line : m_lines) {
        at = qMax(at, pacer.nextAllowedAt(at, line.cost));
        pacer.sent(at, line.cost);
    }
    return at;
}

void SendQueue::sendOne(const Waiting& line) {
    // Counted before sending, so whatever m_send sets off already finds this line in the pacer.
    m_pacer.sent(m_ticks.now(), line.cost);
    m_send(line.line);
}

void SendQueue::sendDue() {
    // A connection closed by our own hand tells nothing; its lines are dropped here.
    if (!m_socket.isConnected()) {
        clear();
        return;
    }
    while (!m_lines.isEmpty() &&
           m_pacer.nextAllowedAt(m_ticks.now(), m_lines.first().cost) <= m_ticks.now()) {
        // Taken out of the list as a copy first, so the line stays valid if the list changes
        // during the send.
        const Waiting line = m_lines.takeFirst();
        sendOne(line);
        if (!m_socket.isConnected()) {
            clear();
            return;
        }
    }
    arm();
}

void SendQueue::arm() {
    if (m_lines.isEmpty()) {
        m_timer.stop();
        m_noticeTimer.stop();
        m_noticed = false;
        return;
    }
    const qint64 now = m_ticks.now();
    m_timer.start(qMax<qint64>(1, nextDueAt() - now));
    if (!m_noticed && !m_noticeTimer.isActive())
        m_noticeTimer.start(qMax<qint64>(1, m_lines.first().queuedAt + NoticeAfter - now));
}

void SendQueue::checkHeld() {
    if (m_lines.isEmpty() || m_noticed)
        return;
    const qint64 now = m_ticks.now();
    // A line whose time has come goes rather than being reported as waiting.
    if (nextDueAt() <= now) {
        sendDue();
        return;
    }
    // The front line may be a newer one than when the timer was set, so its own wait is measured:
    // after 500 ms the timer runs another 1500.
    const qint64 waited = now - m_lines.first().queuedAt;
    if (waited < NoticeAfter) {
        m_noticeTimer.start(NoticeAfter - waited);
        return;
    }
    // Set before the signal, so a slot that enqueues a line does not start the notice timer again.
    m_noticed = true;
    emit linesHeld(m_lines.size(), lastDueAt() - now);
}
