/*
 * Builds an editor whose working copy lives only in its two list widgets. The first show after
 * construction or after a close runs startUp(), which copies the filter entries into the lists.
 * The add and remove buttons then change the lists alone, taking their text from the one text box.
 * onOk() saves both lists, loads the filters again and only then closes the window. Esc and Alt+C
 * are claimed in event() and acted on in eventFilter() or keyPressEvent().
 */
#include "gui/FiltersWindow.h"

#include "gui/PlaceOnTop.h"
#include "gui/WindowStyle.h"
#include "platform/MessageBox.h"
#include "settings/Filters.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The small picture beside every entry: a red "no entry" sign.
QIcon itemIcon() {
    QPixmap picture(16, 16);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0x80, 0x00, 0x00), 1));
    painter.setBrush(QColor(0xD0, 0x10, 0x10));
    // The disc spans 1.5 to 14.5 both ways and the bar below spans 4 to 12 by 7 to 9, so both are
    // centred on (8, 8) in the 16 by 16 picture.
    painter.drawEllipse(QRectF(1.5, 1.5, 13, 13));
    painter.fillRect(QRectF(4, 7, 8, 2), Qt::white);
    return QIcon(picture);
}

QTreeWidget* makeList(const QString& name, QWidget* parent) {
    auto* list = new QTreeWidget(parent);
    list->setObjectName(name);
    list->setColumnCount(1);
    list->setHeaderLabels({QStringLiteral("Name")});
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
    list->setIconSize(QSize(16, 16));
    list->setFixedSize(140, 170);
    return list;
}

} // namespace

FiltersWindow::FiltersWindow(Filters& filters, QWidget* parent, MessageBox* messages)
    : QWidget(parent, WindowStyle::ToolWindow)
    , m_filters(filters)
    , m_messages(messages)
    , m_icon(itemIcon()) {
    setObjectName(QStringLiteral("filtersWindow"));
    setWindowTitle(QStringLiteral("Filters"));
    setFont(WindowStyle::font());

    m_accounts = makeList(QStringLiteral("accounts"), this);
    m_keywords = makeList(QStringLiteral("keywords"), this);
    m_text = new QLineEdit(this);
    m_text->setObjectName(QStringLiteral("text"));
    WindowStyle::paintOnBlack(m_text);
    m_text->setAccessibleName(QStringLiteral("Account or keyword"));

    auto* help = new QLabel(QStringLiteral("Add or remove a specific account, or keyword to be permanently "
                                           "ignored. Wildcards are assumed."),
                            this);
    help->setWordWrap(true);
    help->setFixedWidth(110);
    m_addAccount = WindowStyle::button(QStringLiteral("Add account"), QStringLiteral("addAccount"), this);
    m_removeAccount =
        WindowStyle::button(QStringLiteral("Rem account"), QStringLiteral("removeAccount"), this);
    m_addKeyword = WindowStyle::button(QStringLiteral("Add keyword"), QStringLiteral("addKeyword"), this);
    m_removeKeyword =
        WindowStyle::button(QStringLiteral("Rem keyword"), QStringLiteral("removeKeyword"), this);
    m_ok = WindowStyle::button(QStringLiteral("&Close"), QStringLiteral("ok"), this);

    auto* side = new QVBoxLayout;
    side->addWidget(help);
    side->addStretch(1);
    for (QPushButton* button : {m_addAccount, m_removeAccount, m_addKeyword, m_removeKeyword, m_ok})
        side->addWidget(button);

    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("Filtered accounts"), this), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("Filtered keywords"), this), 0, 1);
    grid->addWidget(m_accounts, 1, 0);
    grid->addWidget(m_keywords, 1, 1);
    grid->addWidget(m_text, 2, 0, 1, 2);
    // The help and the buttons take a third column beside all three rows; the text box above spans
    // just the two list columns.
    grid->addLayout(side, 0, 2, 3, 1);
    // Holds the window at the size its layout asks for, so the user cannot resize it.
    grid->setSizeConstraint(QLayout::SetFixedSize);

    connect(m_addAccount, &QPushButton::clicked, this, &FiltersWindow::onAddAccount);
    connect(m_removeAccount, &QPushButton::clicked, this, &FiltersWindow::onRemoveAccount);
    connect(m_addKeyword, &QPushButton::clicked, this, &FiltersWindow::onAddKeyword);
    connect(m_removeKeyword, &QPushButton::clicked, this, &FiltersWindow::onRemoveKeyword);
    connect(m_ok, &QPushButton::clicked, this, &FiltersWindow::onOk);
    // Runs after all the controls are made, because findChildren() returns only those that exist
    // by now; a control added later would not pass its keys through eventFilter(). The search is
    // recursive, so the inner parts of the lists are included.
    for (QWidget* control : findChildren<QWidget*>())
        control->installEventFilter(this);
    for (QTreeWidget* list : {m_accounts, m_keywords}) {
        // A click on an entry copies it to the text box, which is where the remove buttons read
        // what to take out.
        connect(list, &QTreeWidget::itemClicked, this,
                [this](QTreeWidgetItem* item) { m_text->setText(item->text(0)); });
    }
}

