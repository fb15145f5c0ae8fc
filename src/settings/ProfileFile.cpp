#include "settings/ProfileFile.h"

#include <QList>
#include <QStringList>

namespace {

// One line of the file as far as the profile rules see it.
struct Line {
    enum Kind { Other, Section, Key };
    Kind kind = Other;
    QString name;
    QString value;
};

// The file's lines, each with its own line ending ("\r\n", "\n", or none on an open last line), so that
// joining them gives back the file byte for byte.
QList<QByteArray> splitLines(const QByteArray& data) {
    QList<QByteArray> lines;
    qsizetype start = 0;
    while (start < data.size()) {
        const qsizetype newline = data.indexOf('\n', start);
        const qsizetype end = newline < 0 ? data.size() : newline + 1;
        lines.append(data.mid(start, end - start));
        start = end;
    }
    return lines;
}

Line parse(const QByteArray& raw, bool firstLine) {
    QByteArray bytes = raw;
    if (bytes.endsWith('\n'))
        bytes.chop(1);
    if (bytes.endsWith('\r'))
        bytes.chop(1);
    QString text = QString::fromUtf8(bytes);
    if (firstLine && text.startsWith(QChar(0xFEFF))) // a byte order mark some editors write
        text.remove(0, 1);
    text = text.trimmed();

    Line line;
    if (text.startsWith(QLatin1Char('['))) {
        const qsizetype close = text.indexOf(QLatin1Char(']'));
        if (close > 0) {
            line.kind = Line::Section;
            line.name = text.mid(1, close - 1).trimmed();
        }
        return line;
    }
    if (text.startsWith(QLatin1Char(';')) || text.startsWith(QLatin1Char('#')))
        return line;
    const qsizetype equals = text.indexOf(QLatin1Char('='));
    if (equals < 0)
        return line;
    line.kind = Line::Key;
    line.name = text.left(equals).trimmed();
    line.value = text.mid(equals + 1).trimmed();
    return line;
}

QList<Line> parseAll(const QList<QByteArray>& lines) {
    QList<Line> parsed;
    parsed.reserve(lines.size());
    for (qsizetype i = 0; i < lines.size(); ++i)
        parsed.append(parse(lines[i], i == 0));
    return parsed;
}

bool sameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Index of the header line of the first section named `section`, or -1.
qsizetype findSection(const QList<Line>& parsed, const QString& section) {
    for (qsizetype i = 0; i < parsed.size(); ++i) {
        if (parsed[i].kind == Line::Section && sameName(parsed[i].name, section))
            return i;
    }
    return -1;
}

// What a read into a buffer of `bufferSize` characters gives: up to the first NUL, at most
// bufferSize - 1 characters, never half of a surrogate pair.
QString cut(QString value, int bufferSize) {
    if (bufferSize <= 0)
        return QString();
    const qsizetype nul = value.indexOf(QChar(0));
    if (nul >= 0)
        value.truncate(nul);
    if (value.size() > bufferSize - 1) {
        value.truncate(bufferSize - 1);
        if (!value.isEmpty() && value.back().isHighSurrogate())
            value.chop(1);
    }
    return value;
}

bool containsLineBreak(const QString& text) {
    return text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n'));
}

bool writableSection(const QString& section) {
    return !containsLineBreak(section) && !section.contains(QLatin1Char(']'));
}

bool writableKey(const QString& key) {
    const QString name = key.trimmed();
    return !name.isEmpty() && !containsLineBreak(key) && !key.contains(QLatin1Char('=')) &&
           !name.startsWith(QLatin1Char('[')) && !name.startsWith(QLatin1Char(';')) &&
           !name.startsWith(QLatin1Char('#'));
}

// The value on one line: each line break (CR LF, CR or LF) becomes one space.
QString oneLine(QString value) {
    value.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    value.replace(QLatin1Char('\r'), QLatin1Char(' '));
    value.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return value;
}

void terminate(QByteArray& line) {
    if (!line.endsWith('\n'))
        line.append("\r\n");
}

// Sets one key in the file's lines: in place, after the last key line of its section, or in a new
// section at the end.
void setKey(QList<QByteArray>& lines, const QString& section, const QString& key, const QString& value) {
    const QList<Line> parsed = parseAll(lines);
    const QByteArray keyLine = key.toUtf8() + '=' + oneLine(value).toUtf8() + "\r\n";

    const qsizetype header = findSection(parsed, section);
    if (header < 0) {
        if (!lines.isEmpty())
            terminate(lines.last());
        lines.append('[' + section.toUtf8() + "]\r\n");
        lines.append(keyLine);
        return;
    }
    qsizetype lastKey = header;
    for (qsizetype i = header + 1; i < parsed.size() && parsed[i].kind != Line::Section; ++i) {
        if (parsed[i].kind != Line::Key)
            continue;
        if (sameName(parsed[i].name, key)) {
            lines[i] = keyLine;
            return;
        }
        lastKey = i;
    }
    terminate(lines[lastKey]);
    lines.insert(lastKey + 1, keyLine);
}

} // namespace

ProfileFile::ProfileFile(const QString& path, qint64 sizeLimit)
    : m_path(path)
    , m_sizeLimit(sizeLimit) {}

QString ProfileFile::read(const QString& section, const QString& key, const QString& defaultValue,
                          int bufferSize) const {
    return snapshot().read(section, key, defaultValue, bufferSize);
}

ProfileFile::Snapshot ProfileFile::snapshot() const {
    Snapshot taken;
    const RegularFile::Contents file = RegularFile::read(m_path, m_sizeLimit);
    if (!file.isRead()) {
        taken.m_problem = file.error;
        return taken;
    }
    const QList<Line> parsed = parseAll(splitLines(file.bytes));
    // Keys before the first section belong to none; a section named again later is not read.
    QStringList seen;
    bool reading = false;
    for (const Line& line : parsed) {
        if (line.kind == Line::Section) {
            reading = !seen.contains(line.name, Qt::CaseInsensitive);
            seen.append(line.name);
        } else if (line.kind == Line::Key && reading) {
            taken.m_keys.append({seen.last(), line.name, line.value});
        }
    }
    return taken;
}

QString ProfileFile::Snapshot::read(const QString& section, const QString& key, const QString& defaultValue,
                                    int bufferSize) const {
    for (const Key& entry : m_keys) {
        if (sameName(entry.name, key) && sameName(entry.section, section))
            return cut(entry.value, bufferSize);
    }
    return cut(defaultValue, bufferSize);
}

bool ProfileFile::write(const QString& section, const QString& key, const QString& value) {
    return write(QList<Entry>{{section, key, value}});
}

bool ProfileFile::write(const QList<Entry>& entries) {
    m_lastError.clear();
    for (const Entry& entry : entries) {
        if (!writableSection(entry.section) || !writableKey(entry.key)) {
            m_lastError = QStringLiteral("a name that cannot be written");
            return false;
        }
    }

    // A file that is there but cannot be read is left alone: writing it anew would lose its other lines.
    const RegularFile::Contents file = RegularFile::read(m_path, m_sizeLimit);
    if (!file.isRead() && file.status != RegularFile::Contents::Missing) {
        m_lastError = file.error;
        return false;
    }
    const QByteArray& old = file.bytes;

    QList<QByteArray> lines = splitLines(old);
    for (const Entry& entry : entries)
        setKey(lines, entry.section, entry.key, entry.value);

    const QByteArray data = lines.join();
    if (file.isRead() && data == old)
        return true;
    return RegularFile::replace(m_path, data, &m_lastError);
}
