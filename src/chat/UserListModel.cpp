/*
 * Keeps the user rows in two structures that change together: m_rows in display order, and
 * m_byKey, which leads from a case-folded name to its topmost entry and, through nextSameKey, to
 * those below. Changes to an entry look it up by key, write to it and finish in entryChanged,
 * which derives the row number from the entry's place and tells the views. The channel box is
 * separate state: its text is built on demand from a prefix and a count, and a zero-interval timer
 * gathers the changes of one event loop turn.
 */
#include "chat/UserListModel.h"

#include "base/PlainLine.h"
#include "chat/UserListIcons.h"

#include <QBrush>
#include <QColor>
#include <QFont>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <utility>

namespace {

// Flag bits of a chat user.
constexpr quint32 FlagBlizzard = 0x01;
constexpr quint32 FlagOperator = 0x02;
constexpr quint32 FlagAdmin = 0x08;
constexpr quint32 FlagNoUdp = 0x10;
constexpr quint32 FlagSquelched = 0x20;
constexpr quint32 FlagSpeaker = 0x40;
constexpr quint32 FlagGFPlayer = 0x200000;

// Colours are 0x00BBGGRR, so the highest of the three bytes is blue.
constexpr quint32 Blue = 0xFF0000;

} // namespace

UserListModel::UserListModel(QObject* parent)
    : QAbstractTableModel(parent)
    , m_turnEnd(this) {
    // A zero timeout fires once control is back in the event loop, so everything that happens
    // before then counts as one turn.
    m_turnEnd.setSingleShot(true);
    m_turnEnd.setInterval(0);
    connect(&m_turnEnd, &QTimer::timeout, this, &UserListModel::onTurnEnd);
}

UserListModel::~UserListModel() {
    // m_byKey and the nextSameKey links point at these same rows without owning them, so each row
    // is deleted once.
    qDeleteAll(m_rows);
}

int UserListModel::productIcon(const QByteArray& statstring, quint32 flags) {
    using namespace UserListIcons;
    // The first matching bit wins, so the order is the ranking: flags 0x22 (operator and
    // squelched) give the gavel, not the squelched picture.
    if (flags & FlagBlizzard)
        return Blizzard;
    if (flags & FlagOperator)
        return Gavel;
    if (flags & FlagAdmin)
        return Blizzard;
    if (flags & FlagSquelched)
        return Squelched;
    if (flags & FlagSpeaker)
        return Megaphone;
    if (flags & FlagGFPlayer)
        return GFPlayer;

    // Looked up for every user of a channel: the few codes are compared in place.
    static constexpr struct {
        char code[5];
        int icon;
    } Products[] = {
        {"PXES", BroodWar},   {"RATS", Starcraft}, {"RTSJ", StarcraftJapan},  {"RHSS", StarcraftShareware},
        {"NB2W", WarcraftII}, {"VD2D", DiabloII},  {"PX2D", DiabloExpansion}, {"LTRD", Diablo},
        {"RHSD", Diablo},     {"TAHC", Chat},      {"3RAW", WarcraftIII},
    };
    // Must come before the table search, which reads four bytes unconditionally.
    if (statstring.size() < 4)
        return Blizzard;
    for (const auto& product : Products) {
        // Compares four bytes only, so the code's terminator and the rest of the statstring don't
        // matter: "PXES 0 0" matches "PXES".
        if (std::memcmp(statstring.constData(), product.code, 4) == 0)
            return product.icon;
    }
    return Blizzard;
}

QString UserListModel::lagBars(qint32 ping) {
    // One of six texts for every user of a channel: each is made once and shared.
    static const QString Bars[] = {QStringLiteral("l"),    QStringLiteral("ll"),    QStringLiteral("lll"),
                                   QStringLiteral("llll"), QStringLiteral("lllll"), QStringLiteral("llllll")};
    if (ping < 0)
        return Bars[4];
    int bars = 1;
    // Each limit passed adds a bar: a ping of 350 passes 200 and 300 and stops at 400, giving
    // "lll". Exactly 200 stays at one bar, and six need more than 600.
    for (qint32 limit = 200; bars < 6 && ping > limit; limit += 100)
        ++bars;
    return Bars[bars - 1];
}

