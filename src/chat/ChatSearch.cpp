/*
 * Finds a text line by line and keeps the ascending start positions together with the index of the
 * one shown. A search drops that index, so a caller can follow it with showNear to keep its place,
 * or with step to begin at the newest. Both showNear and within are binary searches that rely on
 * the ascending order.
 */
#include "chat/ChatSearch.h"

#include <QTextBlock>
#include <QTextDocument>

#include <algorithm>

void ChatSearch::search(const QTextDocument& document, const QString& text, Qt::CaseSensitivity cs) {
    m_text = text;
    m_starts.clear();
    m_current = -1;
    if (text.isEmpty())
        return;
    for (QTextBlock line = document.begin(); line.isValid(); line = line.next()) {
        const QString shown = line.text();
        // Matches don't overlap: "aa" in "aaaa" is found at 0 and 2.
        for (qsizetype at = shown.indexOf(text, 0, cs); at >= 0;
             at = shown.indexOf(text, at + text.size(), cs))
            m_starts.append(line.position() + int(at));
    }
}

void ChatSearch::clear() {
    m_text.clear();
    m_starts.clear();
    m_current = -1;
}

int ChatSearch::step(bool down) {
    const qsizetype total = m_starts.size();
    if (total == 0)
        return -1;
    if (m_current < 0)
        m_current = total - 1;
    else if (down)
        m_current = (m_current + 1) % total;
    else
        m_current = (m_current + total - 1) % total;
    return m_starts.at(m_current);
}

void ChatSearch::showNear(int position) {
    if (m_starts.isEmpty()) {
        m_current = -1;
        return;
    }
    // The last match that starts at or before the position.
    const auto after = std::upper_bound(m_starts.cbegin(), m_starts.cend(), position);
    // With starts 4, 10 and 20, position 12 gives index 1 and position 2 gives index 0.
    m_current = after == m_starts.cbegin() ? 0 : (after - m_starts.cbegin()) - 1;
}

std::pair<qsizetype, qsizetype> ChatSearch::within(int from, int to) const {
    const auto first = std::lower_bound(m_starts.cbegin(), m_starts.cend(), from);
    const auto end = std::lower_bound(first, m_starts.cend(), to);
    return {first - m_starts.cbegin(), end - m_starts.cbegin()};
}
