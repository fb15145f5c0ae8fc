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
    // Whether it has ended (after Quit, for one) within the time given.
    bool waitForEnd(int milliseconds);

private:
    QProcess m_process;
    QStringList m_calls;
    bool m_frozen = false;
};
