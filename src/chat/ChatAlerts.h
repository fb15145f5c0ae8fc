#pragma once

#include "chat/MentionMatcher.h"
#include "platform/ClockTimer.h"

#include <QHash>
#include <QString>

#include <deque>
#include <utility>

class Notifier;
class TickSource;

// When a chat line asks for the user: a whisper to us, or a line from someone else that mentions us (our
// account name or one of our highlight words as a word, MentionMatcher), arriving while the main window
// is not the active window. Each such line is counted until the window is active again, for the
// caption, and tells the caller to mark the window urgent. The user gets a notification (the sender's
// account as its title, the line as its body), at most one for each sender in QuietTime: the first line
// from a sender goes out at once, and the lines that follow within QuietTime are counted. When the quiet
// time is over, one summary says how many came and shows the last ("12 more whispers. The last: see
// you"), and a quiet time starts again; when none came, the next line goes out at once. Lines hidden by
// the filters never reach here.
//
// The notifications are on unless switched off (KestrelOptions::notify, "Notify=no" in the settings
// file); the count goes on without them.
class ChatAlerts {
public:
    static constexpr qint64 QuietTime = 10000; // milliseconds

    ChatAlerts(Notifier& notifier, const TickSource& ticks);

    void setEnabled(bool enabled) { m_enabled = enabled; }
    bool isEnabled() const { return m_enabled; }
    void setHighlightWords(const QStringList& words) { m_mentions.setHighlightWords(words); }
    const QStringList& highlightWords() const { return m_mentions.highlightWords(); }

    // Whether a line of `account` mentions `ourAccount`: it is someone else's, and holds our account
    // name or a highlight word.
    bool isMention(const QString& account, const QString& text, const QString& ourAccount);

    // A whisper from `account`. True when the line asks for the user: the window is then to be marked
    // urgent.
    bool whisperReceived(const QString& account, const QString& text, bool windowActive);
    // A talk or emote line of the channel; it asks for the user when it mentions `ourAccount`.
    bool talkReceived(const QString& account, const QString& text, const QString& ourAccount,
                      bool windowActive);

    // The lines that asked for the user since the window was last active.
    int unseenCount() const { return m_unseen; }
    // The user is back at the window and sees the lines there: the count starts again and the
    // summaries still to come are dropped.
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
    MentionMatcher m_mentions;
    bool m_enabled = true;
    int m_unseen = 0;
    // By account, compared without case, as the server does.
    QHash<QString, Sender> m_senders;
    // Where each quiet time ends, the earliest first: (tick count, account lower-cased).
    std::deque<std::pair<qint64, QString>> m_ends;
    ClockTimer m_timer;
};
