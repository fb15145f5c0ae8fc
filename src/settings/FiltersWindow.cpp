/*
 * Edits the account and keyword filters in two list widgets that stay apart from the shared
 * Filters object until the close button is pressed. Showing the window fills the lists from that
 * object, and the add and remove buttons then change one list, taking the text to act on from the
 * single text box. The close button saves both lists to the file, has the Filters object load
 * again, and only then closes the window. The flag m_loaded joins these steps: it is set when the
 * lists are filled and cleared by the close event, so hiding and showing the window without
 * closing it keeps unsaved edits.
 */
#include "settings/FiltersWindow.h"

#include "platform/MessageBox.h"
#include "settings/Filters.h"
#include "ui/TopmostWindow.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHeaderView>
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
    // A new pixmap holds undefined pixels, so it must be cleared before painting or the corners
    // around the circle would show them.
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0x80, 0x00, 0x00), 1));
    painter.setBrush(QColor(0xD0, 0x10, 0x10));
    // The half-pixel offsets keep the outline sharp and whole: the circle runs from 1.5 to 14.5,
    // so its 1-pixel pen covers 1 to 15 and stays inside the 16 pixels. Its centre is 8, 8, which
    // is also the centre of the white bar.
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

QPushButton* makeButton(const QString& name, const QString& caption, QWidget* parent) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setAutoDefault(false);
    return button;
}

} // namespace

// Builds the widgets but leaves both lists empty; the first show fills them. `filters` is kept as
// a reference and must outlive the window. `messages` may be null, and a failed save then only
// leaves the window open.
frmFilters::frmFilters(Filters& filters, QWidget* parent, MessageBox* messages)
    : QWidget(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , m_filters(filters)
    , m_messages(messages)
    , m_icon(itemIcon()) {
    setObjectName(QStringLiteral("frmFilters"));
    setWindowTitle(QStringLiteral("Filters"));
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSizeF(8.25);
    setFont(font);

    lstAccounts = makeList(QStringLiteral("lstAccounts"), this);
    lstKeywords = makeList(QStringLiteral("lstKeywords"), this);
    txtText = new QLineEdit(this);
    txtText->setObjectName(QStringLiteral("txtText"));
    QPalette black = txtText->palette();
    black.setColor(QPalette::Base, Qt::black);
    black.setColor(QPalette::Text, Qt::white);
    txtText->setPalette(black);

    auto* help = new QLabel(QStringLiteral("Add or remove a specific account, or keyword to be permanently "
                                           "ignored. Wildcards are assumed."),
                            this);
    help->setWordWrap(true);
    help->setFixedWidth(110);
    cmdAddUser = makeButton(QStringLiteral("cmdAddUser"), QStringLiteral("Add account"), this);
    cmdRemAccount = makeButton(QStringLiteral("cmdRemAccount"), QStringLiteral("Rem account"), this);
    cmdAddKeyword = makeButton(QStringLiteral("cmdAddKeyword"), QStringLiteral("Add keyword"), this);
    cmdRemKeyword = makeButton(QStringLiteral("cmdRemKeyword"), QStringLiteral("Rem keyword"), this);
    cmdOk = makeButton(QStringLiteral("cmdOk"), QStringLiteral("&Close"), this);

    auto* side = new QVBoxLayout;
    side->addWidget(help);
    side->addStretch(1);
    for (QPushButton* button : {cmdAddUser, cmdRemAccount, cmdAddKeyword, cmdRemKeyword, cmdOk})
        side->addWidget(button);

    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("Filtered accounts"), this), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("Filtered keywords"), this), 0, 1);
    grid->addWidget(lstAccounts, 1, 0);
    grid->addWidget(lstKeywords, 1, 1);
    grid->addWidget(txtText, 2, 0, 1, 2);
    grid->addLayout(side, 0, 2, 3, 1);
    // The window takes its size from the layout and cannot be resized by the user.
    grid->setSizeConstraint(QLayout::SetFixedSize);

    connect(cmdAddUser, &QPushButton::clicked, this, &frmFilters::cmdAddUser_Click);
    connect(cmdRemAccount, &QPushButton::clicked, this, &frmFilters::cmdRemAccount_Click);
    connect(cmdAddKeyword, &QPushButton::clicked, this, &frmFilters::cmdAddKeyword_Click);
    connect(cmdRemKeyword, &QPushButton::clicked, this, &frmFilters::cmdRemKeyword_Click);
    connect(cmdOk, &QPushButton::clicked, this, &frmFilters::cmdOk_Click);
    // A click copies the entry into the text box. Removal goes by that text and not by the
    // selected row, so this is what lets a user click an entry and then remove it.
    for (QTreeWidget* list : {lstAccounts, lstKeywords}) {
        connect(list, &QTreeWidget::itemClicked, this,
                [this](QTreeWidgetItem* item) { txtText->setText(item->text(0)); });
    }
}

