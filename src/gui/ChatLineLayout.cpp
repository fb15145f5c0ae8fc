#include "gui/ChatLineLayout.h"

#include <QFontMetricsF>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QVarLengthArray>
#include <QtMath>

#include <climits>

namespace {
// A line's colours, which the block owns and drops with its text. Most lines have a few pieces, kept
// in the same allocation.
class LineColours : public QTextBlockUserData {
public:
    struct Piece {
        int start;
        int length;
        QTextCharFormat format;
    };
    QVarLengthArray<Piece, 4> pieces;
};

// Only the chat lines' colours are kept as the blocks' user data of this document.
LineColours* coloursOf(const QTextBlock& line) {
    return static_cast<LineColours*>(line.userData());
}
} // namespace

ChatLineLayout* ChatLineLayout::install(QPlainTextEdit* view) {
    // The view takes the document as its child once it is built (adopt()): a child added now would
    // reach the view's event handler before the view is whole.
    auto* text = new QTextDocument;
    auto* layout = new ChatLineLayout(text);
    text->setDocumentLayout(layout);
    view->setDocument(text);
    return layout;
}

void ChatLineLayout::adopt(QPlainTextEdit* view) {
    document()->setParent(view);
    m_view = view;
}

ChatLineLayout::ChatLineLayout(QTextDocument* document)
    : QPlainTextDocumentLayout(document) {}

void ChatLineLayout::setStampLength(QTextBlock line, int characters) {
    // The block's user state travels with its text when older lines are removed before it.
    line.setUserState(characters);
}

int ChatLineLayout::stampLength(const QTextBlock& line) {
    return qMax(line.userState(), 0);
}

void ChatLineLayout::addColour(QTextBlock line, int start, int length, const QTextCharFormat& format) {
    LineColours* colours = coloursOf(line);
    if (!colours) {
        colours = new LineColours;
        line.setUserData(colours);
    }
    colours->pieces.append({start, length, format});
}

QList<QTextLayout::FormatRange> ChatLineLayout::colours(const QTextBlock& line) {
    QList<QTextLayout::FormatRange> ranges;
    if (const LineColours* colours = coloursOf(line)) {
        ranges.reserve(colours->pieces.size());
        for (const LineColours::Piece& piece : colours->pieces)
            ranges.append({piece.start, piece.length, piece.format});
    }
    return ranges;
}

void ChatLineLayout::applyColours(const QTextBlock& line) {
    const LineColours* colours = coloursOf(line);
    if (!colours || !line.isValid())
        return;
    // A line continued in a later turn has more pieces than its layout was given.
    QTextLayout* rows = line.layout();
    if (rows->formats().size() == colours->pieces.size())
        return;
    rows->setFormats(ChatLineLayout::colours(line));
}

QRectF ChatLineLayout::blockBoundingRect(const QTextBlock& line) const {
    if (m_view && line.isValid() && line.isVisible() && line.layout()->lineCount() == 0) {
        applyColours(line);
        // The view lays its text out as wide as its viewport.
        if (stampLength(line) > 0)
            const_cast<ChatLineLayout*>(this)->indentWrappedRows(line, m_view->viewport()->width());
    }
    return QPlainTextDocumentLayout::blockBoundingRect(line);
}

void ChatLineLayout::indentWrappedRows(const QTextBlock& line, qreal width) {
    const int stamp = stampLength(line);
    if (stamp == 0 || !line.isValid() || !line.isVisible())
        return;
    QTextLayout* rows = line.layout();
    const qreal margin = document()->documentMargin();
    // Qt's own layout starts every row at the margin; a line of one row is the same either way.
    if (rows->lineCount() == 1 || (rows->lineCount() > 1 && rows->lineAt(1).x() > margin))
        return;

    qreal available = width > 0 ? width : qreal(INT_MAX);
    available -= 2 * margin;
    // A stamp wider than half the view would leave too little room: its rows start halfway then.
    const qreal indent = qMin(
        QFontMetricsF(document()->defaultFont()).horizontalAdvance(line.text().left(stamp)), available / 2);
    if (indent < 1)
        return;

    rows->setTextOption(document()->defaultTextOption());
    rows->beginLayout();
    qreal height = 0;
    for (QTextLine row = rows->createLine(); row.isValid(); row = rows->createLine()) {
        const qreal x = row.lineNumber() == 0 ? 0 : indent;
        row.setLeadingIncluded(true);
        row.setLineWidth(available - x);
        row.setPosition(QPointF(margin + x, height));
        height += row.height();
        if (row.leading() < 0)
            height += qCeil(row.leading());
    }
    rows->endLayout();

    // The view scrolls by rows: the document's count of them follows.
    if (line.lineCount() != rows->lineCount()) {
        QTextBlock(line).setLineCount(rows->lineCount());
        emit documentSizeChanged(documentSize());
    }
}
