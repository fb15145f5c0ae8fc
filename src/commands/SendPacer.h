#pragma once

#include "base/FloodQuota.h"

#include <QString>
#include <QtGlobal>

#include <deque>

// When the next chat line may leave so that the chat server's flood limit is never reached. The server
// costs each line in units of 40 bytes (FloodQuota; see cost()), keeps the lines of the last 5 seconds,
// and refuses a line when the units kept, its own included, reach 5; refused lines count as well, and
// enough of them end the connection. The pacer keeps the same count and lets a line out only when the
// units kept and its own stay below the limit: at most 4 units in any window. A rested pacer lets 4
// one-unit lines go at once, or one line of 121 to 160 bytes.
//
// The pacer counts each line for a second longer than the server does (6 seconds for its 5). The server
// stamps a line with its own clock in whole seconds, reads that clock once per turn of its loop, and
// receives each line some time after it left here, an earlier line possibly later than the next; the
// extra second absorbs all of that, so a line the pacer lets go is never one the server still sees as
// too soon. Times are tick counts in milliseconds, given by the caller.
class SendPacer {
public:
    static constexpr qint64 Margin = 1000;

    // The units the server counts for the line, as it arrives there (UTF-8): one per started
    // bytesPerUnit bytes of the whole line, a command included; "/me text" and "/emote text" are
    // counted again for their text alone (the words as the server splits them, one space between).
    // A line over maxLineBytes is refused before it is counted and costs nothing; an emote whose whole
    // line is refused already is not counted a second time.
    static int cost(const QString& line, const FloodQuota& quota);
    int cost(const QString& line) const { return cost(line, m_quota); }
    // Whether a line of this cost can pass at all: a cost that reaches the limit by itself never does.
    bool canPass(int cost) const { return cost < m_quota.units; }

    // The earliest tick count at which a line of this cost may go; `now` or earlier means at once. A
    // line that can never pass waits until nothing is counted, so that it harms nothing but itself.
    qint64 nextAllowedAt(qint64 now, int cost) const;
    // A line of this cost went out at `now`.
    void sent(qint64 now, int cost);
    // A new connection: the server counts afresh.
    void reset() { m_recent.clear(); }

    // Takes the server's numbers; what was counted so far stays counted.
    void setQuota(const FloodQuota& quota) { m_quota = quota; }
    const FloodQuota& quota() const { return m_quota; }
    // How long the pacer counts a line: the server's time and the margin.
    qint64 window() const { return qint64(m_quota.seconds) * 1000 + Margin; }

private:
    struct Sent {
        qint64 at;
        int cost;
    };
    // The lines still counted (or counted until lately), oldest first.
    std::deque<Sent> m_recent;
    FloodQuota m_quota;
};
