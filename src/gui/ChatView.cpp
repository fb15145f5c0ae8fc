#include "gui/ChatView.h"

#include "gui/WindowStyle.h"

#include <QDesktopServices>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QUrl>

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

ChatView::OwnChange::OwnChange(ChatView& changed)
    : view(changed) {
    ++view.m_ownChanges;
}

ChatView::OwnChange::~OwnChange() {
    --view.m_ownChanges;
}

ChatView::ChatView(QWidget* parent)
    : QPlainTextEdit(parent)
    , m_lineLayout(ChatLineLayout::install(this))
    , m_readMarker(document())
    , m_turnEnd(this) {
    m_lineLayout->adopt(this);
    setObjectName(QStringLiteral("chatView"));
    setReadOnly(true);
    setUndoRedoEnabled(false);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    // Every line reads left to right, as the program's own words do: right-to-left text from a server
    // keeps its order within the line but cannot turn the line, its time stamp and our words around.
    QTextOption lines = document()->defaultTextOption();
    lines.setTextDirection(Qt::LeftToRight);
    document()->setDefaultTextOption(lines);

    WindowStyle::paintOnBlack(this);

    setFont(WindowStyle::font());

    m_end = QTextCursor(document());
    m_turnEnd.setSingleShot(true);
    m_turnEnd.setInterval(0);
    connect(&m_turnEnd, &QTimer::timeout, this, &ChatView::endOfTurn);
    const QScrollBar* bar = verticalScrollBar();
    connect(bar, &QScrollBar::rangeChanged, this, &ChatView::onRangeChanged);
    connect(bar, &QScrollBar::valueChanged, this, &ChatView::onValueChanged);
    connect(bar, &QScrollBar::actionTriggered, this, &ChatView::onActionTriggered);
}

void ChatView::addChatText(const QString& text1, quint32 colour1, const QString& text2, quint32 colour2) {
    print(m_clock.timeStamp(), text1, colour1, text2, colour2);
}

void ChatView::appendChatText(const QString& text1, quint32 colour1, const QString& text2, quint32 colour2) {
    print(QString(), text1, colour1, text2, colour2);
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
    return qsizetype(text->characterCount()) + text->blockCount() - 2 + m_pending.length();
}

void ChatView::setScrollback(int lines) {
    closeEdit();
    m_scrollback = qMax(lines, 0);
    OwnChange own(*this);
    dropOldestLines();
}

void ChatView::dropOldestLines() {
    QTextDocument* text = document();
    // The last block is the line under way (empty after a line break).
    if (m_scrollback <= 0 || text->blockCount() - 1 <= m_scrollback)
        return;
    // A reader's top line, which the dropping would move out of sight: a cursor at its start moves with
    // the text, and the lines within it that were scrolled past stay so.
    QTextCursor readerTop;
    int linesIntoTop = 0;
    if (!m_follow) {
        const QTextBlock top = firstVisibleBlock();
        readerTop = QTextCursor(top);
        linesIntoTop = verticalScrollBar()->value() - top.firstLineNumber();
    }
    // The oldest lines go as one selection from the start to the first line kept, cut by position: a
    // cursor moved there block by block would lay out and shape every line it passes. The first kept
    // line's character format stays, as the document's own block limit keeps it.
    const int dropped = text->blockCount() - (m_scrollback - m_scrollback / 10 + 1);
    const QTextBlock firstKept = text->findBlockByNumber(dropped);
    QTextCursor cut(text);
    cut.setPosition(firstKept.position(), QTextCursor::KeepAnchor);
    const QTextCharFormat firstFormat = cut.blockCharFormat();
    cut.removeSelectedText();
    cut.setBlockCharFormat(firstFormat);
    if (m_follow) {
        if (!isAtBottom())
            scrollToBottom();
    } else {
        verticalScrollBar()->setValue(readerTop.block().firstLineNumber() + qMax(linesIntoTop, 0));
    }
}

void ChatView::setFontPointSize(double points) {
    QFont sized = font();
    sized.setPointSizeF(points);
    setFont(sized);
}

