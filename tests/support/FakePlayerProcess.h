#pragma once

#include <QJsonObject>
#include <QProcess>
#include <QStringList>

// Runs the fake media player (tests/helpers/FakeMediaPlayer.cpp) as a process of its own on the test's
// session bus, and reads back the methods called on it.
class FakePlayerProcess {
public:
    FakePlayerProcess() = default;
    FakePlayerProcess(const FakePlayerProcess&) = delete;
    FakePlayerProcess& operator=(const FakePlayerProcess&) = delete;
    ~FakePlayerProcess();

    // Starts the player with its configuration (see the helper) and waits until it has taken its name.
    bool start(const QJsonObject& config);
    // The methods called on it so far, in order.
    QStringList calls();
    // Stops and resumes the process, to stand for a player that does not answer.
    void freeze();
    void thaw();
    // Reads one of its properties over this process's session bus connection and waits for the
    // answer: every question sent to it before over that connection has then been handled, as the bus
    // keeps their order. A player started with "tellsGets" shows the read in calls().
    bool answers();
    // Whether it has ended (after Quit, for one) within the time given.
    bool waitForEnd(int milliseconds);

private:
    QProcess m_process;
    QString m_service;
    QStringList m_calls;
    bool m_frozen = false;
};
