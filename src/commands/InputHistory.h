#pragma once

#include <QString>
#include <QStringList>

// The lines entered in the input line, newest first, as its drop-down list shows them, and the place
// reached by stepping through them with Up and Down.
class InputHistory {
public:
    // The list never holds more: the line that would be the tenth empties it instead.
    static constexpr int MaxEntries = 9;

    // Puts the line on top (an identical earlier entry stays where it is); a list that then holds more
    // than MaxEntries is emptied, the new line included. Stepping starts again from the typed line.
    void addHistory(const QString& line);
    // Empties the list and forgets the stepping.
    void clear();
    const QStringList& entries() const { return m_entries; }

    // One line older than the one shown; `current` is the text in the input line, kept while stepping
    // so that stepping back down past the newest entry brings it back. Returns the text to show.
    QString stepUp(const QString& current);
    // One line newer; past the newest entry, the text that was being typed. Returns the text to show.
    QString stepDown(const QString& current);
    // The entry shown by stepping, or -1 for the line being typed.
    int position() const { return m_position; }

private:
    QStringList m_entries;
    int m_position = -1;
    QString m_typed;
};
