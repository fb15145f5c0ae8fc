#pragma once

#include "base/Colours.h"

#include <QAbstractTableModel>
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QTimer>

// One user of the channel user list.
struct UserEntry {
    QString name; // the account name
    int icon = 1; // picture number of the list's image list
    QString lagText;
    quint32 lagColour = Colour::White;
    bool lagBold = false;
    quint32 nameColour = Colour::White;
    QString toolTip;
    // The product's four-letter code from the statstring ("STAR", "D2XP"), empty when unknown.
    QString product;
    quint32 flags = 0;
};

// The channel user list: who is in the current channel, top to bottom, with the columns "User" (icon
// and account name) and "Lag". Entries are kept in the order they were put in, each at the top or the
// end. An account's entry is the first from the top whose name equals the account name without regard
// to case; finding it goes through an index, never a scan of the list, so big channels stay fast.
// The model also holds the text of the channel box shown above the list. A channel entry brings thousands
// of users in one turn of the event loop: the box's text is always current, but channelBoxChanged, which
// the shown box follows, comes at most twice a turn (at the first change, and at the end of the turn when
// the text changed again).
class UserListModel : public QAbstractTableModel {
    Q_OBJECT
    Q_PROPERTY(QString channelBox READ channelBox NOTIFY channelBoxChanged)

public:
    enum Column { UserColumn = 0, LagColumn = 1, ColumnCount = 2 };
    // Plain values of an entry, the same for both columns.
    enum Role {
        IconRole = Qt::UserRole + 1, // int, picture number
        NameRole,                    // QString
        LagTextRole,                 // QString
        LagColourRole,               // quint32, 0x00BBGGRR
        LagBoldRole,                 // bool
        NameColourRole,              // quint32, 0x00BBGGRR
    };
    enum class Place { Top, End };

    explicit UserListModel(QObject* parent = nullptr);
    ~UserListModel() override;

    // The picture for a user's product or status: the flags first, then the statstring's product code.
    static int productIcon(const QByteArray& statstring, quint32 flags);
    // The lag column's bars for a ping: "l" up to 200 ms, one more per 100 ms up to six; "lllll" for
    // a negative ping.
    static QString lagBars(qint32 ping);
    // The product code a statstring starts with, as the product names itself ("RATS" reads "STAR");
    // empty when the statstring does not start with four letters or digits.
    static QString productCode(const QByteArray& statstring);

    // Colours the account's entry's lag column by the ping and makes it bold, or shows "plug" in blue
    // for a client without UDP (flag 0x10). Nothing when the account has no entry.
    void showLag(const QString& account, quint32 flags, qint32 ping);
    // Adds an entry at the top or the end, its tool tip "fl <flags>, <ping>ms".
    void addUser(const QString& account, int icon, const QString& lagText, quint32 flags, qint32 ping,
                 Place place, const QString& product = QString());
    // addUser, then setNameColour(account, nameColour) unless it is white and showLag(account, flags,
    // ping), as a channel's users come in: a new entry that is the account's first is put in with that
    // look at once, one insertion and no change after it.
    void addShownUser(const QString& account, int icon, const QString& lagText, quint32 flags, qint32 ping,
                      Place place, const QString& product, quint32 nameColour);
    // Gives the account's entry a new icon, lag text and tool tip "fl <flags>, <ping>ms" in its place,
    // its lag column uncoloured as on a new entry, its product kept; false when the account has no entry.
    bool updateUser(const QString& account, int icon, const QString& lagText, quint32 flags, qint32 ping);
    // Removes the account's entry; false when there is none.
    bool removeUser(const QString& account);
    // Whether an entry's name equals the account name exactly, letter case included.
    bool isListed(const QString& account) const;
    // Sets the channel box to "<channel> [<count>]", the channel name kept on its line (plainLine); the
    // text reads left to right (a left-to-right mark first when the name would turn it around).
    void updateChannelBox(const QString& channel, qsizetype count);
    // Removes every entry.
    void clear();
    // Empties the channel box.
    void clearChannelBox();

    // Set the account's entry's name colour or tool tip; false when the account has no entry.
    bool setNameColour(const QString& account, quint32 colour);
    bool setToolTip(const QString& account, const QString& toolTip);

    qsizetype count() const { return m_rows.size(); }
    const UserEntry& entryAt(qsizetype row) const { return m_rows.at(row)->entry; }
    // Row of the account's entry, or -1.
    qsizetype rowOf(const QString& account) const;
    QString channelBox() const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

signals:
    void channelBoxChanged(const QString& text);

private:
    // An entry with its place in the list's order. Places only grow at the end and shrink at the
    // top, so the rows are sorted by place and an entry's row is found by binary search; no row
    // number is stored, so a removal renumbers nothing.
    struct Row {
        UserEntry entry;
        qint64 place;
        // The next entry down with the same key.
        Row* nextSameKey = nullptr;
    };

    QString key(const QString& account) const;
    // The lag column's look for the flags and ping, as showLag gives it; the roles that changed.
    static QList<int> showLagOn(UserEntry& entry, quint32 flags, qint32 ping);
    // Puts in a new entry for the account at the top or the end, its tool tip "fl <flags>, <ping>ms";
    // `first` is the index's place for the account's key (null while it has no entry). The model's users
    // change nothing while it tells of the insertion, so the place stays valid throughout.
    void insert(UserEntry entry, const QString& account, Row*& first, qint32 ping, Place place);
    static QString flagsToolTip(quint32 flags, qint32 ping);
    Row* find(const QString& account) const;
    qsizetype rowIndex(const Row* row) const;
    void entryChanged(const Row* row, const QList<int>& roles);
    void onTurnEnd();

    // The entries top to bottom, owned here. Plain pointers, so that putting one in at the top or taking
    // one out moves only pointers.
    QList<Row*> m_rows;
    // Case-folded name -> the first of its entries from the top, which chain to the others.
    QHash<QString, Row*> m_byKey;
    // The account whose key was made last, and its key.
    mutable QString m_lastAccount;
    mutable QString m_lastKey;
    qint64 m_nextTop = -1;
    qint64 m_nextEnd = 0;
    // The channel box: "<prefix><count>]" while it is shown, the prefix made for the channel.
    bool m_boxShown = false;
    QString m_boxChannel;
    QString m_boxPrefix;
    qsizetype m_boxCount = 0;
    // The text channelBoxChanged last told, and the end of the turn in which it told it.
    QString m_toldChannelBox;
    QTimer m_turnEnd;
};
