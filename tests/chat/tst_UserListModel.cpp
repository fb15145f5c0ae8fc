/*
 * Exercises UserListModel, a two-column table of names and lag, both through its own methods and
 * through the roles a view reads. Static helpers turn a statstring, flags and ping into a picture
 * number and bars; the caller hands these to the model, which colours them later or at once. Most
 * lookups ignore case and act on the first match from the top, while isListed compares exactly,
 * and many tests turn on that difference. The last test plays thousands of random steps against a
 * plain list to check that lookups and rows stay in step.
 */
#include "chat/UserListIcons.h"
#include "chat/UserListModel.h"

#include <QAbstractItemModelTester>
#include <QBrush>
#include <QFont>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QtTest>

#include <limits>

namespace {

using Place = UserListModel::Place;

// Colour numbers here hold blue in the high byte of the three, so this is blue where a QRgb of the
// same digits would be red.
constexpr quint32 Blue = 0xFF0000;

// Adds a user the way a join does: picture from the flags and product, bars from the ping.
void Join(UserListModel& model, const QString& name, Place place = Place::End, quint32 flags = 0,
          qint32 ping = 100, const QByteArray& statstring = "PX2D") {
    // With the defaults this gives picture 3, the bars "l" and the tool tip "fl 0, 100ms", which
    // later tests expect of entries they did not touch.
    model.addUser(name, UserListModel::productIcon(statstring, flags), UserListModel::lagBars(ping), flags,
                  ping, place);
}

// Reads the display role, so these are the names as shown; control characters would appear as
// marks, not as they came.
QStringList Names(const UserListModel& model) {
    QStringList names;
    for (int row = 0; row < model.rowCount(); ++row)
        names << model.index(row, UserListModel::UserColumn).data().toString();
    return names;
}

// This is the brush a view paints with. The colour number as it was set comes from NameColourRole
// or LagColourRole instead.
QColor ForegroundOf(const UserListModel& model, qsizetype row, int column) {
    return model.index(int(row), column).data(Qt::ForegroundRole).value<QBrush>().color();
}

} // namespace

class TestUserListModel : public QObject {
    Q_OBJECT
private slots:
    // The first four bytes of the statstring are the product code written backwards, and certain
    // flags replace the product's picture with their own. Picture 1 is also the answer for a code
    // that is unknown or too short.
    void productIcon_data() {
        QTest::addColumn<QByteArray>("statstring");
        QTest::addColumn<quint32>("flags");
        QTest::addColumn<int>("icon");

        QTest::newRow("Brood War") << QByteArray("PXES 0 0 0 0 0 0 0 0 PXES") << 0u << 11;
        QTest::newRow("Starcraft") << QByteArray("RATS 0 0 0 0 0 0 0 0 RATS") << 0u << 8;
        QTest::newRow("Japanese Starcraft") << QByteArray("RTSJ") << 0u << 7;
        QTest::newRow("Starcraft Shareware") << QByteArray("RHSS") << 0u << 12;
        QTest::newRow("Warcraft II") << QByteArray("NB2W 0 0 0 0 0 0 0 0 NB2W") << 0u << 13;
        // Only the first four bytes choose the picture, so text directly behind the code, even
        // bytes above ASCII, does not matter.
        QTest::newRow("Diablo II") << QByteArray("VD2DUSEast,Mira,\x84\x80") << 0u << 4;
        QTest::newRow("Lord of Destruction") << QByteArray("PX2D") << 0u << 3;
        QTest::newRow("Diablo") << QByteArray("LTRD 1 2 0 0 0 0 0 0") << 0u << 5;
        QTest::newRow("Diablo Shareware") << QByteArray("RHSD") << 0u << 5;
        QTest::newRow("chat client") << QByteArray("TAHC") << 0u << 2;
        QTest::newRow("Warcraft III") << QByteArray("3RAW 1R3W 0 Clan") << 0u << 14;
        QTest::newRow("unknown product") << QByteArray("PX3W") << 0u << 1;
        QTest::newRow("product code forwards") << QByteArray("WAR3") << 0u << 1;
        QTest::newRow("product code in lower case") << QByteArray("px2d") << 0u << 1;
        QTest::newRow("three characters") << QByteArray("PX2") << 0u << 1;
        QTest::newRow("empty statstring") << QByteArray() << 0u << 1;
        // The code is taken from the very first byte without trimming, so the four bytes read here
        // are " PX2".
        QTest::newRow("product code after a blank") << QByteArray(" PX2D") << 0u << 1;

        // The flags are tried in the order 0x01, 0x02, 0x08, 0x20, 0x40, 0x200000 and the first
        // one set decides. The rows with two flags pin each neighbouring pair: 0x22 holds 0x02 and
        // 0x20 and gives 6, not 10.
        QTest::newRow("0x01 over any product") << QByteArray("PX2D") << 0x01u << 1;
        QTest::newRow("0x02 operator") << QByteArray("PX2D") << 0x02u << 6;
        QTest::newRow("0x08") << QByteArray("RATS") << 0x08u << 1;
        QTest::newRow("0x20 squelched") << QByteArray("RATS") << 0x20u << 10;
        QTest::newRow("0x40 speaker") << QByteArray("RATS") << 0x40u << 9;
        QTest::newRow("0x200000") << QByteArray("RATS") << 0x200000u << 22;
        QTest::newRow("0x03: 0x01 before 0x02") << QByteArray("RATS") << 0x03u << 1;
        QTest::newRow("0x0A: 0x02 before 0x08") << QByteArray("RATS") << 0x0Au << 6;
        QTest::newRow("0x22: 0x02 before 0x20") << QByteArray("RATS") << 0x22u << 6;
        QTest::newRow("0x28: 0x08 before 0x20") << QByteArray("RATS") << 0x28u << 1;
        QTest::newRow("0x60: 0x20 before 0x40") << QByteArray("RATS") << 0x60u << 10;
        QTest::newRow("0x200040: 0x40 before 0x200000") << QByteArray("RATS") << 0x200040u << 9;
        // 0x12 is 0x10 and 0x02 together. 0x10 has no picture of its own here; it shows in the lag
        // column as "plug".
        QTest::newRow("0x12 operator without UDP") << QByteArray("PX2D") << 0x12u << 6;
        QTest::newRow("0x10 alone leaves the product") << QByteArray("PX2D") << 0x10u << 3;
        QTest::newRow("0x04 leaves the product") << QByteArray("RATS") << 0x04u << 8;
        QTest::newRow("unknown high bits") << QByteArray("TAHC") << 0x80000000u << 2;
    }
    void productIcon() {
        QFETCH(QByteArray, statstring);
        QFETCH(quint32, flags);
        QFETCH(int, icon);
        QCOMPARE(UserListModel::productIcon(statstring, flags), icon);
    }

