#include "commands/SendPacer.h"

#include "net/WireText.h"

#include <QByteArray>

namespace {

int units(qsizetype bytes, int bytesPerUnit) {
    if (bytes <= bytesPerUnit)
        return 1;
    return int((bytes + bytesPerUnit - 1) / bytesPerUnit);
}

bool isAsciiSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The number of bytes of the text after an emote command, as the server takes it: its words, split at
// ASCII white space, joined by one space each.
qsizetype emoteTextBytes(const QByteArray& rest) {
    qsizetype bytes = 0;
    int words = 0;
    qsizetype i = 0;
    while (i < rest.size()) {
        while (i < rest.size() && isAsciiSpace(rest.at(i)))
            ++i;
        const qsizetype start = i;
        while (i < rest.size() && !isAsciiSpace(rest.at(i)))
            ++i;
        if (i > start) {
            bytes += i - start;
            ++words;
        }
    }
    return words > 0 ? bytes + words - 1 : 0;
}

// Where the text of an emote ("/me" or "/emote" in any case, then a space or the end) starts in the
// line, or -1 when the line is no emote.
qsizetype emoteTextStart(const QByteArray& line) {
    for (const char* command : {"/me", "/emote"}) {
        const qsizetype length = qsizetype(qstrlen(command));
        if (line.size() >= length && qstrnicmp(line.constData(), command, length) == 0 &&
            (line.size() == length || line.at(length) == ' '))
            return length;
    }
    return -1;
}

} // namespace

int SendPacer::cost(const QString& line, const FloodQuota& quota) {
    const QByteArray bytes = textToWire(line);
    if (bytes.size() > quota.maxLineBytes)
        return 0;
    const int whole = units(bytes.size(), quota.bytesPerUnit);
    if (whole >= quota.units)
        return whole;
    const qsizetype start = emoteTextStart(bytes);
    if (start < 0)
        return whole;
    const qsizetype text = emoteTextBytes(bytes.mid(start));
    return text > 0 ? whole + units(text, quota.bytesPerUnit) : whole;
}

qint64 SendPacer::nextAllowedAt(qint64 now, int cost) const {
    // The units that may still be counted when the line goes.
    const int allowed = qMax(0, m_quota.units - 1 - cost);
    int kept = 0;
    for (const Sent& line : m_recent) {
        if (line.at + window() > now)
            kept += line.cost;
    }
    if (kept <= allowed)
        return now;
    for (const Sent& line : m_recent) {
        if (line.at + window() <= now)
            continue;
        kept -= line.cost;
        if (kept <= allowed)
            return line.at + window();
    }
    return now; // not reached: with every line gone nothing is kept
}

void SendPacer::sent(qint64 now, int cost) {
    while (!m_recent.empty() && m_recent.front().at + window() <= now)
        m_recent.pop_front();
    if (cost > 0)
        m_recent.push_back({now, cost});
}
