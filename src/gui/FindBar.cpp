/*
 * Searches the chat document and shows the result as a count, a scroll position and highlights. A
 * change of the text or the case switch runs searchAnew(), which searches, steps to a match and
 * shows it through showCurrent(). Enter and the arrow buttons only step within the matches already
 * found. New chat text starts the zero-length timer m_changed, which searches again without
 * scrolling the view. All these paths end in highlightInSight(), which replaces the view's extra
 * selections, and so does scrolling. The state they share is m_search, which holds the matches and
 * the current one.
 */
#include "gui/FindBar.h"

#include "gui/ChatView.h"
#include "gui/WindowStyle.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QToolButton>

FindBar::FindBar(ChatView& view, QWidget* parent)
    : QWidget(parent)
    , m_view(view)
    , m_changed(this) {
    setObjectName(QStringLiteral("findBar"));
    setAutoFillBackground(true);
    m_text = new QLineEdit(this);
    m_text->setObjectName(QStringLiteral("findText"));
    m_text->setPlaceholderText(QStringLiteral("Find"));
    WindowStyle::paintOnBlack(m_text);
    m_case = new QCheckBox(QStringLiteral("Match case"), this);
    m_case->setObjectName(QStringLiteral("findCase"));
    m_count = new QLabel(this);
    m_count->setObjectName(QStringLiteral("findCount"));
    m_count->setTextFormat(Qt::PlainText);
    // Wide enough for its longest text, so that the bar does not change its rows as the count changes.
    m_count->setMinimumWidth(m_count->fontMetrics().horizontalAdvance(QStringLiteral("No matches")));
    // Small buttons, so that the bar fits the narrowest chat view; their names say what they do.
    const auto toolButton = [this](const QString& name, const QString& tip) {
        auto* button = new QToolButton(this);
        button->setObjectName(name);
        button->setToolTip(tip);
        // The accessible name is the tip without its key: "Next match, older (Enter)" gives "Next
        // match, older".
        button->setAccessibleName(tip.section(QLatin1String(" ("), 0, 0));
        // The style draws arrows in the text colour of the area around, which is light on the bar.
        QPalette colours = button->palette();
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            colours.setColor(group, QPalette::WindowText, colours.color(group, QPalette::ButtonText));
        button->setPalette(colours);
        return button;
    };
    m_next = toolButton(QStringLiteral("findNext"), QStringLiteral("Next match, older (Enter)"));
    m_next->setArrowType(Qt::UpArrow);
    m_previous =
        toolButton(QStringLiteral("findPrevious"), QStringLiteral("Previous match, newer (Shift+Enter)"));
    m_previous->setArrowType(Qt::DownArrow);
    m_close = toolButton(QStringLiteral("findClose"), QStringLiteral("Close the find bar (Esc)"));
    m_close->setText(QString(QChar(0x00D7)));

    m_layout = new QGridLayout(this);
    m_layout->setContentsMargins(2, 2, 2, 2);
    m_layout->setSpacing(4);
    // The bar's least size is that of two rows (minimumSizeHint()), not of the row it has now, so that the
    // window can narrow it into two rows.
    m_layout->setSizeConstraint(QLayout::SetNoConstraint);
    // Starts in one row; resizeEvent() changes to two when the bar turns out to be too narrow.
    arrange(true);

    m_text->installEventFilter(this);
    connect(m_text, &QLineEdit::textChanged, this, &FindBar::searchAnew);
    connect(m_case, &QCheckBox::toggled, this, &FindBar::searchAnew);
    // In step(), false goes up to older matches and true goes down to newer ones, as the arrows
    // show.
    connect(m_next, &QToolButton::clicked, this, [this] { step(false); });
    connect(m_previous, &QToolButton::clicked, this, [this] { step(true); });
    connect(m_close, &QToolButton::clicked, this, &FindBar::close);

    m_changed.setSingleShot(true);
    m_changed.setInterval(0);
    connect(&m_changed, &QTimer::timeout, this, [this] {
        // The match shown stays shown; the new lines' matches join the count.
        const qsizetype current = m_search.current();
        // The place is kept as a document position, taken before the search, because the same
        // index may mean another match afterwards. Here -1 stands for no current match, and then
        // none is chosen.
        const int position = current >= 0 ? m_search.starts().at(current) : -1;
        m_search.search(*m_view.document(), m_text->text(),
                        m_case->isChecked() ? Qt::CaseSensitive : Qt::CaseInsensitive);
        if (position >= 0)
            m_search.showNear(position);
        m_count->setText(countText());
        highlightInSight();
    });
    connect(m_view.document(), &QTextDocument::contentsChanged, this, [this] {
        // A hidden bar needs no search, as open() searches anew. A timer already running will
        // cover this change too.
        if (isVisible() && !m_text->text().isEmpty() && !m_changed.isActive())
            m_changed.start();
    });
    // Only matches in sight are highlighted, so scrolling has to pick them again.
    connect(m_view.verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        if (isVisible())
            highlightInSight();
    });
    hide();
}

