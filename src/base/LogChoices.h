#pragma once

#include <QString>

// The kinds of chat events the chat log can keep, as the log options dialog offers them.
enum class LogEvent { Talk, Emote, Whisper, JoinLeave, Info };

// What the log options dialog chose: whether to log at all, which events, and the two pager words.
struct LogChoices {
    bool enabled = false; // "Enable logging"
    bool talk = false;
    bool emote = false;
    bool whispers = false;
    bool joinLeave = false;
    bool info = false;
    // "Pagers": a line that contains pager #1 or #2 (ignoring case) is kept whatever its kind.
    bool pagers = false;
    QString pager1;
    QString pager2;

    bool operator==(const LogChoices& other) const {
        return enabled == other.enabled && talk == other.talk && emote == other.emote &&
               whispers == other.whispers && joinLeave == other.joinLeave && info == other.info &&
               pagers == other.pagers && pager1 == other.pager1 && pager2 == other.pager2;
    }
};