void ChatView::setChatFontSize(int points) {
    closeEdit();
    // The plain text separates lines with "\n"; kept with "\r\n", as everything else is printed.
    const QString kept = toPlainText().replace(QLatin1Char('\n'), LineEnd);
    QList<int> stamps;
    for (QTextBlock line = document()->firstBlock(); line.isValid(); line = line.next())
        stamps.append(ChatLineLayout::stampLength(line));
    setFontPointSize(points);
    clearBuffers();
    emptyView();
    print(QString(), kept, NormalColour, QString(), 0);
    closeEdit();
    // The lines keep their stamps' place, for the indent of their wrapped rows.
    QTextBlock line = document()->firstBlock();
    for (int i = 0; i < stamps.size() && line.isValid(); ++i, line = line.next())
        ChatLineLayout::setStampLength(line, stamps.at(i));
    scrollToBottom();
}

bool ChatView::event(QEvent* event) {
    // Whatever reaches the view sees the text laid out.
    closeEdit();
    const QEvent::Type type = event->type();
    bool handled = false;
    {
        // Qt moves the scroll bar itself while it lays the text out anew (resize, font, show).
        OwnChange own(*this);
        handled = QPlainTextEdit::event(event);
    }
    if (isUserInput(type)) {
        followIfAtBottom();
    } else if (m_follow && !isAtBottom()) {
        switch (type) {
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::FontChange:
        case QEvent::StyleChange:
        case QEvent::LayoutDirectionChange:
            scrollToBottom();
            break;
        default:
            break;
        }
    }
    return handled;
}

bool ChatView::viewportEvent(QEvent* event) {
    closeEdit();
    const QEvent::Type type = event->type();
    bool handled = false;
    {
        // Drawing lays out the lines in sight, which can move the scroll bar.
        OwnChange own(*this);
        handled = QPlainTextEdit::viewportEvent(event);
    }
    if (type == QEvent::MouseMove) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        viewport()->setCursor(linkAt(mouse->position().toPoint()).isEmpty() ? Qt::IBeamCursor
                                                                            : Qt::PointingHandCursor);
    } else if (type == QEvent::MouseButtonRelease) {
        // A click on a link opens it, unless the press and release chose some text.
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const QString address = linkAt(mouse->position().toPoint());
        if (mouse->button() == Qt::LeftButton && !address.isEmpty() && !textCursor().hasSelection())
            QDesktopServices::openUrl(QUrl(address));
    }
    if (isUserInput(type))
        followIfAtBottom();
    else if (type == QEvent::Resize && m_follow && !isAtBottom())
        scrollToBottom();
    return handled;
}

bool ChatView::isUserInput(QEvent::Type type) {
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove:
    case QEvent::Wheel:
        return true;
    default:
        return false;
    }
}

void ChatView::emptyView() {
    m_pending.clear();
    closeEdit();
    clear();
    m_readMarker.clear();
    m_end = QTextCursor(document());
    qCDebug(lcChatView).noquote() << QLatin1String("cleared");
}

bool ChatView::isAtBottom() const {
    const QScrollBar* bar = verticalScrollBar();
    return bar->value() >= bar->maximum();
}

void ChatView::scrollToBottom() {
    OwnChange own(*this);
    QScrollBar* bar = verticalScrollBar();
    bar->setValue(bar->maximum());
}

void ChatView::print(const QString& stamp, const QString& text1, quint32 colour1, const QString& text2,
                     quint32 colour2) {
    if (!m_editOpen) {
        m_editOpen = true;
        m_turnEnd.start();
    }
    if (m_pending.isEmpty() ? textEnd().atBlockStart() : m_pending.endsLine())
        m_pending.startLine(int(stamp.size()));
    logPiece(stamp, Colour::White);
    logPiece(text1, colour1);
    logPiece(text2, colour2);
    addPiece(stamp, Colour::White);
    addPiece(text1, colour1);
    addPiece(text2, colour2);
}

void ChatView::logPiece(const QString& text, quint32 colour) {
    if (!text.isEmpty())
        qCDebug(lcChatView).noquote()
            << QStringLiteral("%1").arg(colour, 8, 16, QLatin1Char('0')) << escapedForLog(text);
}