void FindBar::arrange(bool oneRow) {
    m_oneRow = oneRow;
    // Every control leaves its old cell first, since most of them sit elsewhere in the other
    // arrangement.
    for (QWidget* control : QList<QWidget*>{m_text, m_case, m_count, m_next, m_previous, m_close})
        m_layout->removeWidget(control);
    // Column 0 holds the text box in both arrangements and takes whatever width is left over.
    m_layout->setColumnStretch(0, 1);
    m_layout->addWidget(m_text, 0, 0);
    if (oneRow) {
        m_layout->addWidget(m_case, 0, 1);
        m_layout->addWidget(m_count, 0, 2);
        m_layout->addWidget(m_next, 0, 3);
        m_layout->addWidget(m_previous, 0, 4);
        m_layout->addWidget(m_close, 0, 5);
    } else {
        m_layout->addWidget(m_next, 0, 1);
        m_layout->addWidget(m_previous, 0, 2);
        m_layout->addWidget(m_close, 0, 3);
        m_layout->addWidget(m_case, 1, 0, Qt::AlignLeft);
        m_layout->addWidget(m_count, 1, 1, 1, 3, Qt::AlignRight);
    }
    // The window gives the bar the height of its rows.
    updateGeometry();
}

int FindBar::leastTextWidth() const {
    return qMax(m_text->minimumSizeHint().width(), fontMetrics().averageCharWidth() * 8);
}

// Works out the width of the two-row form even while one row is in use. Each column is as wide as
// the wider of its two rows. For example, with spacing 4, margins of 2, a text box of 60, a case
// switch of 90, three buttons of 20 and a count of 70, the columns are max(60, 90) = 90 and
// max(72, 74) = 74, and the result is 2 + 90 + 74 + 2 = 168. The height is that of the present
// layout.
QSize FindBar::minimumSizeHint() const {
    const int spacing = m_layout->spacing();
    int buttons = 0;
    for (const QWidget* button : {m_next, m_previous, m_close})
        buttons += spacing + button->sizeHint().width();
    const int first = qMax(leastTextWidth(), m_case->sizeHint().width());
    const int second = qMax(buttons, spacing + m_count->minimumWidth());
    const QMargins margins = m_layout->contentsMargins();
    return QSize(margins.left() + first + second + margins.right(), QWidget::minimumSizeHint().height());
}

int FindBar::oneRowWidth() const {
    // Room for a short text to find, and every control at its own width.
    int width = leastTextWidth() + fontMetrics().averageCharWidth() * 4 + 4;
    // The greater of the two widths is used because the count label is often empty, with a small
    // size hint, but still takes its minimum width.
    for (const QWidget* control : QList<const QWidget*>{m_case, m_count, m_next, m_previous, m_close})
        width += qMax(control->sizeHint().width(), control->minimumWidth()) + m_layout->spacing();
    return width;
}

void FindBar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const bool fits = width() >= oneRowWidth();
    // Lays the controls out again only when the answer changes. oneRowWidth() is reckoned from the
    // controls and not from their present rows, so changing the rows does not itself change the
    // answer.
    if (fits != m_oneRow)
        arrange(fits);
}

QColor FindBar::matchBackground() {
    return QColor(0x5A, 0x4A, 0x00);
}