    // Four bytes are reversed into the readable code, "RATS" to "STAR", and whatever follows is
    // dropped. Fewer than four bytes, or a blank, zero or non-ASCII byte among them, gives an
    // empty string. QString equality does not tell null from empty, so the rows do not settle
    // which it is.
    void productCode_data() {
        QTest::addColumn<QByteArray>("statstring");
        QTest::addColumn<QString>("code");

        QTest::newRow("Starcraft") << QByteArray("RATS 0 0 0 0 0 0 0 0 RATS") << "STAR";
        QTest::newRow("Lord of Destruction") << QByteArray("PX2DUSEast,Mira,\x84\x80") << "D2XP";
        QTest::newRow("Warcraft III") << QByteArray("3RAW 1R3W 0 Clan") << "WAR3";
        QTest::newRow("code alone") << QByteArray("TAHC") << "CHAT";
        // The case is passed through as it came; productIcon, given the same bytes, finds no
        // product and answers 1.
        QTest::newRow("lower case kept") << QByteArray("px2d") << "d2xp";
        QTest::newRow("three characters") << QByteArray("PX2") << QString();
        QTest::newRow("empty") << QByteArray() << QString();
        QTest::newRow("a blank in the code") << QByteArray("PX D") << QString();
        QTest::newRow("a byte above ASCII") << QByteArray("PX2\xC4") << QString();
        // The length must be given: built from the literal alone, the array would stop at the zero
        // byte and hold "PX", which only repeats the too-short case.
        QTest::newRow("a zero byte") << QByteArray("PX\0D", 4) << QString();
    }
    void productCode() {
        QFETCH(QByteArray, statstring);
        QFETCH(QString, code);
        QCOMPARE(UserListModel::productCode(statstring), code);
    }

    // Each upper limit belongs to the shorter bars: 200 is still "l" and 201 is "ll", and so on in
    // steps of 100 up to 600. Above that there are six.
    void lagBars_data() {
        QTest::addColumn<qint32>("ping");
        QTest::addColumn<QString>("bars");

        // Negative pings have their own answer of five bars. Read as unsigned, -1 would be a huge
        // number and land in the six-bar range.
        QTest::newRow("most negative") << std::numeric_limits<qint32>::min() << "lllll";
        QTest::newRow("-1") << -1 << "lllll";
        QTest::newRow("0") << 0 << "l";
        QTest::newRow("200") << 200 << "l";
        QTest::newRow("201") << 201 << "ll";
        QTest::newRow("300") << 300 << "ll";
        QTest::newRow("301") << 301 << "lll";
        QTest::newRow("400") << 400 << "lll";
        QTest::newRow("401") << 401 << "llll";
        QTest::newRow("500") << 500 << "llll";
        QTest::newRow("501") << 501 << "lllll";
        QTest::newRow("600") << 600 << "lllll";
        QTest::newRow("601") << 601 << "llllll";
        QTest::newRow("largest") << std::numeric_limits<qint32>::max() << "llllll";
    }
    void lagBars() {
        QFETCH(qint32, ping);
        QFETCH(QString, bars);
        QCOMPARE(UserListModel::lagBars(ping), bars);
    }

