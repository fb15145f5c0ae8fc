#include "settings/ChatLog.h"

#include "base/ChatSink.h"
#include "base/Colours.h"
#include "base/PlainLine.h"
#include "settings/ConfigFolder.h"

#include <QFileInfo>

namespace {

constexpr int MaxPartBytes = 200;
const QFile::Permissions PrivateFile = QFile::ReadOwner | QFile::WriteOwner;

bool isControl(QChar c) {
    return c.category() == QChar::Other_Control;
}

bool containsPager(const QString& line, const QString& pager) {
    const QString word = pager.trimmed();
    return !word.isEmpty() && line.contains(word, Qt::CaseInsensitive);
}

} // namespace

ChatLog::ChatLog(const QString& folder, ChatSink& chat)
    : m_folder(folder)
    , m_chat(chat) {}

QString ChatLog::defaultFolder() {
    return ConfigFolder::secretsFolder() + QStringLiteral("/logs");
}

QString ChatLog::safePart(const QString& name) {
    QString part;
    int bytes = 0;
    for (qsizetype i = 0; i < name.size(); ++i) {
        QChar c = name.at(i);
        QString piece(c);
        if (c.isHighSurrogate() && i + 1 < name.size() && name.at(i + 1).isLowSurrogate())
            piece.append(name.at(++i));
        else if (c == QLatin1Char('/') || c == QLatin1Char('\\') || isControl(c) || c.isSurrogate())
            piece = QStringLiteral("_");
        const int length = int(piece.toUtf8().size());
        if (bytes + length > MaxPartBytes)
            break;
        bytes += length;
        part += piece;
    }
    if (part.isEmpty())
        return QStringLiteral("_");
    if (part.startsWith(QLatin1Char('.')))
        part[0] = QLatin1Char('_');
    return part;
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
    if (m_file.isOpen() && m_file.fileName() == path)
        return true;
    m_file.close();
    if (!ConfigFolder::ensureFolder(QFileInfo(path).absolutePath())) {
        stop(path, QStringLiteral("its folder cannot be made"));
        return false;
    }
    m_file.setFileName(path);
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Append, PrivateFile)) {
        stop(path, m_file.errorString());
        return false;
    }
    return true;
}

void ChatLog::record(LogEvent event, const QString& line, const QDateTime& when) {
    if (!wants(event, line))
        return;
    const QString path = filePath(when.date());
    if (!open(path))
        return;
    const QByteArray bytes = (QLatin1Char('[') + when.toString(QStringLiteral("hh:mm:ss")) +
                              QStringLiteral("] ") + plainLine(line) + QLatin1Char('\n'))
                                 .toUtf8();
    if (m_file.write(bytes) != bytes.size() || !m_file.flush())
        stop(path, m_file.errorString());
}

void ChatLog::stop(const QString& path, const QString& why) {
    m_stopped = true;
    m_file.close();
    m_chat.addChatText(QStringLiteral("The chat log cannot be written to ") + path + QStringLiteral(" (") +
                           why + QStringLiteral("); logging is off until Kestrel starts again.\r\n"),
                       Colour::Red);
}
