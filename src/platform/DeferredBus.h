#pragma once

#include <QDBusConnection>

#include <optional>

// A D-Bus connection made when it is first used: the session bus unless another connection is given.
// Connecting to the session bus waits for the bus's answer (or, with no bus, for an attempt to start
// one), so services that may never be used take it only when they are.
class DeferredBus {
public:
    DeferredBus() = default;
    // A connection already made, such as a test's private bus.
    DeferredBus(const QDBusConnection& bus)
        : m_bus(bus) {}

    QDBusConnection& connection() {
        if (!m_bus)
            m_bus = QDBusConnection::sessionBus();
        return *m_bus;
    }

private:
    std::optional<QDBusConnection> m_bus;
};