QList<int> UserListModel::showLagOn(UserEntry& entry, quint32 flags, qint32 ping) {
    // The plug replaces the lag text but leaves lagBold alone, which is why the font and bold
    // roles are missing from this list. The ping isn't looked at.
    if (flags & FlagNoUdp) {
        entry.lagText = QStringLiteral("plug");
        entry.lagColour = Blue;
        return {Qt::DisplayRole, Qt::ForegroundRole, LagTextRole, LagColourRole};
    }
    // Green covers 0 to 300, yellow 301 to 500, red everything above and negative pings. The text
    // stays as it was, so no text role is reported below.
    if (ping < 0 || ping > 500)
        entry.lagColour = Colour::Red;
    else if (ping > 300)
        entry.lagColour = Colour::Yellow;
    else
        entry.lagColour = Colour::Green;
    entry.lagBold = true;
    return {Qt::ForegroundRole, Qt::FontRole, LagColourRole, LagBoldRole};
}

void UserListModel::showLag(const QString& account, quint32 flags, qint32 ping) {
    Row* row = find(account);
    if (!row)
        return;
    // showLagOn runs as an argument, so the entry already holds its new look when the views are
    // told.
    entryChanged(row, showLagOn(row->entry, flags, ping));
}

QString UserListModel::productCode(const QByteArray& statstring) {
    if (statstring.size() < 4)
        return QString();
    char code[4];
    for (int i = 0; i < 4; ++i) {
        // The statstring carries the code backwards: for "PX2D" the first pass reads index 3, and
        // the result is "D2XP".
        const char c = statstring.at(3 - i);
        // One byte outside these ASCII ranges rejects the whole code; no partial code is returned.
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')))
            return QString();
        code[i] = c;
    }
    return QString::fromLatin1(code, 4);
}

void UserListModel::addUser(const QString& account, int icon, const QString& lagText, quint32 flags,
                            qint32 ping, Place place, const QString& product) {
    UserEntry entry;
    entry.product = product;
    entry.flags = flags;
    entry.icon = icon;
    entry.lagText = lagText;
    // The lookup with [] creates a null slot for a new account, which insert fills through the
    // reference.
    insert(std::move(entry), account, m_byKey[key(account)], ping, place);
}

void UserListModel::addShownUser(const QString& account, int icon, const QString& lagText, quint32 flags,
                                 qint32 ping, Place place, const QString& product, quint32 nameColour) {
    UserEntry entry;
    entry.product = product;
    entry.flags = flags;
    entry.icon = icon;
    entry.lagText = lagText;
    Row*& first = m_byKey[key(account)];
    // In both cases the new entry becomes the account's first, so its look can be set before the
    // views know of it and the roles showLagOn returns aren't needed.
    if (place == Place::Top || !first) {
        entry.nameColour = nameColour;
        showLagOn(entry, flags, ping);
        insert(std::move(entry), account, first, ping, place);
        return;
    }
    // An account listed before keeps its first entry, which the name colour and the lag go to.
    insert(std::move(entry), account, first, ping, place);
    // White means no colour was asked for, so an earlier entry's colour survives it.
    if (nameColour != Colour::White)
        setNameColour(account, nameColour);
    showLag(account, flags, ping);
}

void UserListModel::insert(UserEntry entry, const QString& account, Row*& first, qint32 ping, Place place) {
    auto* row = new Row;
    row->entry = std::move(entry);
    row->entry.name = account;
    row->entry.toolTip = flagsToolTip(row->entry.flags, ping);

    const bool top = place == Place::Top;
    // Places count down from -1 at the top and up from 0 at the end. Two entries added at the end
    // and then one at the top get 0, 1 and -1, and the list reads -1, 0, 1.
    row->place = top ? m_nextTop-- : m_nextEnd++;
    const int at = top ? 0 : static_cast<int>(m_rows.size());
    // Qt requires this call before the rows change and endInsertRows after, so both structures are
    // updated in between.
    beginInsertRows(QModelIndex(), at, at);
    if (top) {
        // The new top row lies above every entry with its key, so it becomes the head of the
        // chain.
        row->nextSameKey = first;
        first = row;
        m_rows.prepend(row);
    } else {
        // Walks the links rather than the rows, so an empty chain needs no special case: the last
        // write goes either to the index's slot or to the lowest entry's nextSameKey.
        Row** last = &first;
        while (*last)
            last = &(*last)->nextSameKey;
        *last = row;
        m_rows.append(row);
    }
    endInsertRows();
}

