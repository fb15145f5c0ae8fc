#pragma once

#include "chat/MentionMatcher.h"

#include <QString>

class Notifier;

// When a chat line asks for the user: a whisper to us, or a line from someone else that mentions us (our
// account name or one of our highlight words as a word, MentionMatcher). While the main window is not
// the active window, each such line sends one notification (the sender's account as its title, the line
// as its body), tells the caller to mark the window urgent, and is counted until the window is active
// again, for the caption. Lines hidden by the filters never reach here.
//
// The notifications are on unless switched off (KestrelOptions::notify, "Notify=no" in the settings
// file); the count goes on without them.
class ChatAlerts {
public:
    explicit ChatAlerts(Notifier& notifier);

    void setEnabled(bool enabled) { m_enabled = enabled; }
    bool isEnabled() const { return m_enabled; }
    void setHighlightWords(const QStringList& words) { m_mentions.setHighlightWords(words); }
    const QStringList& highlightWords() const { return m_mentions.highlightWords(); }

    // Whether a line of `account` mentions `ourAccount`: it is someone else's, and holds our account
    // name or a highlight word.
    bool isMention(const QString& account, const QString& text, const QString& ourAccount);

    // A whisper from `account`. True when the user was alerted: the window is then to be marked urgent.
    bool whisperReceived(const QString& account, const QString& text, bool windowActive);
    // A talk or emote line of the channel; it alerts when it mentions `ourAccount`.
    bool talkReceived(const QString& account, const QString& text, const QString& ourAccount,
                      bool windowActive);

    // The lines that asked for the user since the window was last active.
    int unseenCount() const { return m_unseen; }
    // The window is active again: the user sees them now.
    void clearUnseen() { m_unseen = 0; }

private:
    bool alert(const QString& account, const QString& text);

    Notifier& m_notifier;
    MentionMatcher m_mentions;
    bool m_enabled = true;
    int m_unseen = 0;
};
