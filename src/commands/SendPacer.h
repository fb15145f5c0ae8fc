#pragma once

#include <QtGlobal>

#include <deque>

// When the next chat line may leave so that the chat server's flood limit is never reached. A real
// server takes 5 lines in any 5 seconds (more get "Your message quota has been exceeded!", and the
// tenth closes the connection); the pacer lets at most 4 lines out in any 5 seconds, one below it.
// So a rested pacer lets a burst of 4 go at once, and each further line waits until the oldest of the
// last 4 is 5 seconds old. Times are tick counts in milliseconds, given by the caller.
class SendPacer {
public:
    static constexpr int Burst = 4;
    static constexpr qint64 Window = 5000;

    // The earliest tick count at which a line may go; `now` or earlier means at once.
    qint64 nextAllowedAt(qint64 now) const;
    // A line went out at `now`.
    void sent(qint64 now);
    // A new connection: the server counts afresh.
    void reset() { m_recent.clear(); }

private:
    // The send times of the last Burst lines, oldest first.
    std::deque<qint64> m_recent;
};
