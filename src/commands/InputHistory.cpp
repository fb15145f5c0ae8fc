/*
 * Steps through a newest-first list by an index in which -1 stands for the typed line, so adding
 * or clearing must reset it.
 */
#include "commands/InputHistory.h"

void InputHistory::addHistory(const QString& line) {
    m_entries.prepend(line);
    if (m_entries.size() > MaxEntries)
        m_entries.clear();
    m_position = -1;
    m_typed.clear();
}

void InputHistory::clear() {
    m_entries.clear();
    m_position = -1;
    m_typed.clear();
}

QString InputHistory::stepUp(const QString& current) {
    // On an empty list this already holds at -1, since 0 >= 0, and the typed text comes back
    // unchanged.
    if (m_position + 1 >= m_entries.size())
        return m_position < 0 ? current : m_entries.at(m_position);
    if (m_position < 0)
        m_typed = current;
    ++m_position;
    return m_entries.at(m_position);
}

QString InputHistory::stepDown(const QString& current) {
    if (m_position < 0)
        return current;
    --m_position;
    return m_position < 0 ? m_typed : m_entries.at(m_position);
}