    // Colour follows the ping with the same inclusive limits: green from 0 to 300, yellow to 500,
    // red above that and for negatives. Flag 0x10 overrides the ping with a blue "plug" that is
    // not made bold.
    void showLag_data() {
        QTest::addColumn<quint32>("flags");
        QTest::addColumn<qint32>("ping");
        QTest::addColumn<QString>("text");
        QTest::addColumn<quint32>("colour");
        QTest::addColumn<bool>("bold");

        QTest::newRow("-1") << 0u << -1 << "lllll" << Colour::Red << true;
        QTest::newRow("0") << 0u << 0 << "l" << Colour::Green << true;
        QTest::newRow("250") << 0u << 250 << "ll" << Colour::Green << true;
        QTest::newRow("300") << 0u << 300 << "ll" << Colour::Green << true;
        QTest::newRow("301") << 0u << 301 << "lll" << Colour::Yellow << true;
        QTest::newRow("350") << 0u << 350 << "lll" << Colour::Yellow << true;
        QTest::newRow("500") << 0u << 500 << "llll" << Colour::Yellow << true;
        QTest::newRow("501") << 0u << 501 << "lllll" << Colour::Red << true;
        QTest::newRow("550") << 0u << 550 << "lllll" << Colour::Red << true;
        QTest::newRow("601") << 0u << 601 << "llllll" << Colour::Red << true;
        QTest::newRow("no UDP") << 0x10u << 100 << "plug" << Blue << false;
        // A ping of 650 would be six red bars; 0x10 wins over it, with or without the operator
        // flag.
        QTest::newRow("operator without UDP") << 0x12u << 650 << "plug" << Blue << false;
        QTest::newRow("other flags keep the ping rule") << 0x22u << 450 << "llll" << Colour::Yellow << true;
    }
    void showLag() {
        QFETCH(quint32, flags);
        QFETCH(qint32, ping);
        QFETCH(QString, text);
        QFETCH(quint32, colour);
        QFETCH(bool, bold);

        UserListModel model;
        Join(model, "Alice", Place::End, flags, ping);
        // Joining alone leaves the lag column white and plain, even though its bars already follow
        // the ping. Colour and bold come only with showLag, so the checks below see its work and
        // not the join's.
        QCOMPARE(model.entryAt(0).lagColour, Colour::White);
        QVERIFY(!model.entryAt(0).lagBold);

        model.showLag("Alice", flags, ping);
        const QModelIndex lag = model.index(0, UserListModel::LagColumn);
        QCOMPARE(lag.data().toString(), text);
        QCOMPARE(lag.data(UserListModel::LagColourRole).value<quint32>(), colour);
        // The role hands back the colour number unchanged, while the foreground below has been
        // through Colour::onBlack. For the plug the two differ.
        QCOMPARE(lag.data(UserListModel::LagBoldRole).toBool(), bold);
        // Drawn on black as the program draws every colour there: readable, the plug's blue lightened.
        QCOMPARE(ForegroundOf(model, 0, UserListModel::LagColumn), Colour::onBlack(colour));
        QVERIFY(Colour::contrastOnBlack(ForegroundOf(model, 0, UserListModel::LagColumn)) >= 4.5);
        // Without bold the font role is empty rather than a regular font, which leaves the choice
        // of font to the view.
        QCOMPARE(lag.data(Qt::FontRole).isValid(), bold);
        if (bold)
            QVERIFY(lag.data(Qt::FontRole).value<QFont>().bold());
        // The name column keeps its own look.
        QCOMPARE(ForegroundOf(model, 0, UserListModel::UserColumn), QColor(Qt::white));
        QVERIFY(!model.index(0, UserListModel::UserColumn).data(Qt::FontRole).isValid());
    }

    void showLagKeepsDigitsAndTouchesOnlyTheLagColumn() {
        UserListModel model;
        // The lag text is digits here instead of bars. showLag must colour what it finds and not
        // rebuild bars from the ping: 172 would otherwise turn into "l".
        model.addUser("Op", UserListIcons::Gavel, "172", 2, 172, Place::Top);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        // The name differs in case from the entry, and is still found.
        model.showLag("op", 2, 172);
        const UserEntry& entry = model.entryAt(0);
        QCOMPARE(entry.lagText, "172");
        QCOMPARE(entry.lagColour, Colour::Green);
        QVERIFY(entry.lagBold);
        QCOMPARE(entry.icon, int(UserListIcons::Gavel));
        QCOMPARE(entry.nameColour, Colour::White);
        QCOMPARE(entry.toolTip, "fl 2, 172ms");
        // Text, colour and bold are told in a single signal, not one for each.
        QCOMPARE(changed.count(), 1);

        // A later "plug" changes text and colour and leaves the bold as it was.
        model.showLag("Op", 0x10, 172);
        QCOMPARE(model.entryAt(0).lagText, "plug");
        QCOMPARE(model.entryAt(0).lagColour, Blue);
        QVERIFY(model.entryAt(0).lagBold);

        // No entry: nothing changes.
        changed.clear();
        // A name that is not listed is ignored without a signal; showLag must not add an entry.
        model.showLag("Nobody", 0, 900);
        QCOMPARE(changed.count(), 0);
    }