void FiltersWindow::setVisible(bool visible) {
    // The lists are filled before the window appears. The flag keeps a window that was merely
    // hidden, not closed, from being filled again, which would throw away the edits in it.
    if (visible && !m_loaded) {
        m_loaded = true;
        startUp();
    }
    QWidget::setVisible(visible);
}

void FiltersWindow::closeEvent(QCloseEvent* event) {
    // Reached by each way of closing, onOk() included. Clearing the flag makes the next show fill
    // the lists again from the filters, which drops edits that were not saved.
    m_loaded = false;
    event->accept();
}

namespace {
bool isEscape(const QKeyEvent* key) {
    return key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier;
}
bool isAltC(const QKeyEvent* key) {
    return key->key() == Qt::Key_C && key->modifiers() == Qt::AltModifier;
}
} // namespace

bool FiltersWindow::event(QEvent* event) {
    // Taken before any shortcut: a tool window shares its parent's, and the main window's "&Configure"
    // would make Alt+C ambiguous, so that neither acted.
    if (event->type() == QEvent::ShortcutOverride) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (isEscape(key) || isAltC(key)) {
            // Accepting the override makes Qt send the key on as an ordinary key press instead of
            // matching it against shortcuts; eventFilter() or keyPressEvent() then does the work.
            event->accept();
            return true;
        }
    }
    return QWidget::event(event);
}

bool FiltersWindow::eventFilter(QObject* watched, QEvent* event) {
    // The text box would take Alt+C as a "c".
    if (event->type() == QEvent::KeyPress && isAltC(static_cast<QKeyEvent*>(event))) {
        // click() takes the same path as the mouse, through onOk(). Returning true keeps the key
        // from the control that has the focus.
        m_ok->click();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void FiltersWindow::keyPressEvent(QKeyEvent* event) {
    if (isEscape(event)) {
        // Closes without onOk(), so nothing is saved.
        close();
        return;
    }
    // The event filter sits on the child controls only; this handles Alt+C when the window itself
    // gets the key.
    if (isAltC(event)) {
        m_ok->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

void FiltersWindow::startUp() {
    placeOnTop(this);
    // The lists may still hold entries from the last showing, edits that were dropped among them;
    // without clearing, the filters would be added after those. The text box is left as it was.
    m_accounts->clear();
    m_keywords->clear();
    for (const QString& entry : m_filters.filterList) {
        // The kind is matched without regard to case: "A" or "a" goes to the accounts, "K" or "k"
        // to the keywords. An entry of another kind appears in neither list.
        const QString kind = Filters::filterKind(entry);
        if (kind.compare(QLatin1String("A"), Qt::CaseInsensitive) == 0)
            addItem(m_accounts, Filters::filterText(entry));
        else if (kind.compare(QLatin1String("K"), Qt::CaseInsensitive) == 0)
            addItem(m_keywords, Filters::filterText(entry));
    }
}

void FiltersWindow::onAddAccount() {
    addText(m_accounts);
}

void FiltersWindow::onRemoveAccount() {
    removeText(m_accounts);
}

void FiltersWindow::onAddKeyword() {
    addText(m_keywords);
}

void FiltersWindow::onRemoveKeyword() {
    removeText(m_keywords);
}

void FiltersWindow::onOk() {
    if (!m_filters.saveFilters(texts(m_accounts), texts(m_keywords))) {
        // The edits stay in the window, so that nothing is lost while the file cannot be written.
        if (m_messages != nullptr)
            m_messages->inform(QStringLiteral("The filters could not be saved to ") + m_filters.filePath());
        return;
    }
    // Comes after the save, so that the filters in memory take in what was just written, and
    // before close(), so that the next showing starts from the new entries.
    m_filters.loadFilters();
    close();
}

void FiltersWindow::addItem(QTreeWidget* list, const QString& text) {
    // Giving the list as parent appends the item at its end and makes the list its owner.
    auto* item = new QTreeWidgetItem(list, QStringList{text});
    item->setIcon(0, m_icon);
}

void FiltersWindow::addText(QTreeWidget* list) {
    const QString text = m_text->text();
    // Empty text and exact duplicates are ignored without a message. Case counts: with "Bob" in
    // the list, "bob" is still added. The text is not trimmed, so "Bob " is a separate entry as
    // well.
    if (text.isEmpty() || texts(list).contains(text, Qt::CaseSensitive))
        return;
    addItem(list, text);
}

void FiltersWindow::removeText(QTreeWidget* list) {
    const QString text = m_text->text();
    if (text.isEmpty())
        return;
    // The match is exact, case included, and finds the first such row; -1 means that there is none
    // and the list stays as it is. takeTopLevelItem() hands the item over to the caller, hence the
    // delete.
    const qsizetype row = texts(list).indexOf(text);
    if (row >= 0)
        delete list->takeTopLevelItem(int(row));
}

// Reads the entries from top to bottom, so that an index in the result is also the row in the
// list; removeText() relies on this.
QStringList FiltersWindow::texts(const QTreeWidget* list) {
    QStringList result;
    for (int row = 0; row < list->topLevelItemCount(); ++row)
        result.append(list->topLevelItem(row)->text(0));
    return result;
}
