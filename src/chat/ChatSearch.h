#pragma once

#include <QList>
#include <QString>

class QTextDocument;

// The matches of a text in the chat view's document, for its find bar. Every match lies within one
// line; they are kept in the document's order as positions, so that the ones in sight are found by a
// binary search however long the view is. Stepping goes back in time, as a chat is read: the first
// match shown is the newest, the next one is older (further up), and both ends wrap around.
class ChatSearch {
public:
    // Finds every match of `text` anew; none for an empty text.
    void search(const QTextDocument& document, const QString& text, Qt::CaseSensitivity cs);
    // Forgets the matches.
    void clear();

    qsizetype count() const { return m_starts.size(); }
    // The length of each match.
    int length() const { return int(m_text.size()); }
    const QList<int>& starts() const { return m_starts; }

    // The match shown, by its place in the document's order; -1 while there is none.
    qsizetype current() const { return m_current; }
    // The match shown counted from the newest, which is 1; 0 while there is none.
    qsizetype currentFromNewest() const { return m_current < 0 ? 0 : m_starts.size() - m_current; }
    // Moves to the next match up (older), or `down` to the one below (newer); the newest when none was
    // shown. Its position, or -1 when there are no matches.
    int step(bool down);
    // Shows the match that starts at `position`, or else the newest one before it, or else the
    // oldest: after a search anew, the match shown before stays shown.
    void showNear(int position);

    // The matches that begin within [from, to), by their places in the document's order: [first, end).
    std::pair<qsizetype, qsizetype> within(int from, int to) const;

private:
    QString m_text;
    QList<int> m_starts;
    qsizetype m_current = -1;
};