const QTextCharFormat& ChatView::formatOf(quint32 colour, bool simple) {
    // Working out a colour readable on black is a search; the formats of the few colours in use are kept.
    const quint64 key = quint64(colour) | (simple ? quint64(1) << 32 : 0);
    auto known = m_formats.constFind(key);
    if (known == m_formats.constEnd()) {
        if (m_formats.size() >= 64)
            m_formats.clear();
        QTextCharFormat format;
        format.setForeground(Colour::onBlack(colour));
        if (simple)
            format.setFontStyleStrategy(QFont::PreferNoShaping);
        known = m_formats.insert(key, format);
    }
    return *known;
}

void ChatView::addPiece(const QString& text, quint32 colour) {
    if (!text.isEmpty())
        m_pending.add(text, colour, WindowStyle::drawsWithoutShaping(text));
}

QTextCursor& ChatView::textEnd() {
    // Emptying the view leaves the cursor where the text was.
    if (m_end.isNull() || m_end.document() != document())
        m_end = QTextCursor(document());
    return m_end;
}

void ChatView::insertPending() {
    if (m_pending.isEmpty())
        return;
    m_end.movePosition(QTextCursor::End);
    // Offsets in the held text are distances in the document from where it goes in: both keep a line
    // break as one character.
    const int base = m_end.position();
    // Lines that the view lays out before they get their colours are drawn fast too when they need no
    // shaping engine.
    m_end.insertText(m_pending.text(),
                     m_pending.isSimple() ? formatOf(Colour::White, true) : QTextCharFormat());
    const QTextBlock first = document()->findBlock(base);
    const int firstStart = first.position();
    QTextBlock line = first;
    int lineStart = firstStart;

    // The held pieces, stamps and links are in order; the lines they fall in are found walking on.
    const auto lineAt = [&](int position) {
        while (position >= lineStart + line.length() && line.next().isValid()) {
            lineStart += line.length();
            line = line.next();
        }
        return line;
    };
    for (const PendingLines::Stamp& stamp : m_pending.stamps())
        ChatLineLayout::setStampLength(lineAt(base + stamp.start), stamp.length);
    line = first;
    lineStart = firstStart;
    for (const PendingLines::Run& run : m_pending.runs()) {
        const int position = base + run.start;
        const QTextBlock runLine = lineAt(position);
        ChatLineLayout::addColour(runLine, position - lineStart, run.length,
                                  formatOf(run.colour, run.simple));
    }
    // The view lays the newest lines out as soon as the edit ends, to find its scroll range: those that
    // can be in sight get their colours first, which would have them laid out again.
    const int rowsInSight = viewport()->height() / qMax(1, fontMetrics().lineSpacing()) + 1;
    QTextBlock newest = document()->lastBlock();
    for (int i = 0; i <= rowsInSight && newest.isValid() && newest.position() >= firstStart; ++i) {
        ChatLineLayout::applyColours(newest);
        newest = newest.previous();
    }
    // Web addresses become links; the text itself stays as it is.
    for (const PendingLines::Link& link : m_pending.links()) {
        QTextCursor address(document());
        address.setPosition(base + link.start);
        address.setPosition(base + link.start + link.length, QTextCursor::KeepAnchor);
        QTextCharFormat format;
        format.setAnchor(true);
        format.setAnchorHref(link.address);
        format.setFontUnderline(true);
        address.mergeCharFormat(format);
    }
    m_pending.clear();
}

QString ChatView::linkAt(const QPoint& position) const {
    // Where the links are is known once the text is laid out.
    const_cast<ChatView*>(this)->closeEdit();
    const QString address = anchorAt(position);
    const bool web = address.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) ||
                     address.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
    return web ? address : QString();
}

void ChatView::closeEdit() {
    if (!m_editOpen)
        return;
    m_editOpen = false;
    OwnChange own(*this);
    QWidget* area = viewport();
    const bool drawLater = area->updatesEnabled();
    if (drawLater)
        area->setUpdatesEnabled(false);
    // The turn's lines go in as one edit, which the document lays out now, once; the range grows and a
    // following view goes along.
    textEnd().beginEditBlock();
    insertPending();
    m_end.endEditBlock();
    if (m_follow && !isAtBottom())
        scrollToBottom();
    dropOldestLines();
    if (drawLater)
        area->setUpdatesEnabled(true);
}

