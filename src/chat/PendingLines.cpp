/*
 * Collects coloured pieces of text into one string and records, by offset into it, the colour runs
 * and web addresses. add cuts a piece at its line breaks and hands the stretches between them to
 * addWithinLine, which extends or opens a run and calls addLinks when an address may be there. The
 * offsets hold until clear, which empties the text and the lists together.
 */
#include "chat/PendingLines.h"

#include <QRegularExpression>

namespace {
bool isBreak(char16_t code) {
    // One test turns away the ordinary characters between "\r" and U+2028, which keeps the scan in
    // add fast.
    if (code > u'\r' && code < 0x2028)
        return false;
    return code == u'\n' || code == u'\r' || code == 0x2028 || code == 0x2029 || code == 0xFDD0 ||
           code == 0xFDD1;
}
} // namespace

void PendingLines::add(const QString& piece, quint32 colour, bool simple) {
    m_simple = m_simple && simple;
    const QStringView text(piece);
    qsizetype from = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t code = text.at(i).unicode();
        if (!isBreak(code))
            continue;
        addWithinLine(text.mid(from, i - from), colour, simple);
        // "a\r\nb" is kept as "a", one separator and "b": 3 characters, while length() gives 4.
        if (code == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n')
            ++i;
        m_text += QChar::ParagraphSeparator;
        ++m_breaks;
        from = i + 1;
    }
    addWithinLine(text.mid(from), colour, simple);
}

void PendingLines::addWithinLine(QStringView text, quint32 colour, bool simple) {
    if (text.isEmpty())
        return;
    const int start = int(m_text.size());
    m_text += text;
    Run* last = m_runs.isEmpty() ? nullptr : &m_runs.back();
    // The separator between two lines takes up one offset, so a run never grows across a break.
    if (last && last->start + last->length == start && last->colour == colour && last->simple == simple)
        last->length += int(text.size());
    else
        m_runs.append({start, int(text.size()), colour, simple});
    // Most pieces hold no web address; a colon is looked for first, as it is found fastest.
    for (qsizetype colon = text.indexOf(u':'); colon >= 0; colon = text.indexOf(u':', colon + 1)) {
        if (text.mid(colon + 1, 2) == u"//") {
            // addLinks scans the whole stretch, so a second call would record its links twice.
            addLinks(text, start);
            return;
        }
    }
}

void PendingLines::addLinks(QStringView text, int start) {
    static const QRegularExpression Address(QStringLiteral("https?://[^\\s<>\"]+"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QString line = text.toString();
    for (QRegularExpressionMatchIterator it = Address.globalMatch(line); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        // Punctuation that ends a sentence is not part of the address.
        QString address = match.captured();
        while (!address.isEmpty() && QStringLiteral(".,;:!?)]}'").contains(address.back()))
            address.chop(1);
        if (address.endsWith(QLatin1String("://")))
            continue;
        m_links.append({start + int(match.capturedStart()), int(address.size()), address});
    }
}

void PendingLines::clear() {
    // The next turn's text fits in the room of this one's, unless that was far more than a turn holds.
    if (m_text.capacity() > 1024 * 1024)
        m_text.clear();
    else
        m_text.resize(0);
    m_breaks = 0;
    m_simple = true;
    m_runs.clear();
    m_stamps.clear();
    m_links.clear();
}
