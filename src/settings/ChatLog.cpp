/*
 * Writes chosen chat lines to a text file for each server, place and day. A record first passes
 * the filter of chosen events and pager words, then gets a path from the line's date and the
 * current server and channel; the file is switched only when that path changes. Names are escaped
 * so that each makes one folder level. The first failure to make a folder, open or append turns
 * logging off and says so in the chat. Set the server before the channel, since a new server goes
 * back to the server log.
 */
#include "settings/ChatLog.h"

#include "base/ChatSink.h"
#include "base/Colours.h"
#include "base/PlainLine.h"
#include "settings/ConfigFolder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>

#include <utility>

namespace {

constexpr int MaxPartBytes = 200;

bool isControl(QChar c) {
    return c.category() == QChar::Other_Control;
}

bool containsPager(const QString& line, const QString& pager) {
    // A blank word must match nothing, since every line contains the empty string.
    const QString word = pager.trimmed();
    return !word.isEmpty() && line.contains(word, Qt::CaseInsensitive);
}

} // namespace

ChatLog::ChatLog(const QString& folder, ChatSink& chat, LocalNow now)
    : m_folder(folder)
    , m_chat(chat)
    , m_now(now ? std::move(now) : [] { return QDateTime::currentDateTime(); }) {}

QString ChatLog::defaultFolder() {
    return ConfigFolder::secretsFolder() + QStringLiteral("/logs");
}

// Maps a name to one folder name of at most 200 UTF-8 bytes. An empty name becomes a lone %, which
// no other name gives, because a real % is written as %25. A first dot is escaped, so .. becomes
// %2E. and does not mean the parent folder.
QString ChatLog::safePart(const QString& name) {
    if (name.isEmpty())
        return QStringLiteral("%");
    QString part;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name.at(i);
        if (c.isHighSurrogate() && i + 1 < name.size() && name.at(i + 1).isLowSurrogate()) {
            part += c;
            part += name.at(++i);
        } else if (c.isSurrogate()) {
            // A lone surrogate has no UTF-8 form and would be lost in conversion; its code is
            // written instead, such as %uD800.
            part += QStringLiteral("%u") + QString::number(c.unicode(), 16).toUpper();
        } else if (c == QLatin1Char('%') || c == QLatin1Char('/') || c == QLatin1Char('\\') || isControl(c) ||
                   (i == 0 && c == QLatin1Char('.'))) {
            for (const char byte : QString(c).toUtf8())
                part += QLatin1Char('%') +
                        QString::number(uchar(byte), 16).rightJustified(2, QLatin1Char('0')).toUpper();
        } else {
            part += c;
        }
    }
    if (part.toUtf8().size() <= MaxPartBytes)
        return part;

    // Cut where a character (or an escape) begins, and told apart from every other name by a hash of
    // the whole name: no part that is not cut holds "%~".
    const QString tail =
        QStringLiteral("%~") +
        QString::fromLatin1(
            QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Sha256).left(8).toHex());
    // The tail takes 18 bytes, 2 for its mark and 16 hex digits for 8 hash bytes, which leaves
    // 182.
    const int room = MaxPartBytes - int(tail.size());
    QString cut;
    int bytes = 0;
    for (qsizetype i = 0; i < part.size();) {
        qsizetype length = 1;
        // Escapes are 3 characters (%2F) or 6 (%uD800). The next character exists, since each % in
        // a non-empty name's part starts an escape.
        if (part.at(i) == QLatin1Char('%'))
            length = part.at(i + 1) == QLatin1Char('u') ? 6 : 3;
        else if (part.at(i).isHighSurrogate())
            length = 2;
        const QString piece = part.mid(i, length);
        bytes += int(piece.toUtf8().size());
        if (bytes > room)
            break;
        cut += piece;
        i += length;
    }
    return cut + tail;
}

void ChatLog::setServer(const QString& server) {
    m_server = server;
    setServerLog();
}

void ChatLog::setChannel(const QString& channel) {
    m_channel = channel;
    m_inServerLog = false;
}

void ChatLog::setServerLog() {
    m_channel.clear();
    m_inServerLog = true;
}

QString ChatLog::filePath(const QDate& date) const {
    const QString place = m_inServerLog ? serverLogFolder() : safePart(m_channel);
    return m_folder + QLatin1Char('/') + safePart(m_server) + QLatin1Char('/') + place + QLatin1Char('/') +
           date.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(".log");
}

// The exact spelling wins; otherwise it is the first folder in name order that differs only in
// case, or an empty string when there is none.
QString ChatLog::existingChannelFolder(const QString& server, const QString& channel) const {
    const QDir serverFolder(m_folder + QLatin1Char('/') + safePart(server));
    const QString part = safePart(channel);
    if (QFileInfo(serverFolder.filePath(part)).isDir())
        return serverFolder.filePath(part);
    const QStringList folders = serverFolder.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& name : folders) {
        if (name.compare(part, Qt::CaseInsensitive) == 0)
            return serverFolder.filePath(name);
    }
    return QString();
}

bool ChatLog::wants(LogEvent event, const QString& line) const {
    if (!m_choices.enabled || m_stopped)
        return false;
    bool chosen = false;
    switch (event) {
    case LogEvent::Talk:
        chosen = m_choices.talk;
        break;
    case LogEvent::Emote:
        chosen = m_choices.emote;
        break;
    case LogEvent::Whisper:
        chosen = m_choices.whispers;
        break;
    case LogEvent::JoinLeave:
        chosen = m_choices.joinLeave;
        break;
    case LogEvent::Info:
        chosen = m_choices.info;
        break;
    }
    return chosen || (m_choices.pagers &&
                      (containsPager(line, m_choices.pager1) || containsPager(line, m_choices.pager2)));
}

bool ChatLog::open(const QString& path) {
    if (m_file.isOpen() && m_file.path() == path)
        return true;
    m_file.close();
    if (!ConfigFolder::ensureFolder(QFileInfo(path).absolutePath())) {
        stop(path, QStringLiteral("its folder cannot be made"));
        return false;
    }
    if (!m_file.open(path)) {
        stop(path, m_file.error());
        return false;
    }
    return true;
}

void ChatLog::record(LogEvent event, const QString& line) {
    if (wants(event, line))
        write(line, m_now());
}

void ChatLog::record(LogEvent event, const QString& line, const QDateTime& when) {
    if (wants(event, line))
        write(line, when);
}

void ChatLog::write(const QString& line, const QDateTime& when) {
    // The line's own moment picks the file: one stamped 23:59 goes to that day's log even when
    // recorded after midnight.
    const QString path = filePath(when.date());
    if (!open(path))
        return;
    const QString stamp = m_stampFormat.isEmpty() ? QString() : plainLine(when.toString(m_stampFormat));
    const QByteArray bytes = (stamp + plainLine(line) + QLatin1Char('\n')).toUtf8();
    if (!m_file.append(bytes))
        stop(path, m_file.error());
}

void ChatLog::stop(const QString& path, const QString& why) {
    // Set before the chat is told, so that a record made during that call is already turned down.
    m_stopped = true;
    m_file.close();
    m_chat.addChatText(QStringLiteral("The chat log cannot be written to ") + path + QStringLiteral(" (") +
                           why + QStringLiteral("); logging is off until Kestrel starts again.\r\n"),
                       Colour::Red);
}
