/*
 * Takes a line the user entered and either carries it out here or passes it to the server. A table
 * of prefixes picks a handler; a line that matches no row goes out as typed, which is how the
 * server's own slash commands get through. Handlers that talk to the server rewrite the line and
 * end in say(), while the others print notices in the chat view or hand the work to the media
 * player, the host lookup or the profile callback. Player results come back later through a
 * callback, so their wording is chosen apart from the command that asked.
 */
#include "commands/InputCommands.h"

#include "base/ChatSink.h"
#include "base/Colours.h"
#include "base/PlainLine.h"
#include "base/SharedValues.h"
#include "commands/ChatSender.h"
#include "commands/FormatDuration.h"
#include "commands/HostLookup.h"
#include "commands/MediaPlayer.h"
#include "net/Socket.h"
#include "platform/TickSource.h"

#include <QHash>
#include <QTextBoundaryFinder>

namespace {

// How much of a player's refusal is shown, in UTF-8 bytes.
constexpr int MaxRefusalBytes = 200;

// The text itself when it takes at most `bytes` bytes in UTF-8; otherwise as much of it as fits with
// "..." behind, cut between characters as the text shows them.
QString cutToFit(const QString& text, int bytes) {
    // Measured in UTF-8 because the limits are in bytes: an accented letter may be one QChar but
    // two bytes.
    if (text.toUtf8().size() <= bytes)
        return text;
    const QString more = QStringLiteral("...");
    // The dots are ASCII, so their length in characters is also their length in bytes.
    const int room = bytes - int(more.size());
    // With no room for text only dots are left, as many as fit: a limit of 2 gives "..", zero or
    // less gives an empty string.
    if (room <= 0)
        return more.left(qMax(bytes, 0));
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, text);
    qsizetype end = 0;
    int used = 0;
    // Adds one visible character at a time and moves the end only once it is known to fit, so none
    // is split. Six two-byte letters with a limit of 10 leave room for 7: three take 6 bytes, the
    // fourth would make 8, and the result is those three and the dots, 9 bytes. The finder returns
    // -1 past the end, which also stops the loop.
    for (qsizetype next = characters.toNextBoundary(); next > 0; next = characters.toNextBoundary()) {
        used += int(QStringView(text).mid(end, next - end).toUtf8().size());
        if (used > room)
            break;
        end = next;
    }
    return text.left(end) + more;
}

QStringList prefixes(std::initializer_list<const char*> texts) {
    QStringList list;
    for (const char* text : texts)
        list.append(QLatin1String(text));
    return list;
}

// Everything after the n-th space of the line (n counted from 1), or nothing when there are fewer.
QString afterSpace(const QString& line, int n, bool* found = nullptr) {
    // Starting at -1 makes the first search begin at 0. In "/w bob hi there" the second space is
    // at 6, so n = 2 gives "hi there", inner spaces kept.
    qsizetype at = -1;
    for (int i = 0; i < n; ++i) {
        at = line.indexOf(QLatin1Char(' '), at + 1);
        if (at < 0) {
            if (found)
                *found = false;
            return QString();
        }
    }
    // The flag tells an empty rest after the space from a space that is not there; the returned
    // text is empty in both cases.
    if (found)
        *found = true;
    return line.mid(at + 1);
}

} // namespace

const QString InputCommands::NotConnected =
    QStringLiteral("Not connected to Battle.net: the line was not sent.");

InputCommands::InputCommands(ChatSender& sender, const Socket& chatSocket, ChatSink& chat,
                             SharedValues& shared, const TickSource& ticks, MediaPlayer& mediaPlayer,
                             HostLookup& hostLookup, ProfileRequest requestProfile)
    : m_sender(sender)
    , m_chatSocket(chatSocket)
    , m_chat(chat)
    , m_shared(shared)
    , m_ticks(ticks)
    , m_mediaPlayer(mediaPlayer)
    , m_hostLookup(hostLookup)
    , m_requestProfile(std::move(requestProfile))
    // Tried in this order; the first row with a prefix the line starts with is carried out. The
    // comparison is case-sensitive and a prefix's trailing space counts.
    , m_commands{
          {prefixes({"/w ", "/msg ", "/m "}), &InputCommands::whisper},
          {prefixes({"/whereis ", "/where ", "/whois ", "/whatis "}), &InputCommands::whois},
          {prefixes({"/reply ", "/r "}), &InputCommands::replyToLastFrom},
          {prefixes({"/rw ", "/wb "}), &InputCommands::replyToLastTo},
          {prefixes({"/profile "}), &InputCommands::profile},
          {prefixes({"/uptime", "/status"}), &InputCommands::uptime},
          {prefixes({"/wa "}), &InputCommands::mediaPlayer},
          {prefixes({"/dns "}), &InputCommands::lookUpHost},
          {prefixes({"/jln "}), &InputCommands::joinLeaveNotices},
      } {}

