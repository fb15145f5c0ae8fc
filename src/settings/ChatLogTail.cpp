/*
 * Collects the newest lines of a folder's day logs and prints them to the chat view. lastLines
 * walks the day files backwards in time, asking linesOf only for the lines still lacking, and show
 * prints what it is given; nothing is kept between calls.
 */
#include "settings/ChatLogTail.h"

#include "base/ChatSink.h"
#include "base/Colours.h"
#include "base/PlainLine.h"
#include "net/WireText.h"
#include "platform/RegularFile.h"

#include <QDir>
#include <QRegularExpression>

namespace {

// The lines of one file's end, oldest first, at most `count` of them (the newest).
QStringList linesOf(const QString& path, int count) {
    const RegularFile::Contents contents = RegularFile::readEnd(path, ChatLogTail::MaxBytesPerFile);
    // An unreadable file adds no lines, and lastLines goes on to the day before.
    if (!contents.isRead())
        return {};
    QList<QByteArray> pieces = contents.bytes.split('\n');
    // Where the read began inside a line, its first piece is that line's end only.
    if (contents.offset > 0 && !pieces.isEmpty())
        pieces.removeFirst();
    QStringList lines;
    // Blank pieces, such as the one after a final line end, don't use up the count.
    for (auto it = pieces.crbegin(); it != pieces.crend() && lines.size() < count; ++it) {
        QByteArray piece = *it;
        if (piece.endsWith('\r'))
            piece.chop(1);
        const QString line = textFromWire(piece);
        if (!line.trimmed().isEmpty())
            lines.prepend(plainLine(line));
    }
    return lines;
}

} // namespace

QStringList ChatLogTail::lastLines(const QString& folder, int count) {
    if (folder.isEmpty() || count <= 0)
        return {};
    static const QRegularExpression DayLog(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}\\.log$"));
    // Names of this form sort by date, so reversed name order is newest first.
    QStringList days = QDir(folder).entryList(QDir::Files, QDir::Name | QDir::Reversed);
    days.removeIf([](const QString& name) { return !DayLog.match(name).hasMatch(); });
    QStringList lines;
    // With count 50 and 20 lines from the newest file, the next is asked for 30, which go in
    // front.
    for (qsizetype day = 0; day < days.size() && day < MaxFiles && lines.size() < count; ++day)
        lines = linesOf(QDir(folder).filePath(days.at(day)), count - int(lines.size())) + lines;
    return lines;
}

QString ChatLogTail::earlierRule() {
    const QString dashes(12, QChar(0x2500));
    return dashes + QStringLiteral(" Earlier ") + dashes;
}

void ChatLogTail::show(ChatSink& chat, const QStringList& lines) {
    if (lines.isEmpty())
        return;
    for (const QString& line : lines)
        chat.appendChatText(line + LineEnd, Colour::Grey);
    chat.appendChatText(earlierRule() + LineEnd, Colour::Grey);
}
