#include "commands/SendPacer.h"

qint64 SendPacer::nextAllowedAt(qint64 now) const {
    if (m_recent.size() < size_t(Burst))
        return now;
    return qMax(now, m_recent.front() + Window);
}

void SendPacer::sent(qint64 now) {
    m_recent.push_back(now);
    while (m_recent.size() > size_t(Burst))
        m_recent.pop_front();
}
