#pragma once

#include "platform/ClockTimer.h"

#include <QHash>
#include <QString>

#include <deque>
#include <utility>

class Notifier;
class TickSource;

// When a chat line asks for the user while the user looks elsewhere: a whisper to us, or a talk line
// that names our account, arriving while the main window is not the active window. Each such line tells
// the caller to mark the window urgent, and the user gets a notification (the sender's account as its
// title, the line as its body), at most one for each sender in QuietTime: the first line from a sender
// goes out at once, and the lines that follow within QuietTime are counted. When the quiet time is
// over, one summary says how many came and shows the last ("12 more whispers. The last: see you"), and
// a quiet time starts again; when none came, the next line goes out at once. Lines hidden by the filters
// never reach here.
//
// It is on unless switched off (KestrelOptions::notify, "Notify=no" in the settings file).
class ChatAlerts {
public:
    static constexpr qint64 QuietTime = 10000; // milliseconds

    ChatAlerts(Notifier& notifier, const TickSource& ticks);

    void setEnabled(bool enabled) { m_enabled = enabled; }
    bool isEnabled() const { return m_enabled; }

    // A whisper from `account`. True when the line asks for the user: the window is then to be marked
    // urgent.
    bool whisperReceived(const QString& account, const QString& text, bool windowActive);
    // A talk line of the channel; it asks for the user when `text` contains `ourAccount`, compared
    // without case.
    bool talkReceived(const QString& account, const QString& text, const QString& ourAccount,
                      bool windowActive);

    // The user is back at the window and sees the lines there: the summaries still to come are dropped.
    void windowActivated();

private:
    enum class Kind { Whisper, Mention };
    struct Sender {
        QString account;
        qint64 quietUntil = 0;
        int whispers = 0;
        int mentions = 0;
        QString lastText;
    };

    bool alert(const QString& account, const QString& text, Kind kind);
    void sendSummary(Sender& sender);
    void startQuietTime(Sender& sender, const QString& key);
    void onQuietTimeOver();
    // Wakes the timer at the end of the earliest quiet time.
    void wakeAtNextEnd();
    static QString summary(const Sender& sender);

    Notifier& m_notifier;
    const TickSource& m_ticks;
    bool m_enabled = true;
    // By account, compared without case, as the server does.
    QHash<QString, Sender> m_senders;
    // Where each quiet time ends, the earliest first: (tick count, account lower-cased).
    std::deque<std::pair<qint64, QString>> m_ends;
    ClockTimer m_timer;
};