void ChatView::endOfTurn() {
    closeEdit();
}

void ChatView::onRangeChanged() {
    // Also when the view lays out wrapped lines later, or anew after a resize.
    if (m_follow && !isAtBottom())
        scrollToBottom();
}

void ChatView::onValueChanged(int value) {
    if (m_ownChanges > 0)
        return;
    m_follow = value >= verticalScrollBar()->maximum();
}

void ChatView::onActionTriggered() {
    // The user moved the scroll bar (dragged, clicked, turned the wheel, pressed a key); the value
    // follows right after this signal, the slider is already there.
    const QScrollBar* bar = verticalScrollBar();
    m_follow = bar->sliderPosition() >= bar->maximum();
}

QColor ChatView::highlightBackground() {
    return QColor(0x1E, 0x3A, 0x5F);
}

void ChatView::highlightLastLine() {
    closeEdit();
    // The last block is the empty one the next line goes into; the line just ended is the one before.
    const QTextBlock line = document()->lastBlock().previous();
    if (!line.isValid())
        return;
    QTextBlockFormat format;
    format.setBackground(highlightBackground());
    QTextCursor(line).mergeBlockFormat(format);
}

void ChatView::moveReadMarker() {
    closeEdit();
    m_readMarker.moveToEnd();
    viewport()->update();
}

bool ChatView::scrollToReadMarker() {
    closeEdit();
    const QTextBlock line = m_readMarker.markedLine();
    if (!line.isValid())
        return false;
    // From the end up to the line before it, which comes into sight at the top: the rule shows with
    // the last line read above it.
    QScrollBar* bar = verticalScrollBar();
    bar->setValue(bar->maximum());
    setTextCursor(QTextCursor(line.previous().isValid() ? line.previous() : line));
    ensureCursorVisible();
    m_follow = isAtBottom();
    return true;
}

void ChatView::showPosition(int position) {
    closeEdit();
    QTextCursor place(document());
    place.setPosition(qBound(0, position, document()->characterCount() - 1));
    setTextCursor(place);
    centerCursor();
    m_follow = isAtBottom();
}

void ChatView::indentLinesInSight() {
    // Indenting can make lines taller, which moves a view that follows the newest line down; then other
    // lines come into sight. A few rounds settle it.
    for (int round = 0; round < 4; ++round) {
        const int rows = document()->lineCount();
        const qreal bottom = viewport()->height();
        const qreal width = viewport()->width();
        QTextBlock line = firstVisibleBlock();
        // The top line first: where the view's top is depends on its rows. A line gets its colours before
        // it is laid out, which they would undo.
        ChatLineLayout::applyColours(line);
        m_lineLayout->indentWrappedRows(line, width);
        qreal top = blockBoundingGeometry(line).translated(contentOffset()).top();
        while (line.isValid() && top <= bottom) {
            ChatLineLayout::applyColours(line);
            m_lineLayout->indentWrappedRows(line, width);
            top += blockBoundingRect(line).height();
            line = line.next();
        }
        if (document()->lineCount() == rows)
            return;
    }
}

void ChatView::paintEvent(QPaintEvent* event) {
    {
        OwnChange own(*this);
        indentLinesInSight();
    }
    QPlainTextEdit::paintEvent(event);
    const QTextBlock marked = m_readMarker.markedLine();
    if (!marked.isValid())
        return;
    QTextBlock line = firstVisibleBlock();
    if (!line.isValid() || marked.blockNumber() < line.blockNumber())
        return;
    const qreal bottom = viewport()->height();
    qreal top = blockBoundingGeometry(line).translated(contentOffset()).top();
    while (line.isValid() && top <= bottom) {
        if (line == marked) {
            QPainter painter(viewport());
            painter.setPen(QPen(Colour::toQColor(Colour::Red), 1));
            const int y = qRound(top);
            painter.drawLine(0, y, viewport()->width(), y);
            return;
        }
        top += blockBoundingRect(line).height();
        line = line.next();
    }
}

void ChatView::followIfAtBottom() {
    m_follow = isAtBottom();
}
