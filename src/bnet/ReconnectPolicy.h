#pragma once

#include <QtGlobal>

#include <optional>

// When to connect to the chat server again after a connection was lost: the decisions only, with the
// times given by the caller (tick counts in milliseconds), so that they run without a clock or a timer.
//
// A lost connection (the server closed it, a socket error, a connect that failed) is tried again only
// while reconnecting is on and only after the user has been logged on since the last connect of the
// user's own: a first connect that never gets as far as a logon is not retried. The delays double from
// 5 s up to 5 minutes; a logon that stayed up for 60 s starts them at 5 s again. The user's Disconnect
// or Exit, a refused logon and a failed account creation end the tries until the next logon.
class ReconnectPolicy {
public:
    static constexpr qint64 FirstDelay = 5000;
    static constexpr qint64 MaxDelay = 300000;
    static constexpr qint64 StableAfter = 60000;

    void setEnabled(bool enabled) { m_enabled = enabled; }
    bool isEnabled() const { return m_enabled; }

    // A connect of the user's own (the menu, or the connect at start-up): the back-off starts afresh and
    // nothing is retried until this connection has been logged on.
    void userConnects();
    // The server accepted the logon at `now`.
    void loggedOn(qint64 now);
    // The user disconnected or left, the logon was refused, or the account could not be created.
    void stop();
    // The connection was lost at `now` without the user asking. The delay until the next try, or none.
    std::optional<qint64> connectionLost(qint64 now);

    // How many tries have been scheduled since the back-off last started afresh.
    int tries() const { return m_tries; }

private:
    bool m_enabled = false;
    bool m_loggedOnSinceUserConnect = false;
    std::optional<qint64> m_loggedOnAt;
    int m_tries = 0;
};