bool InputCommands::enter(const QString& line) {
    // An empty line leaves no trace: it enters no history and does not count as activity.
    if (line.isEmpty())
        return false;
    // Must come before the activity time is renewed, or "/uptime" would always report an idle time
    // of about zero instead of the time since the previous line.
    carryOut(line);
    // The history keeps the line as typed, not the form a handler made of it.
    m_history.addHistory(line);
    m_shared.lastActivityTime = m_ticks.now();
    return true;
}

void InputCommands::carryOut(const QString& line) {
    // Only the start is compared, so "/uptime now" matches "/uptime", while "/dns" without its
    // space matches nothing here and goes to the server.
    for (const Command& command : m_commands) {
        for (const QString& prefix : command.prefixes) {
            if (line.startsWith(prefix)) {
                (this->*command.handler)(line);
                return;
            }
        }
    }
    say(line);
}

QString InputCommands::word(const QString& line, int index) {
    // Cut at every single space: two spaces in a row make an empty word.
    const QStringList words = line.split(QLatin1Char(' '));
    // Index 0 is the command itself. A missing word comes back empty, so handlers can ask for word
    // 1 without counting first.
    return index < words.size() ? words.at(index) : QString();
}

bool InputCommands::connected() const {
    return m_chatSocket.isConnected();
}

void InputCommands::notice(const QString& text) {
    // Shown in the local chat view only; callers pass the text without its line end.
    m_chat.addChatText(text + QStringLiteral("\r\n"), Colour::Notice);
}

void InputCommands::say(const QString& text) {
    // Checked here because the sender drops a line without a word when the socket is not
    // connected.
    if (!connected()) {
        m_chat.addChatText(NotConnected + QStringLiteral("\r\n"), Colour::Red);
        return;
    }
    m_sender.sendChat(text);
}

void InputCommands::whisper(const QString& line) {
    bool hasMessage = false;
    const QString message = afterSpace(line, 2, &hasMessage);
    // The prefixes of this row all end in a space, so the search below finds one: "/msg bob" gives
    // "Usage: /msg name message".
    if (!hasMessage) {
        // A name alone says nothing to anyone.
        const QString command = line.left(line.indexOf(QLatin1Char(' ')));
        m_chat.addChatText(QStringLiteral("Usage: ") + command + QStringLiteral(" name message\r\n"),
                           Colour::Red);
        return;
    }
    // Each spelling goes out as "/w" with a star before the name: "/msg bob hi there" becomes "/w
    // *bob hi there".
    say(QStringLiteral("/w *") + word(line, 1) + QLatin1Char(' ') + message);
}

void InputCommands::whois(const QString& line) {
    // Only the first word after the command is used: "/where bob now" becomes "/whois *bob".
    say(QStringLiteral("/whois *") + word(line, 1));
}

void InputCommands::replyToLastFrom(const QString& line) {
    // The name is read from the shared values at this moment, so a whisper recorded since the user
    // began typing changes who gets the reply.
    say(QStringLiteral("/w *") + m_shared.lastWhisperFrom + QLatin1Char(' ') + afterSpace(line, 1));
}

void InputCommands::replyToLastTo(const QString& line) {
    say(QStringLiteral("/w *") + m_shared.lastWhisperTo + QLatin1Char(' ') + afterSpace(line, 1));
}

void InputCommands::profile(const QString& line) {
    // This request does not pass through say(), so it needs its own connection check.
    if (!connected()) {
        m_chat.addChatText(NotConnected + QStringLiteral("\r\n"), Colour::Red);
        return;
    }
    // An empty callback is allowed; the command then does nothing.
    if (m_requestProfile)
        m_requestProfile(word(line, 1));
}

void InputCommands::uptime(const QString&) {
    // Read once, so that the four durations are measured against the same moment.
    const qint64 now = m_ticks.now();
    const auto line = [this](const char* label, qint64 milliseconds) {
        notice(QLatin1String(label) + QLatin1Char('\t') +
               formatDuration(milliseconds, DurationStyle::Seconds));
    };
    line("Application Uptime:", now - m_shared.appStartTime);
    line("Connected Uptime:", now - m_shared.connectedSince);
    line("Computer Uptime:", now);
    line("Idle for:", now - m_shared.lastActivityTime);
}

void InputCommands::mediaPlayer(const QString& line) {
    using Action = MediaPlayer::Action;
    // Built at the first use and kept. The keys are lower case to match the lowered word, so "/wa
    // NEXT" works.
    static const QHash<QString, Action> actions{
        {QStringLiteral("next"), Action::Next},   {QStringLiteral("back"), Action::Previous},
        {QStringLiteral("pause"), Action::Pause}, {QStringLiteral("play"), Action::Play},
        {QStringLiteral("stop"), Action::Stop},   {QStringLiteral("close"), Action::Close},
        {QStringLiteral("bop"), Action::First},   {QStringLiteral("eop"), Action::Last},
        {QStringLiteral("show"), Action::Show},
    };
    // Any other word does nothing, but says so when no player runs.
    const Action action = actions.value(word(line, 1).toLower(), Action::Find);
    // The action travels with the callback because the report alone does not say which command it
    // answers.
    m_mediaPlayer.carryOut(action, &m_answers, [this, action](const MediaPlayer::Report& report) {
        mediaPlayerAnswered(action, report);
    });
}