bool UserListModel::updateUser(const QString& account, int icon, const QString& lagText, quint32 flags,
                               qint32 ping) {
    Row* row = find(account);
    if (!row)
        return false;
    UserEntry& entry = row->entry;
    entry.icon = icon;
    entry.lagText = lagText;
    // The lag column starts afresh, as on a new entry; showLag colours it again.
    entry.lagColour = Colour::White;
    entry.lagBold = false;
    entry.toolTip = flagsToolTip(flags, ping);
    entry.flags = flags;
    // The name colour is kept, so NameColourRole is not among the roles.
    entryChanged(row, {Qt::DisplayRole, Qt::DecorationRole, Qt::ForegroundRole, Qt::FontRole, Qt::ToolTipRole,
                       IconRole, LagTextRole, LagColourRole, LagBoldRole});
    return true;
}

bool UserListModel::removeUser(const QString& account) {
    const auto group = m_byKey.find(key(account));
    if (group == m_byKey.end())
        return false;
    Row* row = *group;
    // Worked out first, while the row is still in the list for the search to find.
    const qsizetype index = rowIndex(row);
    beginRemoveRows(QModelIndex(), int(index), int(index));
    // The next entry down takes over as the account's entry. The key goes with its last entry, so
    // no null head is left in the index.
    if (row->nextSameKey)
        *group = row->nextSameKey;
    else
        m_byKey.erase(group);
    m_rows.removeAt(index);
    endRemoveRows();
    // Deleted last, when neither the list nor the index refers to it any more.
    delete row;
    return true;
}

bool UserListModel::isListed(const QString& account) const {
    const auto group = m_byKey.constFind(key(account));
    if (group == m_byKey.cend())
        return false;
    // Names differing only in case share a chain, so the whole chain is checked: with "Bob" above
    // "bob", "bob" is found at the second step.
    for (const Row* row = *group; row; row = row->nextSameKey) {
        if (row->entry.name == account)
            return true;
    }
    return false;
}

void UserListModel::clearChannelBox() {
    if (!m_boxShown)
        return;
    // Dropping the flag is enough: channelBox() then returns an empty text, and the next
    // updateChannelBox makes the prefix anew, even for the same channel.
    m_boxShown = false;
    emit channelBoxChanged(QString());
}

QString UserListModel::channelBox() const {
    return m_boxShown ? m_boxPrefix + QString::number(m_boxCount) + QLatin1Char(']') : QString();
}

void UserListModel::updateChannelBox(const QString& channel, qsizetype count) {
    // A channel's users come in one by one, each changing the count alone: the name's part of the text
    // is made once for the channel, and the whole text only when it is told.
    if (!m_boxShown || channel != m_boxChannel) {
        QString prefix = plainLine(channel) + QStringLiteral(" [");
        // A name that starts right to left would turn the box around, its count shown before the name; a
        // left-to-right mark keeps the box reading as it is built. The count and brackets have no
        // direction of their own, so the name alone decides.
        if (prefix.isRightToLeft())
            prefix.prepend(QChar(0x200E));
        m_boxChannel = channel;
        // Another channel name can still give the same text, and then there is nothing to tell.
        if (m_boxShown && prefix == m_boxPrefix && count == m_boxCount)
            return;
        m_boxPrefix = prefix;
    } else if (count == m_boxCount) {
        return;
    }
    m_boxShown = true;
    m_boxCount = count;
    // With counts 1, 2 and 3 in one turn, the first is told at once, the second and third are only
    // stored, and onTurnEnd tells 3.
    if (m_turnEnd.isActive())
        return; // told at the end of the turn
    // Started, and the told text stored, before the signal: a listener that updates the box again
    // finds the timer active and doesn't cause a nested signal.
    m_turnEnd.start();
    m_toldChannelBox = channelBox();
    emit channelBoxChanged(m_toldChannelBox);
}

void UserListModel::onTurnEnd() {
    const QString text = channelBox();
    // A count that changed and came back within the turn is not told again.
    if (text == m_toldChannelBox)
        return;
    m_toldChannelBox = text;
    emit channelBoxChanged(text);
}

void UserListModel::clear() {
    beginResetModel();
    // The index is emptied before the rows it points to are deleted, all within the reset. The
    // channel box is left as it is.
    m_byKey.clear();
    qDeleteAll(m_rows);
    m_rows.clear();
    // The places can start over because no row is left to be ordered against.
    m_nextTop = -1;
    m_nextEnd = 0;
    endResetModel();
}

