/*
 * Decides, from tick counts alone, whether a lost connection is retried and after what wait; a
 * logon allows retries, and each one scheduled lengthens the next wait.
 */
#include "bnet/ReconnectPolicy.h"

void ReconnectPolicy::userConnects() {
    m_loggedOnSinceUserConnect = false;
    m_loggedOnAt.reset();
    m_tries = 0;
}

void ReconnectPolicy::loggedOn(qint64 now) {
    m_loggedOnSinceUserConnect = true;
    m_loggedOnAt = now;
}

void ReconnectPolicy::stop() {
    m_loggedOnSinceUserConnect = false;
    m_loggedOnAt.reset();
    m_tries = 0;
}

std::optional<qint64> ReconnectPolicy::connectionLost(qint64 now) {
    if (m_loggedOnAt && now - *m_loggedOnAt >= StableAfter)
        m_tries = 0;
    m_loggedOnAt.reset();
    if (!m_enabled || !m_loggedOnSinceUserConnect)
        return std::nullopt;
    qint64 delay = FirstDelay;
    // With m_tries at 6 the doubling ends at 320000, which qMin cuts to 300000.
    for (int i = 0; i < m_tries && delay < MaxDelay; ++i)
        delay *= 2;
    if (m_tries < 1000) // it only has to tell the first tries apart
        ++m_tries;
    return qMin(delay, MaxDelay);
}