    // A user put in with its look at once ends as one put in and then coloured, and is told as one
    // insertion when the account was not listed yet.
    void addShownUser_data() {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("top");
        QTest::addColumn<quint32>("flags");
        QTest::addColumn<qint32>("ping");
        QTest::addColumn<quint32>("nameColour");
        // True when a dataChanged has to follow the insertion because the look lands on an older
        // entry.
        QTest::addColumn<bool>("changesAfter");

        QTest::newRow("new at the end")
            << QStringList{"Bob"} << "Alice" << false << 0u << 250 << Colour::White << false;
        QTest::newRow("new at the top, grey")
            << QStringList{"Bob"} << "Op" << true << 2u << 650 << Colour::Grey << false;
        QTest::newRow("without UDP") << QStringList() << "Alice" << false << 0x10u << 100 << Colour::Grey
                                     << false;
        // The new "Alice" goes to row 2, but colours go to the first match from the top, which is
        // "alice" in row 0. So the old entry is the one coloured and the new one stays white and
        // plain.
        QTest::newRow("listed before, at the end: the first entry is coloured")
            << QStringList{"alice", "Bob"} << "Alice" << false << 0u << 400 << Colour::Grey << true;
        // Here the new entry is itself the first match, so it can be inserted with its look
        // already set and the older "alice" stays as it was.
        QTest::newRow("listed before, at the top: the new one is the first")
            << QStringList{"Bob", "alice"} << "Alice" << true << 0x10u << 400 << Colour::Grey << false;
    }
    void addShownUser() {
        QFETCH(QStringList, before);
        QFETCH(QString, name);
        QFETCH(bool, top);
        QFETCH(quint32, flags);
        QFETCH(qint32, ping);
        QFETCH(quint32, nameColour);
        QFETCH(bool, changesAfter);

        // The stepwise model is the reference: it gets the same calls as separate steps, and the
        // other must end equal to it, field by field.
        UserListModel stepwise;
        UserListModel atOnce;
        for (const QString& listed : before) {
            Join(stepwise, listed);
            Join(atOnce, listed);
        }
        const Place place = top ? Place::Top : Place::End;
        stepwise.addUser(name, UserListIcons::Gavel, "ll", flags, ping, place, "D2XP");
        // A new entry starts white, so the call is left out for white.
        if (nameColour != Colour::White)
            QVERIFY(stepwise.setNameColour(name, nameColour));
        stepwise.showLag(name, flags, ping);

        // The spies start after the earlier users are in, so they count just what addShownUser
        // tells.
        QSignalSpy inserted(&atOnce, &QAbstractItemModel::rowsInserted);
        QSignalSpy changed(&atOnce, &QAbstractItemModel::dataChanged);
        atOnce.addShownUser(name, UserListIcons::Gavel, "ll", flags, ping, place, "D2XP", nameColour);
        QCOMPARE(inserted.count(), 1);
        QCOMPARE(changed.isEmpty(), !changesAfter);

        QCOMPARE(atOnce.count(), stepwise.count());
        // Older rows are compared as well, since a look put on the wrong one of two entries with
        // the same name would show only there.
        for (qsizetype row = 0; row < atOnce.count(); ++row) {
            const UserEntry& got = atOnce.entryAt(row);
            const UserEntry& expected = stepwise.entryAt(row);
            QCOMPARE(got.name, expected.name);
            QCOMPARE(got.icon, expected.icon);
            QCOMPARE(got.lagText, expected.lagText);
            QCOMPARE(got.lagColour, expected.lagColour);
            QCOMPARE(got.lagBold, expected.lagBold);
            QCOMPARE(got.nameColour, expected.nameColour);
            QCOMPARE(got.toolTip, expected.toolTip);
            QCOMPARE(got.product, expected.product);
            QCOMPARE(got.flags, expected.flags);
        }
    }

    // Top goes before whatever is there and End goes after it: a, ab, cab, cabd, ecabd. Removing
    // from the middle and from the end and then adding again checks that rows are still counted
    // rightly when both ends have moved.
    void entriesGoToTheTopOrTheEnd() {
        UserListModel model;
        Join(model, "a");
        Join(model, "b");
        Join(model, "c", Place::Top);
        Join(model, "d");
        Join(model, "e", Place::Top);
        QCOMPARE(Names(model), QStringList({"e", "c", "a", "b", "d"}));
        QVERIFY(model.removeUser("a"));
        Join(model, "a", Place::Top);
        QVERIFY(model.removeUser("d"));
        Join(model, "f");
        QCOMPARE(Names(model), QStringList({"a", "e", "c", "b", "f"}));
        // The list is now a, e, c, b, f; "C" finds "c" in row 2, as case is ignored, and the
        // removed "d" gives -1.
        QCOMPARE(model.rowOf("C"), 2);
        QCOMPARE(model.rowOf("f"), 4);
        QCOMPARE(model.rowOf("d"), -1);
        QCOMPARE(model.count(), 5);
    }

    // The picture and the lag text are stored as handed in, not worked out again from flags and
    // ping. Only the tool tip is built from those two, with the flags in decimal: 0x12 becomes 18.
    void entryHoldsWhatItWasGiven_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("icon");
        QTest::addColumn<QString>("lagText");
        QTest::addColumn<quint32>("flags");
        QTest::addColumn<qint32>("ping");
        QTest::addColumn<QString>("toolTip");

