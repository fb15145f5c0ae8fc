#include "gui/FindBar.h"

#include "gui/ChatView.h"
#include "gui/WindowStyle.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>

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
    m_next = WindowStyle::button(QStringLiteral("Next"), QStringLiteral("findNext"), this);
    m_next->setToolTip(QStringLiteral("The next match up, older (Enter)"));
    m_previous = WindowStyle::button(QStringLiteral("Previous"), QStringLiteral("findPrevious"), this);
    m_previous->setToolTip(QStringLiteral("The match below, newer (Shift+Enter)"));
    m_close = WindowStyle::button(QStringLiteral("Close"), QStringLiteral("findClose"), this);
    m_close->setToolTip(QStringLiteral("Esc"));

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(m_text, 1);
    layout->addWidget(m_case);
    layout->addWidget(m_count);
    layout->addWidget(m_next);
    layout->addWidget(m_previous);
    layout->addWidget(m_close);

    m_text->installEventFilter(this);
    connect(m_text, &QLineEdit::textChanged, this, &FindBar::searchAnew);
    connect(m_case, &QCheckBox::toggled, this, &FindBar::searchAnew);
    connect(m_next, &QPushButton::clicked, this, [this] { step(false); });
    connect(m_previous, &QPushButton::clicked, this, [this] { step(true); });
    connect(m_close, &QPushButton::clicked, this, &FindBar::close);

    m_changed.setSingleShot(true);
    m_changed.setInterval(0);
    connect(&m_changed, &QTimer::timeout, this, [this] {
        // The match shown stays shown; the new lines' matches join the count.
        const qsizetype current = m_search.current();
        const int position = current >= 0 ? m_search.starts().at(current) : -1;
        m_search.search(*m_view.document(), m_text->text(),
                        m_case->isChecked() ? Qt::CaseSensitive : Qt::CaseInsensitive);
        if (position >= 0)
            m_search.showNear(position);
        m_count->setText(countText());
        highlightInSight();
    });
    connect(m_view.document(), &QTextDocument::contentsChanged, this, [this] {
        if (isVisible() && !m_text->text().isEmpty() && !m_changed.isActive())
            m_changed.start();
    });
    connect(m_view.verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        if (isVisible())
            highlightInSight();
    });
    hide();
}

QColor FindBar::matchBackground() {
    return QColor(0x5A, 0x4A, 0x00);
}

QColor FindBar::currentBackground() {
    return QColor(0xC8, 0x78, 0x00);
}

void FindBar::open() {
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
    m_changed.stop();
    m_search.search(*m_view.document(), m_text->text(),
                    m_case->isChecked() ? Qt::CaseSensitive : Qt::CaseInsensitive);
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
    if (current >= 0) {
        m_view.showPosition(m_search.starts().at(current));
    }
    highlightInSight();
}

void FindBar::highlightInSight() {
    QList<QTextEdit::ExtraSelection> shown;
    if (m_search.count() > 0) {
        const QTextBlock top = m_view.cursorForPosition(QPoint(0, 0)).block();
        const QTextCursor bottom = m_view.cursorForPosition(QPoint(0, m_view.viewport()->height()));
        const QTextBlock last = bottom.block();
        const int from = top.isValid() ? top.position() : 0;
        const int to = last.isValid() ? last.position() + last.length() : m_view.document()->characterCount();
        const auto [first, past] = m_search.within(from, to);
        for (qsizetype index = first; index < past; ++index) {
            QTextEdit::ExtraSelection selection;
            selection.cursor = QTextCursor(m_view.document());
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
    m_view.setExtraSelections(shown);
}
