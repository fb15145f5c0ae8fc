/*
 * Lets the user pick a realm, a character or a class for a new character, and turns the button
 * clicks into signals. It talks to no server itself: whoever is connected to the signals does the
 * work and hands the character names back through setCharacters(). The realm and class lists are
 * filled from fixed names, the character list from outside. The constructor and closeEvent() both
 * run startUp(), so a window opened again looks like a new one, with no characters until they are
 * set again.
 */
#include "gui/RealmWindow.h"

#include "base/PlainLine.h"
#include "gui/PlaceOnTop.h"
#include "gui/WindowStyle.h"
#include "platform/MessageBox.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

namespace {

QFont fontOf(const QString& family) {
    QFont font(family);
    // Set as a real number, since a whole point size cannot hold 8.25, which is 11 pixels at 96
    // dots per inch.
    font.setPointSizeF(8.25);
    return font;
}

QTreeWidget* makeList(const QString& name, const QString& column, QWidget* parent) {
    auto* list = new QTreeWidget(parent);
    list->setObjectName(name);
    list->setColumnCount(1);
    list->setHeaderLabels({column});
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
    // One row at most, which is what lets selectedItem() take the first of the selection as the
    // whole answer.
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setFixedSize(120, 150);
    return list;
}

void fill(QTreeWidget* list, const QStringList& texts) {
    // Deletes the old items and the selection with them, so no item pointer may be kept across a
    // refill.
    list->clear();
    for (const QString& text : texts)
        list->addTopLevelItem(new QTreeWidgetItem(QStringList{text}));
}

// Null when no row is selected, which each caller has to check.
QTreeWidgetItem* selectedItem(const QTreeWidget* list) {
    const QList<QTreeWidgetItem*> selected = list->selectedItems();
    return selected.isEmpty() ? nullptr : selected.first();
}

// A character's name as the server gave it, which the item shows plain.
constexpr int NameRole = Qt::UserRole;

// Reads the name kept beside the text, not the text shown, which may differ from it. Items made by
// fill() have no such value and would give an empty string.
QString characterName(const QTreeWidgetItem* item) {
    return item->data(0, NameRole).toString();
}

} // namespace

RealmWindow::RealmWindow(MessageBox& messageBox, QWidget* parent)
    : QWidget(parent, WindowStyle::ToolWindow)
    , m_messageBox(messageBox) {
    setObjectName(QStringLiteral("realmWindow"));
    setWindowTitle(QStringLiteral("Realm / Character Select"));
    setFont(WindowStyle::font());

    m_realms = makeList(QStringLiteral("realms"), QStringLiteral("Realms"), this);
    m_connect = WindowStyle::button(QStringLiteral("Connect"), QStringLiteral("connect"), this);
    m_disconnect = WindowStyle::button(QStringLiteral("Disconnect"), QStringLiteral("disconnect"), this);
    m_characters = makeList(QStringLiteral("characters"), QStringLiteral("Characters"), this);
    m_delete = WindowStyle::button(QStringLiteral("Delete"), QStringLiteral("delete"), this);
    m_logon = WindowStyle::button(QStringLiteral("Logon"), QStringLiteral("logon"), this);
    for (QPushButton* button : {m_connect, m_disconnect, m_delete, m_logon})
        button->setFont(fontOf(QStringLiteral("MS Sans Serif")));

    m_newCharacterName = new QLineEdit(this);
    m_newCharacterName->setObjectName(QStringLiteral("newCharacterName"));
    WindowStyle::limitToFrame(m_newCharacterName);
    WindowStyle::paintOnBlack(m_newCharacterName);
    m_hardcore = new QCheckBox(QStringLiteral("Hardcore"), this);
    m_hardcore->setObjectName(QStringLiteral("hardcore"));
    m_expansion = new QCheckBox(QStringLiteral("Expansion"), this);
    m_expansion->setObjectName(QStringLiteral("expansion"));
    m_classes = makeList(QStringLiteral("classes"), QStringLiteral("die"), this);
    m_create = WindowStyle::button(QStringLiteral("Create"), QStringLiteral("create"), this);

    auto* layout = new QGridLayout(this);
    // The grid has six rows. The realm and character lists span the first four, above two buttons
    // each; the class list takes rows 3 and 4, so that Create lines up with Disconnect and Logon
    // in row 5.
    layout->addWidget(m_realms, 0, 0, 4, 1);
    layout->addWidget(m_connect, 4, 0);
    layout->addWidget(m_disconnect, 5, 0);
    layout->addWidget(m_characters, 0, 1, 4, 1);
    layout->addWidget(m_delete, 4, 1);
    layout->addWidget(m_logon, 5, 1);
    layout->addWidget(m_newCharacterName, 0, 2);
    layout->addWidget(m_hardcore, 1, 2);
    layout->addWidget(m_expansion, 2, 2);
    layout->addWidget(m_classes, 3, 2, 2, 1);
    layout->addWidget(m_create, 5, 2);
    // Holds the window at the size its controls ask for, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(m_connect, &QPushButton::clicked, this, &RealmWindow::onConnect);
    // Passed straight on as a signal, since it needs no selection; the other buttons go through a
    // slot that reads the lists first.
    connect(m_disconnect, &QPushButton::clicked, this, &RealmWindow::disconnectRequested);
    connect(m_logon, &QPushButton::clicked, this, &RealmWindow::onLogon);
    connect(m_delete, &QPushButton::clicked, this, &RealmWindow::onDelete);
    connect(m_create, &QPushButton::clicked, this, &RealmWindow::onCreate);

    // Comes last, as it fills and clears controls that must exist by then.
    startUp();
}

