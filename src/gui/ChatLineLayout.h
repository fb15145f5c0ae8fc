#pragma once

#include <QPlainTextDocumentLayout>
#include <QTextLayout>

class QPlainTextEdit;
class QTextBlock;

// The chat view's document layout: Qt's plain-text layout, which lays lines out only once they are
// needed, with one addition. A line that starts with a time stamp has its wrapped rows start under the
// text after the stamp, so the stamps stand in a column of their own. Qt's layout cannot be told so:
// indentWrappedRows() lays such a line out again, and the view calls it for the lines in sight before
// it draws them.
// The colours of a line's pieces are kept with the line, not in the document's text: one insertion then
// puts many lines of many colours into the document. The line's layout gets them when the line comes
// into sight (applyColours()).
class ChatLineLayout : public QPlainTextDocumentLayout {
    Q_OBJECT
public:
    // Gives the view a document of its own that uses this layout.
    static ChatLineLayout* install(QPlainTextEdit* view);
    // The view, once built, owns the document.
    void adopt(QPlainTextEdit* view);

    explicit ChatLineLayout(QTextDocument* document);

    // The line starts with a stamp of this many characters (0: it has none).
    static void setStampLength(QTextBlock line, int characters);
    static int stampLength(const QTextBlock& line);

    // Characters from `start` (within the line) on are drawn in `format`; the line's pieces are added
    // in the order they stand.
    static void addColour(QTextBlock line, int start, int length, const QTextCharFormat& format);
    // The colours of the line's pieces, in order.
    static QList<QTextLayout::FormatRange> colours(const QTextBlock& line);
    // Gives the line's layout the colours of its pieces, unless it has them already.
    static void applyColours(const QTextBlock& line);

    // Lays the line out with its wrapped rows under the text after its stamp, unless it already is. The
    // width is the one the view lays its text out in.
    void indentWrappedRows(const QTextBlock& line, qreal width);

    // A line laid out for the first time here is laid out with its colours and its rows indented at
    // once: Qt's own layout would be undone by both before the line is drawn.
    QRectF blockBoundingRect(const QTextBlock& line) const override;

private:
    QPlainTextEdit* m_view = nullptr;
};
