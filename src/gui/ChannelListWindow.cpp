/*
 * Shows channel names in a one-column list where the user can add, remove and join them. The tree
 * widget is the sole store of the names: server replies and typed names both enter through
 * addItem(), and channels() reads them back from the rows. Joining only hands a chat line to the
 * callback given at construction. Hiding the window keeps the rows, while closing it empties them.
 */
#include "gui/ChannelListWindow.h"

#include "gui/PlaceOnTop.h"
#include "gui/WindowStyle.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

QPushButton* button(const QString& caption, const char* name, QWidget* parent) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QLatin1String(name));
    return button;
}

} // namespace

// `sendChat` may be empty; joinChannel() then does nothing.
ChannelListWindow::ChannelListWindow(std::function<void(const QString& line)> sendChat, QWidget* parent)
    : QDialog(parent, WindowStyle::ToolWindow)
    , m_sendChat(std::move(sendChat)) {
    setObjectName(QStringLiteral("channelList"));
    setWindowTitle(QStringLiteral("Channels"));
    setFont(WindowStyle::font());

    m_channels = new QTreeWidget(this);
    m_channels->setObjectName(QStringLiteral("channels"));
    m_channels->setColumnCount(1);
    m_channels->setHeaderLabels({QStringLiteral("Channels")});
    m_channels->setRootIsDecorated(false);
    m_channels->setUniformRowHeights(true);
    // Removing and joining take the first selected item, which relies on there being at most one.
    m_channels->setSelectionMode(QAbstractItemView::SingleSelection);
    m_channels->setFixedSize(160, 200);

    m_addChannel = new QLineEdit(this);
    m_addChannel->setObjectName(QStringLiteral("addChannel"));
    WindowStyle::limitToFrame(m_addChannel);
    WindowStyle::paintOnBlack(m_addChannel);
    m_addChannel->setAccessibleName(QStringLiteral("Channel to add"));
    m_addChannel->setToolTip(QStringLiteral("A channel's name; Enter or Add puts it in the list."));
    m_add = button(QStringLiteral("Add"), "add", this);
    m_remove = button(QStringLiteral("Remove"), "remove", this);
    m_join = button(QStringLiteral("Join"), "join", this);
    m_done = button(QStringLiteral("Done"), "done", this);
    m_cancel = button(QStringLiteral("Cancel"), "cancel", this);
    // Enter adds what was typed in the box; Esc hides the window as Cancel does.
    m_add->setDefault(true);

    auto* side = new QVBoxLayout;
    side->addWidget(m_addChannel);
    for (QPushButton* each : {m_add, m_remove, m_join, m_done, m_cancel})
        side->addWidget(each);
    side->addStretch(1);

    auto* layout = new QGridLayout(this);
    layout->addWidget(m_channels, 0, 0);
    layout->addLayout(side, 0, 1);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(m_add, &QPushButton::clicked, this, &ChannelListWindow::addChannel);
    connect(m_remove, &QPushButton::clicked, this, &ChannelListWindow::removeChannel);
    connect(m_join, &QPushButton::clicked, this, &ChannelListWindow::joinChannel);
    // Done and Cancel differ only in that Cancel goes through the dialog's rejection. Neither
    // undoes anything, as additions and removals change the list at once.
    connect(m_done, &QPushButton::clicked, this, &QWidget::hide);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);

    // The window is made when it is first needed, shown or not; it floats from then on.
    placeOnTop(this);
}

// Names the user added are dropped too, along with the selection; text still in the add box stays.
void ChannelListWindow::setChannels(const QStringList& channels) {
    m_channels->clear();
    for (const QString& name : channels)
        addItem(name);
}

QStringList ChannelListWindow::channels() const {
    QStringList names;
    for (int row = 0; row < m_channels->topLevelItemCount(); ++row)
        names.append(m_channels->topLevelItem(row)->text(0));
    return names;
}

// Centres the window on its screen the first time it is shown; later showings leave it where it
// was.
void ChannelListWindow::setVisible(bool visible) {
    if (visible && !m_placed) {
        m_placed = true;
        // The size must be settled before rect() is used to centre. On an available area of 1920
        // by 1040 at the origin, a 300 by 220 window goes to (959, 519) - (149, 109) = (810, 410).
        adjustSize();
        if (const QScreen* place = screen())
            move(place->availableGeometry().center() - rect().center());
    }
    QDialog::setVisible(visible);
}

// The box keeps its text, so pressing Enter twice adds the name twice.
void ChannelListWindow::addChannel() {
    addItem(m_addChannel->text());
}

void ChannelListWindow::removeChannel() {
    const QList<QTreeWidgetItem*> selected = m_channels->selectedItems();
    // Deleting an item also takes it out of the tree, so no separate removal is needed.
    if (!selected.isEmpty())
        delete selected.first();
}

void ChannelListWindow::joinChannel() {
    const QList<QTreeWidgetItem*> selected = m_channels->selectedItems();
    // The name goes in unquoted, spaces included: "Clan Hall" is sent as "/join Clan Hall".
    if (!selected.isEmpty() && m_sendChat)
        m_sendChat(QStringLiteral("/join ") + selected.first()->text(0));
}

void ChannelListWindow::closeEvent(QCloseEvent* event) {
    // The close box discards the window's contents; Done and Cancel only hide it.
    m_channels->clear();
    m_addChannel->clear();
    QDialog::closeEvent(event);
}

void ChannelListWindow::addItem(const QString& name) {
    // Constructing the item with the tree as parent appends it as the last row and gives the tree
    // ownership, so the pointer is not kept.
    new QTreeWidgetItem(m_channels, QStringList{name});
}
