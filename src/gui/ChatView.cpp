#include "gui/ChatView.h"

#include "gui/WindowStyle.h"

#include <QDesktopServices>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QScrollBar>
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

// Whether the text ends its line (the document breaks lines at any of these).
bool endsLine(const QString& text) {
    if (text.isEmpty())
        return false;
    const char16_t last = text.back().unicode();
    return last == u'\n' || last == u'\r' || last == 0x2028 || last == 0x2029;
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
    , m_turnEnd(this) {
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
    return qsizetype(text->characterCount()) + text->blockCount() - 2;
}

void ChatView::setFontPointSize(double points) {
    QFont sized = font();
    sized.setPointSizeF(points);
    setFont(sized);
}

void ChatView::setChatFontSize(int points) {
    closeLine();
    // The plain text separates lines with "\n"; kept with "\r\n", as everything else is printed.
    const QString kept = toPlainText().replace(QLatin1Char('\n'), LineEnd);
    setFontPointSize(points);
    clearBuffers();
    emptyView();
    print(QString(), kept, NormalColour, QString(), 0);
    closeLine();
    scrollToBottom();
}

bool ChatView::event(QEvent* event) {
    // Whatever reaches the view sees whole lines.
    closeLine();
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
    closeLine();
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
    closeLine();
    clear();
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
    OwnChange own(*this);
    // While the view's updates are off, a scroll only moves its top line; the view is drawn once, at its
    // place at the end of the turn, however many lines came.
    QWidget* area = viewport();
    const bool drawLater = area->updatesEnabled();
    if (drawLater)
        area->setUpdatesEnabled(false);

    if (!m_lineOpen) {
        if (m_end.isNull() || m_end.document() != document())
            m_end = QTextCursor(document());
        m_end.movePosition(QTextCursor::End);
        m_end.beginEditBlock();
        m_lineOpen = true;
    }
    insertPiece(stamp, Colour::White);
    insertPiece(text1, colour1);
    if (!text2.isEmpty())
        insertPiece(text2, colour2);
    if (endsLine(text2.isEmpty() ? text1 : text2))
        closeLine();
    else if (!m_turnEnd.isActive())
        m_turnEnd.start();

    if (m_follow && !isAtBottom())
        scrollToBottom();
    if (drawLater)
        area->setUpdatesEnabled(true);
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
    format.setForeground(Colour::onBlack(colour));
    if (WindowStyle::drawsWithoutShaping(shown))
        format.setFontStyleStrategy(QFont::PreferNoShaping);
    // Web addresses become links; the text itself stays as it is. Most pieces hold none.
    if (!shown.contains(QLatin1String("://"))) {
        m_end.insertText(shown, format);
        return;
    }
    static const QRegularExpression Address(QStringLiteral("https?://[^\\s<>\"]+"),
                                            QRegularExpression::CaseInsensitiveOption);
    qsizetype done = 0;
    for (QRegularExpressionMatchIterator it = Address.globalMatch(shown); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        // Punctuation that ends a sentence is not part of the address.
        QString address = match.captured();
        while (!address.isEmpty() && QStringLiteral(".,;:!?)]}'").contains(address.back()))
            address.chop(1);
        if (address.endsWith(QLatin1String("://")))
            continue;
        m_end.insertText(shown.mid(done, match.capturedStart() - done), format);
        QTextCharFormat link = format;
        link.setAnchor(true);
        link.setAnchorHref(address);
        link.setFontUnderline(true);
        m_end.insertText(address, link);
        done = match.capturedStart() + address.size();
    }
    m_end.insertText(shown.mid(done), format);
}

QString ChatView::linkAt(const QPoint& position) const {
    const QString address = anchorAt(position);
    const bool web = address.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) ||
                     address.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
    return web ? address : QString();
}

void ChatView::closeLine() {
    if (!m_lineOpen)
        return;
    m_lineOpen = false;
    OwnChange own(*this);
    QWidget* area = viewport();
    const bool drawLater = area->updatesEnabled();
    if (drawLater)
        area->setUpdatesEnabled(false);
    // The document lays the line out now, once; the range grows and a following view goes along.
    m_end.endEditBlock();
    if (m_follow && !isAtBottom())
        scrollToBottom();
    if (drawLater)
        area->setUpdatesEnabled(true);
}

void ChatView::endOfTurn() {
    closeLine();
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

void ChatView::followIfAtBottom() {
    m_follow = isAtBottom();
}