const QStringList& RealmWindow::realmNames() {
    // These texts are also what connectRequested() carries, so changing one changes the request
    // and not just the display.
    static const QStringList Names = {QStringLiteral("USEast"), QStringLiteral("USWest"),
                                      QStringLiteral("Europe"), QStringLiteral("Asia")};
    return Names;
}

const QStringList& RealmWindow::classNames() {
    static const QStringList Names = {
        QStringLiteral("Amazon"),   QStringLiteral("Sorceress"), QStringLiteral("Necromancer"),
        QStringLiteral("Paladin"),  QStringLiteral("Barbarian"), QStringLiteral("Druid"),
        QStringLiteral("Assassin"),
    };
    return Names;
}

// The state of a new window.
void RealmWindow::startUp() {
    // Has an effect the first time only. On a later run, from closeEvent(), the window already has
    // the flag and placeOnTop() returns at once, so it does not show again a window that is
    // closing.
    placeOnTop(this);
    fill(m_realms, realmNames());
    fill(m_classes, classNames());
    m_characters->clear();
    m_newCharacterName->clear();
    m_hardcore->setChecked(false);
    m_expansion->setChecked(false);
}

// Resets the window before it goes from the screen, which drops the character list and whatever
// was typed. Hiding it without closing it does not come through here.
void RealmWindow::closeEvent(QCloseEvent* event) {
    startUp();
    event->accept();
}

void RealmWindow::setCharacters(const QStringList& names) {
    // Item texts are shown as plain text on their line, whatever a server sent; Logon and Delete send
    // the name as it came.
    m_characters->clear();
    // Each name gets a row in the order given, duplicates and empty ones included; an empty list
    // leaves no rows.
    for (const QString& name : names) {
        auto* item = new QTreeWidgetItem(QStringList{plainLine(name)});
        item->setData(0, NameRole, name);
        m_characters->addTopLevelItem(item);
    }
}

void RealmWindow::onConnect() {
    const QTreeWidgetItem* realm = selectedItem(m_realms);
    // Does nothing without a selected realm.
    if (realm && !realm->text(0).isEmpty())
        emit connectRequested(realm->text(0));
}

void RealmWindow::onLogon() {
    // An empty name is not sent: its row can be selected, but Logon then does nothing.
    const QTreeWidgetItem* character = selectedItem(m_characters);
    if (character && !characterName(character).isEmpty())
        emit logOnRequested(characterName(character));
}

void RealmWindow::onDelete() {
    if (!m_messageBox.confirm(QStringLiteral("Delete from MCP server!"),
                              QStringLiteral("Are you sure you want to delete this character?")))
        return;
    // The selection is read after the question: the list may have changed while it was open.
    QTreeWidgetItem* character = selectedItem(m_characters);
    // Null also when setCharacters() refilled the list during the question. That deletes the
    // items, so a pointer taken before the question would be left dangling.
    if (!character)
        return;
    // Copied out first, because the item and its data are gone after the next line.
    const QString name = characterName(character);
    // Deleting an item also takes it out of its list, so the row disappears at once, without
    // waiting for an answer to the request.
    delete character;
    emit deleteRequested(name);
}

void RealmWindow::onCreate() {
    const QTreeWidgetItem* characterClass = selectedItem(m_classes);
    // No check is made here: without a selected class the first value is an empty string, and the
    // name goes as typed. Expansion comes before Hardcore, and as both are booleans a swap would
    // compile. Druid with only Expansion ticked and "Abc" typed gives ("Druid", true, false,
    // "Abc").
    emit createRequested(characterClass ? characterClass->text(0) : QString(), m_expansion->isChecked(),
                         m_hardcore->isChecked(), m_newCharacterName->text());
}