QColor FindBar::currentBackground() {
    return QColor(0xC8, 0x78, 0x00);
}

void FindBar::open() {
    // Read before show(), which changes it. On a bar that is already open, open() only focuses and
    // selects the text; the matches and the current one stay.
    const bool wasHidden = isHidden();
    // The clear button's icon is looked up in the desktop's icon theme, a search of its folders that
    // costs the start-up several milliseconds; the bar gets it when it first opens.
    if (!m_text->isClearButtonEnabled())
        m_text->setClearButtonEnabled(true);
    show();
    m_text->setFocus(Qt::ShortcutFocusReason);
    m_text->selectAll();
    if (wasHidden) {
        searchAnew();
        emit visibilityChanged();
    }
}

void FindBar::close() {
    if (isHidden())
        return;
    hide();
    // A search still waiting would otherwise run after the close and put the highlights back. The
    // text stays in its box, so the next open() searches for it again.
    m_changed.stop();
    m_search.clear();
    m_view.setExtraSelections({});
    emit visibilityChanged();
}

QString FindBar::countText() const {
    if (m_text->text().isEmpty())
        return QString();
    if (m_search.count() == 0)
        return QStringLiteral("No matches");
    return QStringLiteral("%1 of %2").arg(m_search.currentFromNewest()).arg(m_search.count());
}

// Takes Esc and both Enter keys before the text box sees them; Shift turns Enter into a step down.
// Other keys go on to the text box.
bool FindBar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_text && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape) {
            close();
            return true;
        }
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            step(key->modifiers().testFlag(Qt::ShiftModifier));
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void FindBar::searchAnew() {
    // The search below covers whatever the waiting one was for.
    m_changed.stop();
    // The lines of this turn are held until the view takes them in.
    m_view.layOut();
    m_search.search(*m_view.document(), m_text->text(),
                    m_case->isChecked() ? Qt::CaseSensitive : Qt::CaseInsensitive);
    // A fresh search has no match chosen yet; this step picks the newest, if there is one.
    m_search.step(false);
    showCurrent();
}

void FindBar::step(bool down) {
    m_search.step(down);
    showCurrent();
}

void FindBar::showCurrent() {
    m_count->setText(countText());
    const qsizetype current = m_search.current();
    // Without a current match the view stays where it is, but the call below still runs, to remove
    // the highlights of the former search.
    if (current >= 0) {
        m_view.showPosition(m_search.starts().at(current));
    }
    // Called directly because the scroll bar reports nothing when the match was already in sight.
    highlightInSight();
}

void FindBar::highlightInSight() {
    QList<QTextEdit::ExtraSelection> shown;
    if (m_search.count() > 0) {
        const QTextBlock top = m_view.cursorForPosition(QPoint(0, 0)).block();
        const QTextCursor bottom = m_view.cursorForPosition(QPoint(0, m_view.viewport()->height()));
        const QTextBlock last = bottom.block();
        // The range covers whole blocks, from the start of the one at the top edge to the end of
        // the one at the bottom edge. If the last block starts at 1800 and is 50 long, "to" is
        // 1850. within() turns this into match indexes, "past" being one beyond the last.
        const int from = top.isValid() ? top.position() : 0;
        const int to = last.isValid() ? last.position() + last.length() : m_view.document()->characterCount();
        const auto [first, past] = m_search.within(from, to);
        for (qsizetype index = first; index < past; ++index) {
            QTextEdit::ExtraSelection selection;
            selection.cursor = QTextCursor(m_view.document());
            // The first call sets both ends of the selection and the second moves only one: a
            // match at 120 of length 5 selects 120 to 125.
            selection.cursor.setPosition(m_search.starts().at(index));
            selection.cursor.setPosition(m_search.starts().at(index) + m_search.length(),
                                         QTextCursor::KeepAnchor);
            const bool current = index == m_search.current();
            selection.format.setBackground(current ? currentBackground() : matchBackground());
            if (current)
                selection.format.setForeground(Qt::black);
            shown.append(selection);
        }
    }
    // Replaces the earlier selections as a whole; with no matches the list is empty and the
    // highlights go.
    m_view.setExtraSelections(shown);
}
