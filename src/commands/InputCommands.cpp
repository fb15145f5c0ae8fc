#include "commands/InputCommands.h"

#include "base/ChatSink.h"
#include "base/Colours.h"
#include "base/SharedValues.h"
#include "commands/ChatSender.h"
#include "commands/FormatDuration.h"
#include "commands/HostLookup.h"
#include "commands/MediaPlayer.h"
#include "net/Socket.h"
#include "platform/TickSource.h"

namespace {

QStringList prefixes(std::initializer_list<const char*> texts) {
    QStringList list;
    for (const char* text : texts)
        list.append(QLatin1String(text));
    return list;
}

// Everything after the n-th space of the line (n counted from 1), or nothing when there are fewer.
QString afterSpace(const QString& line, int n, bool* found = nullptr) {
    qsizetype at = -1;
    for (int i = 0; i < n; ++i) {
        at = line.indexOf(QLatin1Char(' '), at + 1);
        if (at < 0) {
            if (found)
                *found = false;
            return QString();
        }
    }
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
    if (line.isEmpty())
        return false;
    carryOut(line);
    m_history.addHistory(line);
    m_shared.lastActivityTime = m_ticks.now();
    return true;
}

void InputCommands::carryOut(const QString& line) {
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
    return index < words.size() ? words.at(index) : QString();
}

bool InputCommands::connected() const {
    return m_chatSocket.isConnected();
}

void InputCommands::notice(const QString& text) {
    m_chat.addChatText(text + QStringLiteral("\r\n"), Colour::Notice);
}

void InputCommands::say(const QString& text) {
    if (!connected()) {
        m_chat.addChatText(NotConnected + QStringLiteral("\r\n"), Colour::Red);
        return;
    }
    m_sender.sendChat(text);
}

void InputCommands::whisper(const QString& line) {
    bool hasMessage = false;
    const QString message = afterSpace(line, 2, &hasMessage);
    if (!hasMessage) {
        // A name alone says nothing to anyone.
        const QString command = line.left(line.indexOf(QLatin1Char(' ')));
        m_chat.addChatText(QStringLiteral("Usage: ") + command + QStringLiteral(" name message\r\n"),
                           Colour::Red);
        return;
    }
    say(QStringLiteral("/w *") + word(line, 1) + QLatin1Char(' ') + message);
}

void InputCommands::whois(const QString& line) {
    say(QStringLiteral("/whois *") + word(line, 1));
}

void InputCommands::replyToLastFrom(const QString& line) {
    say(QStringLiteral("/w *") + m_shared.lastWhisperFrom + QLatin1Char(' ') + afterSpace(line, 1));
}

void InputCommands::replyToLastTo(const QString& line) {
    say(QStringLiteral("/w *") + m_shared.lastWhisperTo + QLatin1Char(' ') + afterSpace(line, 1));
}

void InputCommands::profile(const QString& line) {
    if (!connected()) {
        m_chat.addChatText(NotConnected + QStringLiteral("\r\n"), Colour::Red);
        return;
    }
    if (m_requestProfile)
        m_requestProfile(word(line, 1));
}

void InputCommands::uptime(const QString&) {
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
    if (!m_mediaPlayer.isRunning()) {
        notice(QStringLiteral("Winamp not loaded!"));
        return;
    }
    MediaPlayer& player = m_mediaPlayer;
    const auto skipped = [this](int position, int length) {
        notice(QStringLiteral("Skipped to track ") + QString::number(position) + QStringLiteral(" of ") +
               QString::number(length) + QLatin1Char('.'));
    };
    const QString command = word(line, 1).toLower();
    if (command == QLatin1String("next")) {
        player.next();
        skipped(player.playlistPosition(), player.playlistLength());
    } else if (command == QLatin1String("back")) {
        player.previous();
        skipped(player.playlistPosition(), player.playlistLength());
    } else if (command == QLatin1String("pause")) {
        player.pause();
        notice(QStringLiteral("Winamp [un]paused."));
    } else if (command == QLatin1String("play")) {
        player.play();
        notice(QStringLiteral("Winamp ") + QString::number(player.version()) +
               QStringLiteral(" is now playing."));
    } else if (command == QLatin1String("stop")) {
        player.stop();
        notice(QStringLiteral("Winamp stopped."));
    } else if (command == QLatin1String("close")) {
        player.close();
        notice(QStringLiteral("Killed Winamp process."));
    } else if (command == QLatin1String("bop")) {
        player.first();
        skipped(1, player.playlistLength());
    } else if (command == QLatin1String("eop")) {
        player.last();
        const int length = player.playlistLength();
        skipped(length, length);
    } else if (command == QLatin1String("show")) {
        const QString title = player.songTitle();
        if (title.isEmpty()) {
            // Nothing to announce: the player has no song.
            notice(QStringLiteral("Winamp has no song to show."));
            return;
        }
        const QString elapsed = player.timeText(MediaPlayer::TimeMode::Elapsed);
        const QString remaining = player.timeText(MediaPlayer::TimeMode::Remaining);
        say(QStringLiteral("Current song: ") + title + QStringLiteral(" (") + elapsed + QLatin1Char('/') +
            remaining + QStringLiteral(" [") + QString::number(player.sampleRate()) +
            QStringLiteral("kHz, ") + QString::number(player.bitRate()) + QStringLiteral("kbps])"));
    }
}

void InputCommands::lookUpHost(const QString& line) {
    m_hostLookup.lookUpHost(word(line, 1));
}

void InputCommands::joinLeaveNotices(const QString& line) {
    if (word(line, 1) == QLatin1String("off")) {
        m_shared.joinLeaveNotices = false;
        notice(QStringLiteral("Join leave notifications disabled."));
    } else {
        m_shared.joinLeaveNotices = true;
        notice(QStringLiteral("Join leave notifications enabled. ['off' for off, 'on' for on]"));
    }
}
