#include "chat/ReadMarker.h"

#include <QTextDocument>

ReadMarker::ReadMarker(QTextDocument* document)
    : m_document(document) {}

void ReadMarker::moveToEnd() {
    m_place = QTextCursor(m_document);
    m_place.movePosition(QTextCursor::End);
    // Text that arrives at the marker goes after it: the marker stays at the first unread line's start.
    m_place.setKeepPositionOnInsert(true);
}

void ReadMarker::clear() {
    m_place = QTextCursor();
}

QTextBlock ReadMarker::markedLine() const {
    if (m_place.isNull() || m_place.document() != m_document)
        return QTextBlock();
    const QTextBlock line = m_document->findBlock(m_place.position());
    // The empty line at the end is where the next line will go: none has arrived yet.
    if (!line.isValid() || (line == m_document->lastBlock() && line.length() <= 1))
        return QTextBlock();
    return line;
}
