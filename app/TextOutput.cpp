#include "app/TextOutput.h"

#include "base/Colours.h"
#include "client/ChatLines.h"

#include <QByteArray>

#include <cerrno>
#include <unistd.h>

namespace {

QByteArray colourCode(quint32 colour) {
    const QColor shown = Colour::toQColor(colour);
    return "\x1b[38;2;" + QByteArray::number(shown.red()) + ';' + QByteArray::number(shown.green()) + ';' +
           QByteArray::number(shown.blue()) + 'm';
}

// A line break or other control character inside a run would start a line of its own or move the
// terminal's cursor: each shows as U+FFFD. A tab (the columns of /uptime) stays.
QString oneLine(const QString& text) {
    QString kept = text;
    for (QChar& c : kept)
        if (c.category() == QChar::Other_Control && c != QLatin1Char('\t'))
            c = QChar::ReplacementCharacter;
    return kept;
}

} // namespace

TextOutput::TextOutput(int fd, bool colours, QObject* parent)
    : QObject(parent)
    , m_fd(fd)
    , m_colours(colours) {}

bool TextOutput::wantsColours(int fd, bool asked) {
    return asked && ::isatty(fd) == 1;
}

void TextOutput::write(const ChatLine& line) {
    QByteArray bytes;
    if (m_colours && !line.stamp.isEmpty())
        bytes += colourCode(Colour::White);
    bytes += oneLine(line.stamp).toUtf8();
    for (const ChatLine::Run& run : line.runs) {
        if (m_colours)
            bytes += colourCode(run.colour);
        bytes += oneLine(run.text).toUtf8();
    }
    if (m_colours)
        bytes += "\x1b[0m";
    bytes += '\n';
    // Whole or, when the reader went away, not at all; a full pipe waits, as a terminal does.
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::write(m_fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return;
        done += written;
    }
}