// Qt's show() and hide() both come through here, so the lists are filled however the window is
// shown, and before it appears.
void frmFilters::setVisible(bool visible) {
    if (visible && !m_loaded) {
        // Set before loading, so that a show made from within Form_Load could not start a second
        // load.
        m_loaded = true;
        Form_Load();
    }
    QWidget::setVisible(visible);
}

// Only a close makes the next show read the filters again. The hiding that follows a close calls
// setVisible(false), which leaves the flag alone.
void frmFilters::closeEvent(QCloseEvent* event) {
    m_loaded = false;
    event->accept();
}

void frmFilters::Form_Load() {
    PlaceOnTop(this);
    // The same window is shown many times, so the old rows must go first or each reopening would
    // list the entries again.
    lstAccounts->clear();
    lstKeywords->clear();
    for (const QString& entry : m_filters.FilterList) {
        const QString kind = Filters::FilterKind(entry);
        // The kind is compared without regard to case, so "a" and "A" both mean an account. An
        // entry of another kind goes into neither list.
        if (kind.compare(QLatin1String("A"), Qt::CaseInsensitive) == 0)
            addItem(lstAccounts, Filters::FilterText(entry));
        else if (kind.compare(QLatin1String("K"), Qt::CaseInsensitive) == 0)
            addItem(lstKeywords, Filters::FilterText(entry));
    }
}

void frmFilters::cmdAddUser_Click() {
    addText(lstAccounts);
}

void frmFilters::cmdRemAccount_Click() {
    removeText(lstAccounts);
}

void frmFilters::cmdAddKeyword_Click() {
    addText(lstKeywords);
}

void frmFilters::cmdRemKeyword_Click() {
    removeText(lstKeywords);
}

void frmFilters::cmdOk_Click() {
    if (!m_filters.SaveFilters(texts(lstAccounts), texts(lstKeywords))) {
        // The edits stay in the window, so that nothing is lost while the file cannot be written.
        if (m_messages != nullptr)
            m_messages->inform(QStringLiteral("The filters could not be saved to ") + m_filters.filePath());
        // Returning before close() leaves m_loaded set, so the edited rows are still there for
        // another try.
        return;
    }
    // Loading after the save brings the filters in memory in line with the file. It must not run
    // after a failed save, when the file does not hold the edits.
    m_filters.LoadFilters();
    close();
}

void frmFilters::addItem(QTreeWidget* list, const QString& text) {
    // Passing the list as parent appends the item as its last row and makes the list its owner.
    auto* item = new QTreeWidgetItem(list, QStringList{text});
    item->setIcon(0, m_icon);
}

void frmFilters::addText(QTreeWidget* list) {
    const QString text = txtText->text();
    // The comparison is exact and the text is not trimmed, so "Bob" and "bob" can both be listed.
    // Only the given list is searched, so one text may be an account and a keyword at once.
    if (text.isEmpty() || texts(list).contains(text, Qt::CaseSensitive))
        return;
    addItem(list, text);
}

void frmFilters::removeText(QTreeWidget* list) {
    const QString text = txtText->text();
    if (text.isEmpty())
        return;
    // Finds the first row with exactly this text, case included; a text that is not listed changes
    // nothing.
    const qsizetype row = texts(list).indexOf(text);
    // Taking the item out of the list hands its ownership to the caller, so it has to be deleted
    // here.
    if (row >= 0)
        delete list->takeTopLevelItem(int(row));
}

// Gives one text per row in row order, so an index into the result is also a row number, which
// removeText() relies on.
QStringList frmFilters::texts(const QTreeWidget* list) {
    QStringList result;
    for (int row = 0; row < list->topLevelItemCount(); ++row)
        result.append(list->topLevelItem(row)->text(0));
    return result;
}
