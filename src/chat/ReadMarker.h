#pragma once

#include <QTextBlock>
#include <QTextCursor>

class QTextDocument;

// Where the user stopped reading the chat view's document: when the window loses focus the marker
// goes to the end, so the next line that arrives is the first unread one and the rule is drawn above
// it. It stays there, with that line, whatever arrives after it, until the next loss of focus moves it
// on; while no line has arrived since, there is nothing to draw.
class ReadMarker {
public:
    explicit ReadMarker(QTextDocument* document);

    // The window lost focus.
    void moveToEnd();
    // The view was emptied: no marker until the next loss of focus.
    void clear();
    // The line the rule goes above; not valid while there is none.
    QTextBlock markedLine() const;

private:
    QTextDocument* m_document;
    QTextCursor m_place;
};