        QTest::newRow("plain") << "Alice" << 3 << "ll" << 0u << 250 << "fl 0, 250ms";
        QTest::newRow("operator without UDP") << "Bob" << 6 << "l" << 0x12u << 16 << "fl 18, 16ms";
        QTest::newRow("negative ping") << "Carol" << 1 << "lllll" << 0x01u << -1 << "fl 1, -1ms";
        QTest::newRow("GF player") << "Dave" << 22 << "llllll" << 0x200000u << 2000 << "fl 2097152, 2000ms";
        // With the top bit set a signed number would print as -1, so the flags must stay unsigned
        // up to the tool tip.
        QTest::newRow("all flags, unsigned") << "Eve" << 1 << "l" << 0xFFFFFFFFu << 0 << "fl 4294967295, 0ms";
        // An empty name is an entry like any other and isListed finds it.
        QTest::newRow("empty name") << "" << 1 << "l" << 0u << 0 << "fl 0, 0ms";
    }
    void entryHoldsWhatItWasGiven() {
        QFETCH(QString, name);
        QFETCH(int, icon);
        QFETCH(QString, lagText);
        QFETCH(quint32, flags);
        QFETCH(qint32, ping);
        QFETCH(QString, toolTip);

        UserListModel model;
        model.addUser(name, icon, lagText, flags, ping, Place::End);
        const QModelIndex user = model.index(0, UserListModel::UserColumn);
        const QModelIndex lag = model.index(0, UserListModel::LagColumn);
        QCOMPARE(user.data().toString(), name);
        QCOMPARE(user.data(UserListModel::IconRole).toInt(), icon);
        QCOMPARE(user.data(Qt::DecorationRole).value<QImage>(), UserListIcons::image(icon));
        // Only the name column carries a picture; the tool tip is the same on both columns.
        QVERIFY(!lag.data(Qt::DecorationRole).isValid());
        QCOMPARE(lag.data().toString(), lagText);
        QCOMPARE(user.data(Qt::ToolTipRole).toString(), toolTip);
        QCOMPARE(lag.data(Qt::ToolTipRole).toString(), toolTip);
        QCOMPARE(user.data(UserListModel::NameColourRole).value<quint32>(), Colour::White);
        QVERIFY(model.isListed(name));
    }

    // A name shows on its line, control and direction characters as marks; the entry keeps it as it came.
    void nameShowsPlain() {
        UserListModel model;
        // The length is given because the text has a zero in it, where a search for the end would
        // stop. It is ten units: b, o, zero, b, bell, escape, U+202E, CR, LF and x.
        const QString name = QString::fromUtf16(u"bo\u0000b\a\x1b\u202E\r\nx", 10);
        model.addUser(name, 1, QStringLiteral("l"), 0, 0, Place::End);
        const QModelIndex user = model.index(0, UserListModel::UserColumn);
        // Ten characters become nine: CR and LF together give one U+21B5, while the zero, bell,
        // escape and direction override give one U+FFFD each.
        QCOMPARE(user.data().toString(), QStringLiteral("bo\uFFFDb\uFFFD\uFFFD\uFFFD\u21B5x"));
        QCOMPARE(user.data(UserListModel::NameRole).toString(), name);
        // The lookup works on the name as it came, not on the text with marks.
        QVERIFY(model.isListed(name));
    }

    void nameColourAndToolTip() {
        UserListModel model;
        Join(model, "Alice");
        Join(model, "Bob");
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);

        // The setters return whether an entry was found, and they find it without regard to case.
        QVERIFY(model.setNameColour("bob", Colour::Grey));
        QCOMPARE(ForegroundOf(model, 1, UserListModel::UserColumn), QColor(0x80, 0x80, 0x80));
        QCOMPARE(model.index(1, 0).data(UserListModel::NameColourRole).value<quint32>(), Colour::Grey);
        QCOMPARE(ForegroundOf(model, 0, UserListModel::UserColumn), QColor(Qt::white));
        QCOMPARE(changed.count(), 1);
        // The first argument of dataChanged is the top left index, so this shows that the signal
        // names Bob's row and not the whole list.
        QCOMPARE(changed.at(0).at(0).toModelIndex().row(), 1);

        const QString stats = "Diablo II: Lord of Destruction. [Ping: 16]";
        QVERIFY(model.setToolTip("ALICE", stats));
        QCOMPARE(model.index(0, UserListModel::UserColumn).data(Qt::ToolTipRole).toString(), stats);
        // Bob still has the tool tip built when he joined, so only the named entry was replaced.
        QCOMPARE(model.index(1, UserListModel::UserColumn).data(Qt::ToolTipRole).toString(), "fl 0, 100ms");

        QVERIFY(!model.setNameColour("Carol", Colour::Grey));
        QVERIFY(!model.setToolTip("Carol", stats));
    }

    // An update keeps the entry in its row and its name; the lag column starts plain again.
    void updateChangesTheEntryInPlace() {
        UserListModel model;
        Join(model, "Alice", Place::Top, 0x02, 50);
        Join(model, "Bob");
        // Lag and name are both coloured first, so that the update shows what it resets and what
        // it keeps: the lag look goes back to white and plain, the grey name stays.
        model.showLag("Alice", 0x02, 50);
        QVERIFY(model.setNameColour("Alice", Colour::Grey));
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        // Watches removed rows: an update done by taking the entry out and putting it back would
        // be counted here.
        QSignalSpy moved(&model, &QAbstractItemModel::rowsRemoved);

        // The spelling given here only finds the entry; the name stays "Alice" and does not become
        // "ALICE".
        QVERIFY(model.updateUser("ALICE", UserListIcons::DiabloExpansion, "ll", 0, 250));
        QCOMPARE(Names(model), (QStringList{"Alice", "Bob"}));
        const UserEntry& entry = model.entryAt(0);
        QCOMPARE(entry.icon, int(UserListIcons::DiabloExpansion));
        QCOMPARE(entry.lagText, QStringLiteral("ll"));
        QCOMPARE(entry.lagColour, Colour::White);
        QVERIFY(!entry.lagBold);
        QCOMPARE(entry.nameColour, Colour::Grey);
        QCOMPARE(entry.toolTip, QStringLiteral("fl 0, 250ms"));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.at(0).at(0).toModelIndex().row(), 0);
        QCOMPARE(moved.count(), 0);

        // Unlike addUser, an update of a name that is not listed adds nothing; it returns false
        // and sends no signal.
        QVERIFY(!model.updateUser("Carol", UserListIcons::Gavel, "l", 2, 1));
        QCOMPARE(changed.count(), 1);
    }

    void namesDifferingInCase() {
        UserListModel model;
        // Zed comes first so that the first match for "alice" is row 1, which a lookup that always
        // gave the top row would miss.
        Join(model, "Zed");
        Join(model, "Alice");
        Join(model, "alice");

        // Exact comparison tells them apart.
        QVERIFY(model.isListed("Alice"));
        QVERIFY(model.isListed("alice"));
        QVERIFY(!model.isListed("ALICE"));
        QVERIFY(!model.isListed("Alic"));

        // Everything else acts on the first of them from the top.
        QCOMPARE(model.rowOf("ALICE"), 1);
        QVERIFY(model.setToolTip("alice", "tip"));
        QVERIFY(model.setNameColour("alice", Colour::Grey));
        model.showLag("alice", 0, 900);
        QCOMPARE(model.entryAt(1).toolTip, "tip");
        QCOMPARE(model.entryAt(1).nameColour, Colour::Grey);
        QCOMPARE(model.entryAt(1).lagColour, Colour::Red);
        QCOMPARE(model.entryAt(2).toolTip, "fl 0, 100ms");
        QCOMPARE(model.entryAt(2).nameColour, Colour::White);
        QVERIFY(!model.entryAt(2).lagBold);

        // The first match is taken even though row 2 has the exact spelling, so "Alice" goes and
        // "alice" stays.
        QVERIFY(model.removeUser("alice"));
        QCOMPARE(Names(model), QStringList({"Zed", "alice"}));
        QVERIFY(!model.isListed("Alice"));
        QVERIFY(model.isListed("alice"));

        // One put at the top is now the first from the top.
        Join(model, "ALICE", Place::Top);
        QCOMPARE(model.rowOf("alice"), 0);
        QVERIFY(model.removeUser("Alice"));
        QCOMPARE(Names(model), QStringList({"Zed", "alice"}));
        // "ALICE" was never the spelling of the entry left, but it is the only match and goes;
        // after it nothing matches.
        QVERIFY(model.removeUser("ALICE"));
        QVERIFY(!model.removeUser("alice"));
        QCOMPARE(Names(model), QStringList({"Zed"}));
    }

    void sameNameTwice() {
        // A join of a user already listed adds a second entry; a leave removes the first.
        UserListModel model;
        // The pings 10 and 20 tell the two entries apart through their tool tips once one of them
        // is gone.
        Join(model, "Alice", Place::End, 0, 10);
        Join(model, "Bob");
        Join(model, "Alice", Place::End, 0, 20);
        QCOMPARE(model.count(), 3);
        QVERIFY(model.removeUser("Alice"));
        QCOMPARE(Names(model), QStringList({"Bob", "Alice"}));
        QCOMPARE(model.entryAt(1).toolTip, "fl 0, 20ms");
    }

    void removingWhatIsNotThere() {
        UserListModel model;
        QVERIFY(!model.removeUser("Alice"));
        Join(model, "Alice");
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        // The name is compared as a whole: the star is no wildcard, and an empty name matches no
        // entry here.
        QVERIFY(!model.removeUser("Alice*"));
        QVERIFY(!model.removeUser(""));
        QCOMPARE(removed.count(), 0);
        QVERIFY(model.removeUser("Alice"));
        // A second removal must fail, so the lookup has to forget a name together with its last
        // entry.
        QVERIFY(!model.removeUser("Alice"));
        QCOMPARE(removed.count(), 1);
        QCOMPARE(model.count(), 0);
    }

    void clearEmptiesEverything() {
        UserListModel model;
        Join(model, "Alice");
        Join(model, "Op", Place::Top, 2);
        model.updateChannelBox("Diablo II", 2);
        model.clear();
        QCOMPARE(model.rowCount(), 0);
        QVERIFY(!model.isListed("Alice"));
        QCOMPARE(model.rowOf("Op"), -1);
        QVERIFY(!model.removeUser("Alice"));
        QCOMPARE(model.channelBox(), "Diablo II [2]"); // the box is written only by updateChannelBox
        // Adding at both ends again shows that nothing of the old positions is left after the
        // clear.
        Join(model, "Bob");
        Join(model, "Alice", Place::Top);
        QCOMPARE(Names(model), QStringList({"Alice", "Bob"}));
    }

    // The count is handed in and not taken from the rows; the model in this test has none. Text
    // direction follows the first strongly directed character, which is why only some names need a
    // mark in front.
    void channelBox_data() {
        QTest::addColumn<QString>("channel");
        QTest::addColumn<qsizetype>("count");
        QTest::addColumn<QString>("text");

        QTest::newRow("entered") << "Diablo II USA-1" << qsizetype(0) << "Diablo II USA-1 [0]";
        QTest::newRow("some users") << "Clan Kestrel" << qsizetype(17) << "Clan Kestrel [17]";
        QTest::newRow("big channel") << "Op Kestrel" << qsizetype(20000) << "Op Kestrel [20000]";
        // With no channel name the blank before the bracket stays.
        QTest::newRow("no channel yet") << "" << qsizetype(1) << " [1]";
        // A right-to-left name keeps the count after it: a left-to-right mark goes first.
        QTest::newRow("arabic name") << QStringLiteral("\u0633\u0644\u0627\u0645") << qsizetype(2)
                                     << QStringLiteral("\u200e\u0633\u0644\u0627\u0645 [2]");
        // U+200F is itself a right-to-left character, so the name counts as right-to-left although
        // its letters are Latin.
        QTest::newRow("right-to-left mark first")
            << QStringLiteral("\u200fKestrel") << qsizetype(3) << QStringLiteral("\u200e\u200fKestrel [3]");
        QTest::newRow("latin before arabic") << QStringLiteral("Op \u0633\u0644\u0627\u0645") << qsizetype(1)
                                             << QStringLiteral("Op \u0633\u0644\u0627\u0645 [1]");
    }
    void channelBox() {
        QFETCH(QString, channel);
        QFETCH(qsizetype, count);
        QFETCH(QString, text);

        UserListModel model;
        QSignalSpy changed(&model, &UserListModel::channelBoxChanged);
        model.updateChannelBox(channel, count);
        QCOMPARE(model.channelBox(), text);
        QVERIFY(!text.isRightToLeft());
        // Read by name through the meta-object, so the property must exist under this name besides
        // the getter.
        QCOMPARE(model.property("channelBox").toString(), text);
        // The first change is told at once, before any event loop runs.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.at(0).at(0).toString(), text);
        // The same channel and count change nothing, so no second signal follows.
        model.updateChannelBox(channel, count);
        QCOMPARE(changed.count(), 1);
    }

    // Each change of the channel or the count shows, the mark coming and going with the name.
    void channelBoxFollowsEachChange() {
        UserListModel model;
        const QString arabic = QStringLiteral("\u0633\u0644\u0627\u0645");
        const QList<std::tuple<QString, qsizetype, QString>> steps = {
            {"Op Kestrel", 1, "Op Kestrel [1]"},          {"Op Kestrel", 2, "Op Kestrel [2]"},
            {arabic, 2, QChar(0x200E) + arabic + " [2]"}, {arabic, 3, QChar(0x200E) + arabic + " [3]"},
            {"Op Kestrel", 3, "Op Kestrel [3]"},          {"", 0, " [0]"},
            {"Clan Kestrel", 0, "Clan Kestrel [0]"},
        };
        QSignalSpy changed(&model, &UserListModel::channelBoxChanged);
        // The loop never returns to the event loop, so the changes all fall in one turn.
        // channelBox() must be right after each of them, although the signal is held back.
        for (const auto& [channel, count, text] : steps) {
            model.updateChannelBox(channel, count);
            QCOMPARE(model.channelBox(), text);
        }
        // Told at the first change and, the turn over, once more with the last text.
        QCOMPARE(changed.count(), 1);
        // Waiting here runs the event loop, which lets the held signal out. The 10000 is only an
        // upper limit in milliseconds; the wait ends as soon as the count is 2.
        QTRY_COMPARE_WITH_TIMEOUT(changed.count(), 2, 10000);
        QCOMPARE(changed.last().at(0).toString(), QStringLiteral("Clan Kestrel [0]"));
        // Emptied, the same channel and count show again.
        model.clearChannelBox();
        QCOMPARE(model.channelBox(), QString());
        // No events ran since the clear, so the signal with the empty text must have been sent at
        // once.
        QCOMPARE(changed.last().at(0).toString(), QString());
        // These are the values last shown before the clear. If they were still remembered, the
        // update would be taken for no change and the box would stay empty.
        model.updateChannelBox("Clan Kestrel", 0);
        QCOMPARE(model.channelBox(), QStringLiteral("Clan Kestrel [0]"));
    }

    void columns() {
        UserListModel model;
        QCOMPARE(model.columnCount(), 2);
        QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), "User");
        QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), "Lag");
        Join(model, "Alice");
        // An entry has no rows beneath it: the model is a flat table, and a count asked for under
        // a valid index must be 0.
        QCOMPARE(model.rowCount(model.index(0, 0)), 0);
        // Asked through the base class, where hasChildren is public and where a view calls it.
        QVERIFY(!static_cast<QAbstractItemModel&>(model).hasChildren(model.index(0, 0)));
        QVERIFY(!(model.flags(model.index(0, 0)) & Qt::ItemIsEditable));
    }

    // The model keeps Qt's rules for item models (signals, indexes, parents) through every operation.
    void keepsItemModelRules() {
        UserListModel model;
        // The tester is attached while the model is empty, so it follows each signal from the
        // first insertion on and turns a broken rule into a test failure.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        Join(model, "a");
        Join(model, "b", Place::Top);
        Join(model, "c");
        model.showLag("a", 0, 400);
        model.showLag("b", 0x10, 400);
        model.addShownUser("e", 1, "l", 0, 20, Place::End, QString(), Colour::Grey);
        // This puts a second "a" above the first, so the removal below takes row 0 and leaves the
        // older one in the list.
        model.addShownUser("a", 1, "l", 0x10, 20, Place::Top, QString(), Colour::Grey);
        QVERIFY(model.setNameColour("c", Colour::Grey));
        QVERIFY(model.setToolTip("b", "tip"));
        QVERIFY(model.removeUser("a"));
        QVERIFY(model.removeUser("b"));
        model.clear();
        // An insertion after the reset checks that the model starts again from an empty state.
        Join(model, "d");
    }

    // Long runs of adds at both ends and removes anywhere, names colliding in case, against a plain
    // list that finds entries by looking at each one from the top.
    void indexAgreesWithAScanOfTheList() {
        struct Plain {
            QString name;
            QString folded;
            // The step at which the entry was added. It goes in as the ping too, so it can be read
            // back from the tool tip and tells entries of the same name apart.
            int serial;
        };
        QList<Plain> plain;
        UserListModel model;
        // The fixed seed gives the same run of steps each time, so a failure can be repeated.
        QRandomGenerator random(5);
        const QStringList stems = {"alice", "Alice", "ALICE", "bob", "Bob"};
        const auto pickName = [&] {
            // One pick in four is a name that collides in case with others; the rest come from
            // 1500 names, few enough for repeats over 6000 steps.
            return random.bounded(4) == 0 ? stems[random.bounded(int(stems.size()))]
                                          : QStringLiteral("user%1").arg(random.bounded(1500));
        };
        const auto plainFind = [&](const QString& name) {
            const QString folded = name.toCaseFolded();
            for (qsizetype i = 0; i < plain.size(); ++i) {
                if (plain[i].folded == folded)
                    return i;
            }
            // The cast gives both returns the same type, as the lambda's deduced type needs, and
            // -1 is also what rowOf answers for no match.
            return qsizetype(-1);
        };

        for (int step = 0; step < 6000; ++step) {
            const QString name = pickName();
            // The first 2500 steps only add, so removals start on a long list; after that adds and
            // removals are about even.
            if (step < 2500 || random.bounded(2) == 0) {
                const bool top = random.bounded(5) == 0;
                model.addUser(name, 1, "l", 0, step, top ? Place::Top : Place::End);
                if (top)
                    plain.prepend({name, name.toCaseFolded(), step});
                else
                    plain.append({name, name.toCaseFolded(), step});
            } else {
                // The plain list is searched before the model removes, and both must agree on
                // whether there was a match and, by the later checks, on which entry it was.
                const qsizetype found = plainFind(name);
                QCOMPARE(model.removeUser(name), found >= 0);
                if (found >= 0)
                    plain.removeAt(found);
            }
            // A fresh name is looked up after each step, so a wrong row shows near the step that
            // caused it. rowOf is checked against the folded names, isListed against the exact
            // ones.
            const QString probe = pickName();
            QCOMPARE(model.rowOf(probe), plainFind(probe));
            const bool listed =
                std::any_of(plain.cbegin(), plain.cend(), [&](const Plain& p) { return p.name == probe; });
            QCOMPARE(model.isListed(probe), listed);
        }
        // Makes sure the run really ended with a long list; otherwise the checks would prove
        // little.
        QVERIFY(plain.size() > 1000);
        QCOMPARE(model.count(), plain.size());
        for (qsizetype row = 0; row < plain.size(); ++row) {
            QCOMPARE(model.entryAt(row).name, plain[row].name);
            // Names alone could match with two entries of one name swapped; the serial in the tool
            // tip, as in "fl 0, 42ms" for step 42, rules that out.
            QCOMPARE(model.entryAt(row).toolTip, QStringLiteral("fl 0, %1ms").arg(plain[row].serial));
        }
    }
};

// Needs no GUI application, but the application object it creates is still needed for the event
// loop in which the held channelBoxChanged arrives.
QTEST_GUILESS_MAIN(TestUserListModel)
#include "tst_UserListModel.moc"