bool UserListModel::setNameColour(const QString& account, quint32 colour) {
    Row* row = find(account);
    if (!row)
        return false;
    row->entry.nameColour = colour;
    entryChanged(row, {Qt::ForegroundRole, NameColourRole});
    return true;
}

bool UserListModel::setToolTip(const QString& account, const QString& toolTip) {
    Row* row = find(account);
    if (!row)
        return false;
    row->entry.toolTip = toolTip;
    entryChanged(row, {Qt::ToolTipRole});
    return true;
}

qsizetype UserListModel::rowOf(const QString& account) const {
    const Row* row = find(account);
    return row ? rowIndex(row) : -1;
}

int UserListModel::rowCount(const QModelIndex& parent) const {
    // A valid parent is a cell, and cells of a table have no children.
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int UserListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant UserListModel::data(const QModelIndex& index, int role) const {
    // Turns away invalid, out-of-range and other models' indexes, so the row access below stays
    // within m_rows.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return QVariant();
    const UserEntry& entry = m_rows.at(index.row())->entry;
    const bool user = index.column() == UserColumn;
    switch (role) {
    case Qt::DisplayRole:
        // The name as the server gave it stays the entry's (NameRole), for the commands on it.
        return user ? plainLine(entry.name) : entry.lagText;
    case Qt::DecorationRole:
        return user ? QVariant(UserListIcons::image(entry.icon)) : QVariant();
    case Qt::ForegroundRole:
        // Views get the colour after Colour::onBlack; the colour roles below return the stored
        // value.
        return QBrush(Colour::onBlack(user ? entry.nameColour : entry.lagColour));
    case Qt::FontRole:
        // An empty value leaves the view's own font in use.
        if (user || !entry.lagBold)
            return QVariant();
        else {
            QFont bold;
            bold.setBold(true);
            return bold;
        }
    case Qt::ToolTipRole:
        return entry.toolTip;
    case IconRole:
        return entry.icon;
    case NameRole:
        return entry.name;
    case LagTextRole:
        return entry.lagText;
    case LagColourRole:
        return entry.lagColour;
    case LagBoldRole:
        return entry.lagBold;
    case NameColourRole:
        return entry.nameColour;
    default:
        return QVariant();
    }
}

QVariant UserListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    switch (section) {
    case UserColumn:
        return QStringLiteral("User");
    case LagColumn:
        return QStringLiteral("Lag");
    default:
        return QVariant();
    }
}

Qt::ItemFlags UserListModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

QString UserListModel::flagsToolTip(quint32 flags, qint32 ping) {
    // Made for every entry: written into one buffer, one allocation.
    char text[48];
    char* end = text;
    const auto put = [&end](const char* part) {
        while (*part)
            *end++ = *part++;
    };
    put("fl ");
    end = std::to_chars(end, text + sizeof text, flags).ptr;
    put(", ");
    end = std::to_chars(end, text + sizeof text, ping).ptr;
    put("ms");
    // The buffer has no terminator, so the length is passed along.
    return QString::fromLatin1(text, end - text);
}

QString UserListModel::key(const QString& account) const {
    // A user's event asks for the same account's key several times in a row.
    if (account != m_lastAccount || m_lastAccount.isNull()) {
        m_lastAccount = account;
        m_lastKey = account.toCaseFolded();
    }
    return m_lastKey;
}

UserListModel::Row* UserListModel::find(const QString& account) const {
    // constFind adds no slot for an unknown account, unlike the [] used when inserting.
    const auto group = m_byKey.constFind(key(account));
    return group == m_byKey.cend() ? nullptr : *group;
}

qsizetype UserListModel::rowIndex(const Row* row) const {
    // Needs a row that is in the list, as the search returns a position for any place. Removals
    // leave gaps but keep the order: among places -2, 0 and 3, place 3 is row 2.
    const auto found = std::lower_bound(m_rows.begin(), m_rows.end(), row->place,
                                        [](const Row* r, qint64 place) { return r->place < place; });
    return found - m_rows.begin();
}

void UserListModel::entryChanged(const Row* row, const QList<int>& roles) {
    const int index = static_cast<int>(rowIndex(row));
    // One signal spans both columns, since the roles may concern either.
    emit dataChanged(this->index(index, UserColumn), this->index(index, LagColumn), roles);
}