void InputCommands::mediaPlayerAnswered(MediaPlayer::Action action, const MediaPlayer::Report& report) {
    using Action = MediaPlayer::Action;
    using Outcome = MediaPlayer::Report::Outcome;
    // Everything but Done returns from this switch, so the code after it deals with success alone.
    switch (report.outcome) {
    case Outcome::NoPlayer:
        notice(QStringLiteral("Winamp not loaded!"));
        return;
    case Outcome::Silent:
        notice(QStringLiteral("Winamp did not answer."));
        return;
    // The 200 bytes include the dots of a cut text, leaving 197 for the player's words.
    case Outcome::Refused: {
        // The player's own words, on one line and not at any length.
        const QString why = plainLine(cutToFit(report.error, MaxRefusalBytes));
        notice((action == Action::Close ? QStringLiteral("Winamp refused to quit: ")
                                        : QStringLiteral("Winamp refused: ")) +
               why);
        return;
    }
    case Outcome::CannotQuit:
        notice(QStringLiteral("Winamp refused to quit."));
        return;
    case Outcome::NoTrackList:
        notice(QStringLiteral("Winamp has no track list: there is no track to skip to."));
        return;
    case Outcome::Done:
        break;
    }
    // The position is a parameter because only Next and Previous need to read it from the report;
    // First and Last know it from the action.
    const auto skipped = [this, &report](int position) {
        notice(QStringLiteral("Skipped to track ") + QString::number(position) + QStringLiteral(" of ") +
               QString::number(report.playlistLength()) + QLatin1Char('.'));
    };
    switch (action) {
    case Action::Find:
        break;
    case Action::Next:
    case Action::Previous:
        // Without tracks there is no position or length to name, so the notice gives the direction
        // instead.
        if (report.tracks.isEmpty()) {
            const QString which =
                action == Action::Next ? QStringLiteral("next") : QStringLiteral("previous");
            notice(QStringLiteral("Skipped to the ") + which +
                   QStringLiteral(" track (Winamp has no track list)."));
        } else {
            skipped(report.playlistPosition());
        }
        break;
    case Action::Pause:
        notice(QStringLiteral("Winamp [un]paused."));
        break;
    case Action::Play:
        notice(QStringLiteral("Winamp ") + QString::number(MediaPlayer::version()) +
               QStringLiteral(" is now playing."));
        break;
    case Action::Stop:
        notice(QStringLiteral("Winamp stopped."));
        break;
    case Action::Close:
        notice(QStringLiteral("Killed Winamp process."));
        break;
    case Action::First:
        skipped(1);
        break;
    case Action::Last:
        skipped(report.playlistLength());
        break;
    case Action::Show:
        showSong(report);
        break;
    }
}

void InputCommands::showSong(const MediaPlayer::Report& report) {
    const QString title = report.songTitle();
    if (title.isEmpty()) {
        // Nothing to announce: the player has no song.
        notice(QStringLiteral("Winamp has no song to show."));
        return;
    }
    // The fixed parts are built first because the title gets only the bytes they leave. "Current
    // song: " takes 14; if the rest took 40 and the limit were 200, the title could have 146.
    const QString before = QStringLiteral("Current song: ");
    const QString after = QStringLiteral(" (") + report.timeText(MediaPlayer::TimeMode::Elapsed) +
                          QLatin1Char('/') + report.timeText(MediaPlayer::TimeMode::Remaining) +
                          QStringLiteral(" [") + QString::number(report.sampleRate()) +
                          QStringLiteral("kHz, ") + QString::number(report.bitRate()) +
                          QStringLiteral("kbps])");
    // One line in the channel: a title too long for it is cut, so that the server's line takes it all.
    const int room = m_sender.queue().quota().longestLineBytes() - int(before.toUtf8().size()) -
                     int(after.toUtf8().size());
    // Room at or below zero is left to cutToFit(), which then returns an empty title.
    say(before + cutToFit(title, room) + after);
}

void InputCommands::lookUpHost(const QString& line) {
    // The lookup lower-cases the word and prints its own progress and result, so nothing is
    // reported here.
    m_hostLookup.lookUpHost(word(line, 1));
}

void InputCommands::joinLeaveNotices(const QString& line) {
    // Only the exact word "off" switches the notices off; "on", "OFF" or no word at all switches
    // them on.
    if (word(line, 1) == QLatin1String("off")) {
        m_shared.joinLeaveNotices = false;
        notice(QStringLiteral("Join leave notifications disabled."));
    } else {
        m_shared.joinLeaveNotices = true;
        notice(QStringLiteral("Join leave notifications enabled. ['off' for off, 'on' for on]"));
    }
}
