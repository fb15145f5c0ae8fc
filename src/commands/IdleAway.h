#pragma once

#include "platform/ClockTimer.h"

class ChatSender;
class TickSource;
struct Settings;
struct SessionState;
struct SharedValues;

// The automatic messages that keep the user visible while nobody types: the idle message every
// 300 idle-timer ticks, the away notice once the user has been idle for two minutes, and the idle
// message again after every thirtieth line of channel talk. All go out through the chat sender, so
// they are dropped while the chat server is not connected; the idle and away messages go out only once
// the logon has entered the chat (session.chatEntered).
//
// It owns its two timers, on the tick source's time: the 45-second away timer runs from start() to
// stop(), the one-second idle timer while it is switched on.
class IdleAway {
public:
    // Timer intervals in milliseconds.
    static constexpr int IdleInterval = 1000;
    static constexpr int AwayInterval = 45000;

    IdleAway(const Settings& settings, const SharedValues& shared, const SessionState& session,
             const TickSource& ticks, ChatSender& chat);

    // At start-up: the away timer starts.
    void start();
    // At exit: both timers stop.
    void stop();
    // The idle switch of the settings.
    void setIdleTimerRunning(bool running);
    bool idleTimerRunning() const { return m_idleTimer.isActive(); }
    bool awayTimerRunning() const { return m_awayTimer.isActive(); }

    // Tick of the one-second idle timer.
    void onIdleTick();
    // Tick of the 45-second away timer.
    void onAwayTick();
    // One line of channel talk shown; call only while talksMessageOn() holds.
    void countTalk();
    // Whether shown talk is to be counted ("30 talks msg" on).
    bool talksMessageOn() const;

private:
    const Settings& m_settings;
    const SharedValues& m_shared;
    const SessionState& m_session;
    const TickSource& m_ticks;
    ChatSender& m_chat;
    int m_idleTicks = 0;
    int m_talkCount = 0;
    ClockTimer m_idleTimer;
    ClockTimer m_awayTimer;
};
