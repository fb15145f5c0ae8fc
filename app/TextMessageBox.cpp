/*
 * Turns message boxes into red chat lines; a question goes the same way through inform() and
 * returns false at once.
 */
#include "app/TextMessageBox.h"

#include "base/ChatSink.h"
#include "base/Colours.h"
#include "base/PlainLine.h"

#include <QRegularExpression>

void TextMessageBox::inform(const QString& text) {
    // "\r\n" stands first, so that it counts as one break.
    static const QRegularExpression lineBreak(QStringLiteral("\\r\\n|\\r|\\n"));
    for (const QString& line : text.split(lineBreak, Qt::SkipEmptyParts))
        m_chat.addChatText(plainLine(line) + LineEnd, Colour::Red);
}

bool TextMessageBox::confirm(const QString& title, const QString& text) {
    inform(title + QStringLiteral(": ") + text + QStringLiteral(" (cancelled: no one to ask)"));
    return false;
}
