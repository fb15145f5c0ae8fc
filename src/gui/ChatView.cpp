#include "gui/ChatView.h"

#include "gui/WindowStyle.h"
#include "settings/Settings.h"

#include <QScrollBar>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTime>

Q_LOGGING_CATEGORY(lcChatView, "kestrel.chatview", QtWarningMsg)

namespace {
// The text of a piece as one line of the log: backslash escapes for line breaks and control characters.
QString escapedForLog(const QString& text) {
    QString escaped;
    escaped.reserve(text.size());
    for (const QChar ch : text) {
        const char16_t code = ch.unicode();
        if (code == u'\\')
            escaped += QLatin1String("\\\\");
        else if (code == u'\r')
            escaped += QLatin1String("\\r");
        else if (code == u'\n')
            escaped += QLatin1String("\\n");
        else if (code < 0x20 || code == 0x7F)
            escaped += QStringLiteral("\\x%1").arg(uint(code), 2, 16, QLatin1Char('0'));
        else if (code == 0x85 || code == 0x2028 || code == 0x2029)
            escaped += QStringLiteral("\\u%1").arg(uint(code), 4, 16, QLatin1Char('0'));
        else
            escaped += ch;
    }
    return escaped;
}
} // namespace

ChatView::ChatView(QWidget* parent)
    : QPlainTextEdit(parent) {
    setObjectName(QStringLiteral("chatView"));
    setReadOnly(true);
    setUndoRedoEnabled(false);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);

    WindowStyle::paintTextWhiteOnBlack(this);

    setFont(WindowStyle::font());
}

void ChatView::addChatText(const QString& text1, quint32 colour1, const QString& text2, quint32 colour2) {
    const bool follow = isAtBottom();
    insertPiece(QLatin1Char('[') + QTime::currentTime().toString(QStringLiteral("hh:mm:ss")) +
                    QLatin1String("] "),
                Colour::White);
    insertPiece(text1, colour1);
    if (!text2.isEmpty())
        insertPiece(text2, colour2);
    if (follow)
        scrollToBottom();
}

void ChatView::appendChatText(const QString& text1, quint32 colour1, const QString& text2, quint32 colour2) {
    const bool follow = isAtBottom();
    insertPiece(text1, colour1);
    if (!text2.isEmpty())
        insertPiece(text2, colour2);
    if (follow)
        scrollToBottom();
}

void ChatView::clearBuffers() {
    emptyView();
    emit inputLineClearRequested();
    addChatText(QStringLiteral("Every buffer cleared.") + LineEnd, Colour::Notice);
}

qsizetype ChatView::length() const {
    // Every block ends in one separator (the last one too, which is not text), and every break between
    // blocks counts as two characters; both counts are kept by the document itself.
    const QTextDocument* text = document();
    return qsizetype(text->characterCount()) + text->blockCount() - 2;
}

void ChatView::setFontPointSize(double points) {
    QFont sized = font();
    sized.setPointSizeF(points);
    setFont(sized);
}

void ChatView::setChatFontSize(int points, Settings& settings) {
    // The plain text separates lines with "\n"; kept with "\r\n", as everything else is printed.
    const QString kept = toPlainText().replace(QLatin1Char('\n'), LineEnd);
    setFontPointSize(points);
    settings.fontSize = QString::number(points);
    clearBuffers();
    emptyView();
    insertPiece(kept, NormalColour);
    scrollToBottom();
}

void ChatView::emptyView() {
    clear();
    qCDebug(lcChatView).noquote() << QLatin1String("cleared");
}

bool ChatView::isAtBottom() const {
    const QScrollBar* bar = verticalScrollBar();
    return bar->value() >= bar->maximum();
}

void ChatView::scrollToBottom() {
    QScrollBar* bar = verticalScrollBar();
    bar->setValue(bar->maximum());
}

void ChatView::insertPiece(const QString& text, quint32 colour) {
    if (text.isEmpty())
        return;
    qCDebug(lcChatView).noquote() << QStringLiteral("%1").arg(colour, 8, 16, QLatin1Char('0'))
                                  << escapedForLog(text);
    // The document breaks lines at "\r\n", a lone "\r" or "\n" and the paragraph separator, one block
    // each; a Unicode line separator would be a break inside a block, so it becomes a block break too and
    // every visible line break is counted alike.
    QString shown = text;
    shown.replace(QChar::LineSeparator, QLatin1Char('\n'));
    QTextCharFormat format;
    format.setForeground(Colour::toQColor(colour));
    QTextCursor end(document());
    end.movePosition(QTextCursor::End);
    end.insertText(shown, format);
}
