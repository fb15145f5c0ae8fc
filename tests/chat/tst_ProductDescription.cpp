/*
 * Checks how a statstring, the bytes a chat server sends about a user's game, becomes an English
 * description. productDescription() chooses the wording by the first four bytes and leaves the two
 * Diablo II codes with the same result as diabloIIDescription(); the texts themselves are built
 * from formats with %s places, whose filling is tested first. Most tests are tables of a
 * statstring and its exact text, with Character() building the Diablo II ones. The rest use
 * recorded server streams, a statstring cut at each length and random bytes, so that damaged input
 * is covered as well as whole input.
 */
#include "chat/ProductDescription.h"
#include "support/RecordedStreams.h"

#include <QFile>
#include <QRandomGenerator>
#include <QtTest>

namespace {

// A Diablo II statstring: code, realm, name and 33 bytes of character data laid out as a real client
// sends them (unused bytes 0xFF), with the class code, level, flag byte and byte 27 given.
QByteArray Character(const char* code, const char* realm, const char* name, uchar classCode, uchar level,
                     uchar flags, uchar byte27) {
    // The indexes below count from the start of the character data, not from the start of the
    // statstring. A byte left at 0xFF shows up in the text if it is read by mistake, for example
    // as level 255.
    QByteArray data(33, char(0xFF));
    data[13] = char(classCode);
    data[25] = char(level);
    data[26] = char(flags);
    data[27] = char(byte27);
    // The realm follows the four-byte code with no separator, and a comma ends the realm and the
    // name. Each of the strings is taken up to its first zero byte, so a row cannot put a zero
    // into a name.
    return QByteArray(code) + realm + ',' + name + ',' + data;
}

// "PX2DUSEast,Mira," : the part before the character data in the rows that cut the data short.
constexpr qsizetype MiraPrefix = 16;

// Byte 27 as a client sends it for a title rank of 0 to 3.
uchar Rank(int rank) {
    // The rank takes bits 3 and 4, so rank 2 gives 0x80 | 0x10 = 0x90. A rank above 3 would run
    // into the bits over them.
    return uchar(0x80 | (rank << 3));
}

// Bits of the flag byte, index 26 of the character data. Dead changes the text only together with
// Hardcore, and Expansion only with the code PX2D.
constexpr uchar Hardcore = 0x04;
constexpr uchar Dead = 0x08;
constexpr uchar Expansion = 0x20;

// The statstrings of the chat events (0x0F) with id 0x01, 0x02 or 0x09 in a recorded server stream,
// each with the user name it came with.
QList<QPair<QByteArray, QByteArray>> UserStatstrings(const QByteArray& stream) {
    // Pairs are kept in the order of the stream and with repeats; fromServerStreams() picks out
    // one user and drops the repeats.
    QList<QPair<QByteArray, QByteArray>> found;
    for (const QByteArray& message : RecordedStreams::chatMessages(stream)) {
        // Byte 1 is the message's id. The texts begin at offset 28, so a message needs at least 29
        // bytes to hold any of them.
        if (message[1] != 0x0F || message.size() < 29)
            continue;
        const uchar eventId = uchar(message[4]);
        if (eventId != 0x01 && eventId != 0x02 && eventId != 0x09)
            continue;
        const QByteArray strings = message.mid(28);
        // Two zero-terminated texts follow each other, the user name and then the statstring.
        // Without the zero after the name there is no telling where the second begins, so the
        // message is passed over.
        const qsizetype nameEnd = strings.indexOf('\0');
        if (nameEnd < 0)
            continue;
        const QByteArray text = strings.mid(nameEnd + 1);
        found.append({strings.left(nameEnd), text.left(text.indexOf('\0'))});
    }
    return found;
}

} // namespace

class TestProductDescription : public QObject {
    Q_OBJECT
private slots:
    void appendFormatFills_data() {
        QTest::addColumn<QString>("output");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QString>("expected");

        QTest::newRow("fills in order")
            << ""
            << "%s on realm %s)." << QStringList{"amazon", "USWest"} << "amazon on realm USWest).";
        // What the output already holds stays in front, and only the new part is filled.
        QTest::newRow("appends to the output") << "Diablo II ("
                                               << "%s, a " << QStringList{"Mira"} << "Diablo II (Mira, a ";
        QTest::newRow("capital S") << ""
                                   << "%S and %s" << QStringList{"one", "two"} << "one and two";
        // Places for which no value is left stay in the text as they are, so too few values never
        // shorten it.
        QTest::newRow("no value left") << ""
                                       << "%s and %s" << QStringList{"one"} << "one and %s";
        QTest::newRow("no values") << "x"
                                   << "level %s " << QStringList{} << "xlevel %s ";
        // A value goes into the first place still open, and a place inside an inserted value
        // counts as open. "a%sb" makes "<a%sb> %s", then "c" fills the inner place to give "<acb>
        // %s", and "d" goes to the end.
        QTest::newRow("value holding %s") << ""
                                          << "<%s> %s" << QStringList{"a%sb", "c", "d"} << "<acb> d";
        // Values beyond the last place are dropped without a trace.
        QTest::newRow("values left over") << ""
                                          << "%s" << QStringList{"one", "two"} << "one";
        QTest::newRow("no %s") << ""
                               << "plain" << QStringList{"one"} << "plain";
        // An empty value still uses up its place, unlike a missing one, which leaves %s standing.
        QTest::newRow("empty values") << ""
                                      << "[%s|%s]" << QStringList{"", ""} << "[|]";
    }
    void appendFormatFills() {
        QFETCH(QString, output);
        QFETCH(QString, format);
        QFETCH(QStringList, values);
        QFETCH(QString, expected);
        // The list is built from the strings one by one because the column holds plain strings
        // while the function takes FormatValue. The output is changed in place, so it starts as
        // the row's own text.
        QList<FormatValue> formatValues;
        for (const QString& value : values)
            formatValues.append(value);
        appendFormatValues(output, format, formatValues);
        QCOMPARE(output, expected);
    }

    void appendFormatTakesTextsAndNumbers() {
        QString output = QStringLiteral(">");
        // Nine places meet eight values, so the last %s stays. The quint8 has to print as the
        // number 255 and not as a character, 4294967296 is 2 to the power of 32 and would be lost
        // in 32 bits, and 0u has to print as 0 and not as an empty text.
        appendFormat(output, QStringLiteral("%s %s %s %s %s %s %s %s %s"), QStringLiteral("a"), 85, -3,
                     QStringLiteral("b"), quint8(255), qint64(4294967296), 0u, QStringLiteral("c"));
        QCOMPARE(output, QStringLiteral(">a 85 -3 b 255 4294967296 0 c %s"));
    }

    void description_data() {
        QTest::addColumn<QByteArray>("statstring");
        QTest::addColumn<QString>("expected");

        // Starcraft family and Warcraft II: nine fields give the record, any other count the bot text.
        QTest::newRow("Starcraft") << QByteArray("RATS 0 0 12 0 0 0 0 0 RATS") << "Starcraft (12 wins).";
        // The third field is the number of wins and the fourth tells a spawned copy. The two
        // blanks after "(spawn)" belong to the wording and have to be kept.
        QTest::newRow("Starcraft spawned")
            << QByteArray("RATS 0 0 7 1 0 0 0 0 RATS") << "Starcraft (spawn)  (7 wins).";
        // The spawn field is 1 here with a leading zero and still counts, while 2 in the next row
        // does not.
        QTest::newRow("Starcraft spawn 01")
            << QByteArray("RATS 0 0 7 01 0 0 0 0 RATS") << "Starcraft (spawn)  (7 wins).";
        QTest::newRow("Starcraft spawn 2")
            << QByteArray("RATS 0 0 7 2 0 0 0 0 RATS") << "Starcraft (7 wins).";
        // The byte after the code is skipped whatever it is; the fields after it are split at
        // blanks.
        QTest::newRow("Starcraft any separator")
            << QByteArray("RATS_0 0 3 0 0 0 0 0 RATS") << "Starcraft (3 wins).";
        // Two blanks in a row hold an empty field between them. It counts, so there are still nine
        // fields, and the wins are shown as nothing.
        QTest::newRow("Starcraft empty field")
            << QByteArray("RATS 0 0  0 0 0 0 0 RATS") << "Starcraft ( wins).";
        QTest::newRow("Starcraft bot, nothing after") << QByteArray("RATS") << "a Starcraft bot.";
        QTest::newRow("Starcraft bot, separator only") << QByteArray("RATS ") << "a Starcraft bot.";
        QTest::newRow("Starcraft bot, three fields") << QByteArray("RATS 0 0 1") << "a Starcraft bot.";
        // The bot text looks at the fourth field as well, so four fields with a 1 at the end are
        // enough for "(spawn)".
        QTest::newRow("Starcraft bot, spawned") << QByteArray("RATS 0 0 0 1") << "a Starcraft  (spawn) bot.";
        QTest::newRow("Starcraft bot, ten fields")
            << QByteArray("RATS 0 0 7 1 0 0 0 0 RATS 0") << "a Starcraft  (spawn) bot.";
        // The blank at the end opens a tenth, empty field, which is enough to turn the record into
        // the bot text.
        QTest::newRow("Starcraft bot, trailing blank")
            << QByteArray("RATS 0 0 7 0 0 0 0 0 RATS ") << "a Starcraft bot.";
        QTest::newRow("Brood War") << QByteArray("PXES 0 0 3 0 0 0 0 0 PXES")
                                   << "Starcraft: Brood War (3 wins).";
        QTest::newRow("Brood War spawned")
            << QByteArray("PXES 0 0 2 1 0 0 0 0 PXES") << "Starcraft: Brood War (spawn)  (2 wins).";
        QTest::newRow("Brood War bot") << QByteArray("PXES") << "a Starcraft Brood War bot.";
        // The wording differs between the record and the bot text, here "Japan Starcraft" against
        // "a Starcraft Japanese", so one cannot be made from the other by adding a word.
        QTest::newRow("Japanese Starcraft")
            << QByteArray("RTSJ 0 0 3 0 0 0 0 0 RTSJ") << "Japan Starcraft (3 wins).";
        QTest::newRow("Japanese Starcraft bot")
            << QByteArray("RTSJ 0 0 3 1") << "a Starcraft Japanese  (spawn) bot.";
        QTest::newRow("Warcraft II") << QByteArray("NB2W 0 0 40 0 0 0 0 0 NB2W")
                                     << "Warcraft II: Battle.net Edition (40 wins).";
        QTest::newRow("Warcraft II bot") << QByteArray("NB2W 1") << "a Warcraft II bot.";
        // This product has one fixed text. Neither nine full fields nor a 1 in the spawn field
        // changes it.
        QTest::newRow("Starcraft Shareware")
            << QByteArray("RHSS 0 0 3 1 0 0 0 0 RHSS") << "Starcraft Shareware.";
        QTest::newRow("Starcraft Shareware, code only") << QByteArray("RHSS") << "Starcraft Shareware.";

        // Diablo: level, class, dots, strength, magic, dexterity, vitality, gold.
        QTest::newRow("Diablo warrior") << QByteArray("LTRD 12 3 0 40 25 60 35 5000 0")
                                        << "Diablo (Level 12 warrior with 3 dots, 40 strength, 25 magic, 60 "
                                           "dexterity, 35 vitality, and 5000 gold)";
        QTest::newRow("Diablo rogue") << QByteArray("LTRD 30 1 1 50 45 90 60 12000 1")
                                      << "Diablo (Level 30 rogue with 1 dots, 50 strength, 45 magic, 90 "
                                         "dexterity, 60 vitality, and 12000 gold)";
        // Of the fields 2, 0 and 2 the second gives "0 dots" and the last the sorceror, which
        // tells the two places apart; in the rogue's row both are 1.
        QTest::newRow("Diablo sorceror") << QByteArray("LTRD 2 0 2 15 35 15 20 100 0")
                                         << "Diablo (Level 2 sorceror with 0 dots, 15 strength, 35 magic, 15 "
                                            "dexterity, 20 vitality, and 100 gold)";
        // A class beyond 2 leaves its word empty, so two blanks stand between the level and
        // "with".
        QTest::newRow("Diablo class 3") << QByteArray("LTRD 2 0 3 15 35 15 20 100 0")
                                        << "Diablo (Level 2  with 0 dots, 15 strength, 35 magic, 15 "
                                           "dexterity, 20 vitality, and 100 gold)";
        // The class is compared as text: "00" is not "0" and gives no class, although "01" counts
        // as 1 in the spawn field of Starcraft.
        QTest::newRow("Diablo class 00") << QByteArray("LTRD 2 0 00 15 35 15 20 100 0")
                                         << "Diablo (Level 2  with 0 dots, 15 strength, 35 magic, 15 "
                                            "dexterity, 20 vitality, and 100 gold)";
        // With any other number of fields the whole statstring is quoted, code included, and no
        // full stop follows the bracket.
        QTest::newRow("Diablo bot") << QByteArray("LTRD 1 2") << "a Diablo Bot. [Statstring=LTRD 1 2]";
        QTest::newRow("Diablo bot, code only") << QByteArray("LTRD") << "a Diablo Bot. [Statstring=LTRD]";
        QTest::newRow("Diablo shareware") << QByteArray("RHSD 5 2 0 30 10 20 25 800 0")
                                          << "Diablo shareware: Level 5 warrior with 2 dots, 30 strength, 10 "
                                             "magic, 20 dexterity, 25 vitality, and "
                                             "800 gold.";
        QTest::newRow("Diablo shareware bot")
            << QByteArray("RHSD 5 2 0") << "a Diablo Shareware Bot. [Statstring=RHSD 5 2 0]";

        QTest::newRow("chat client") << QByteArray("TAHC") << "a Chat bot.";
        QTest::newRow("chat client, anything after") << QByteArray("TAHC 1 2 3 4 5 6 7 8 9") << "a Chat bot.";
        QTest::newRow("Warcraft III") << QByteArray("3RAW 1R3W 0") << "WarCraft III: Reign of Chaos.";
        QTest::newRow("Warcraft III, code only") << QByteArray("3RAW") << "WarCraft III: Reign of Chaos.";

        // A code that is not known gives an empty text, even with nine fields behind it. So do a
        // known code in small letters and a statstring too short to hold a code.
        QTest::newRow("unknown product") << QByteArray("PX3W 0 0 0 0 0 0 0 0 PX3W") << "";
        QTest::newRow("code is case-sensitive") << QByteArray("rats 0 0 12 0 0 0 0 0 RATS") << "";
        QTest::newRow("shorter than a code") << QByteArray("RAT") << "";
        QTest::newRow("empty") << QByteArray() << "";

        // Diablo II.
        QTest::newRow("LoD, no character")
            << QByteArray("PX2D") << "Diablo II: Lord of Destruction (Open character).";
        QTest::newRow("classic, no character") << QByteArray("VD2D") << "Diablo II (Open character).";
        // The title is chosen by rank, by hardcore or softcore, by the titles in use and by the
        // character's sex, and it stands before the name. Rank 1 of a softcore expansion character
        // is Slayer.
        QTest::newRow("expansion softcore sorceress")
            << Character("PX2D", "USEast", "Mira", 2, 85, Expansion, Rank(1))
            << "Diablo II: Lord of Destruction (Slayer Mira, a level 85 sorceress on realm USEast).";
        QTest::newRow("dead classic hardcore barbarian")
            << Character("VD2D", "Europe", "Torg", 5, 40, Hardcore | Dead, Rank(2))
            << "Diablo II (Duke Torg, a dead hardcore level 40 barbarian on realm Europe).";
        QTest::newRow("living hardcore")
            << Character("PX2D", "Asia", "Kane", 3, 99, Hardcore | Expansion, Rank(0))
            << "Diablo II: Lord of Destruction (Kane, a hardcore level 99 necromancer on realm Asia).";
        QTest::newRow("dead softcore shows no death")
            << Character("PX2D", "Asia", "Kane", 3, 12, Dead, Rank(0))
            << "Diablo II: Lord of Destruction (Kane, a level 12 necromancer on realm Asia).";
        // Expansion titles need both the code PX2D and the bit 0x20. This row lacks the bit and
        // the next one the code, so both get the classic title Lady. The game's name at the front
        // depends on the code alone.
        QTest::newRow("LoD code without expansion bit gets classic title")
            << Character("PX2D", "USWest", "Ash", 1, 60, 0, Rank(2))
            << "Diablo II: Lord of Destruction (Lady Ash, a level 60 amazon on realm USWest).";
        QTest::newRow("classic code with expansion bit gets classic title")
            << Character("VD2D", "USWest", "Ash", 1, 60, Expansion, Rank(2))
            << "Diablo II (Lady Ash, a level 60 amazon on realm USWest).";
        // These bits add up to 0xD3, all of the flag byte except the three that have a meaning
        // here.
        QTest::newRow("other flag bits count for nothing")
            << Character("PX2D", "USWest", "Ash", 1, 60, 0x80 | 0x40 | 0x10 | 0x02 | 0x01, Rank(0))
            << "Diablo II: Lord of Destruction (Ash, a level 60 amazon on realm USWest).";
        // 0xE7 has each bit set except 0x18, so the rank is 0 and no title is shown. 0xFF in the
        // next row gives rank 3, whatever the other bits are.
        QTest::newRow("rank from bits 0x18 only")
            << Character("PX2D", "USWest", "Ash", 1, 60, Expansion, 0xE7)
            << "Diablo II: Lord of Destruction (Ash, a level 60 amazon on realm USWest).";
        QTest::newRow("rank 3 with every bit of byte 27")
            << Character("PX2D", "USWest", "Ash", 1, 60, Expansion, 0xFF)
            << "Diablo II: Lord of Destruction (Matriarch Ash, a level 60 amazon on realm USWest).";
        QTest::newRow("level 0") << Character("PX2D", "USWest", "Ash", 1, 0, 0, Rank(0))
                                 << "Diablo II: Lord of Destruction (Ash, a level 0 amazon on realm USWest).";
        QTest::newRow("level 255")
            << Character("PX2D", "USWest", "Ash", 1, 255, 0, Rank(0))
            << "Diablo II: Lord of Destruction (Ash, a level 255 amazon on realm USWest).";
        // A class outside 1 to 7 is named "unknown class" and gets the male titles, hence
        // Patriarch.
        QTest::newRow("class code 8")
            << Character("PX2D", "USWest", "Ash", 8, 10, Expansion, Rank(3))
            << "Diablo II: Lord of Destruction (Patriarch Ash, a level 10 unknown class on "
               "realm USWest).";
        // Only the first two commas separate anything; those after them are data. Thirteen commas
        // put the class code 7 at index 13, and eleven more put the level at 25, followed by the
        // flag byte and the rank.
        QTest::newRow("commas in the character data")
            << (QByteArray("PX2DUSEast,Mira,") + QByteArray(13, ',') + char(7) + QByteArray(11, ',') +
                char(20) + char(Expansion) + char(Rank(2)) + ",,")
            << "Diablo II: Lord of Destruction (Champion Mira, a level 20 assassin on realm USEast).";
        QTest::newRow("realm and name with blanks")
            << Character("PX2D", "US East", "Old Mira", 2, 85, Expansion, Rank(1))
            << "Diablo II: Lord of Destruction (Slayer Old Mira, a level 85 sorceress on realm US East).";

        // Statstrings the character part of which cannot be read whole: what is there is shown.
        QTest::newRow("no comma") << QByteArray("PX2DUSEast")
                                  << "Diablo II: Lord of Destruction (, a unknown class on realm USEast).";
        QTest::newRow("one comma")
            << QByteArray("PX2DUSEast,Mira")
            << "Diablo II: Lord of Destruction (Mira, a unknown class on realm USEast).";
        QTest::newRow("commas only") << QByteArray("VD2D,,") << "Diablo II (, a unknown class on realm ).";
        QTest::newRow("no character data")
            << QByteArray("PX2DUSEast,Mira,")
            << "Diablo II: Lord of Destruction (Mira, a unknown class on realm USEast).";
        // The prefix is 16 bytes long and the class byte has index 13, so 16 + 14 bytes is the
        // shortest cut that still holds it. Each of the next rows keeps one more byte that
        // matters: 26 bytes of data bring the level, 27 the flags and 28 the rank.
        QTest::newRow("data up to the class byte")
            << Character("PX2D", "USEast", "Mira", 2, 85, Hardcore | Expansion, Rank(1)).left(MiraPrefix + 14)
            << "Diablo II: Lord of Destruction (Mira, a sorceress on realm USEast).";
        QTest::newRow("data up to the level byte")
            << Character("PX2D", "USEast", "Mira", 2, 85, Hardcore | Expansion, Rank(1)).left(MiraPrefix + 26)
            << "Diablo II: Lord of Destruction (Mira, a level 85 sorceress on realm USEast).";
        // The flags are known but the rank is not, so "dead hardcore" appears without a title.
        QTest::newRow("data up to the flag byte")
            << Character("PX2D", "USEast", "Mira", 2, 85, Hardcore | Dead | Expansion, Rank(1))
                   .left(MiraPrefix + 27)
            << "Diablo II: Lord of Destruction (Mira, a dead hardcore level 85 sorceress on realm USEast).";
        // With index 27 present the title comes in. Hardcore, expansion and rank 1 make it
        // Destroyer.
        QTest::newRow("data of exactly 28 bytes")
            << Character("PX2D", "USEast", "Mira", 2, 85, Hardcore | Expansion, Rank(1)).left(MiraPrefix + 28)
            << "Diablo II: Lord of Destruction (Destroyer Mira, a hardcore level 85 sorceress on realm "
               "USEast).";
        QTest::newRow("class 0")
            << Character("PX2D", "USEast", "Mira", 0, 85, Expansion, Rank(3))
            << "Diablo II: Lord of Destruction (Patriarch Mira, a level 85 unknown class on "
               "realm USEast).";
        QTest::newRow("class 255") << Character("VD2D", "USEast", "Mira", 255, 85, 0, Rank(3))
                                   << "Diablo II (Baron Mira, a level 85 unknown class on realm USEast).";
    }
    void description() {
        QFETCH(QByteArray, statstring);
        QFETCH(QString, expected);
        QCOMPARE(productDescription(statstring), expected);
    }

    // Every class at every rank, hardcore and softcore, with the expansion titles and the classic ones.
    void diabloIITitles_data() {
        QTest::addColumn<QByteArray>("statstring");
        QTest::addColumn<QString>("expected");

        // The class code in the statstring is the index in this list plus one. The array of sexes
        // below follows the same order.
        const char* const classes[] = {"amazon",    "sorceress", "necromancer", "paladin",
                                       "barbarian", "druid",     "assassin"};
        const bool female[] = {true, true, false, false, false, false, true};
        // The title tables are indexed by sex, with 1 for female, and then by rank. The blank
        // after each title is part of it, so rank 0 can be an empty string without leaving a gap.
        const char* const expansionSoftcore[2][4] = {{"", "Slayer ", "Champion ", "Patriarch "},
                                                     {"", "Slayer ", "Champion ", "Matriarch "}};
        const char* const expansionHardcore[2][4] = {{"", "Destroyer ", "Conquerer ", "Guardian "},
                                                     {"", "Destroyer ", "Conquerer ", "Guardian "}};
        const char* const classicSoftcore[2][4] = {{"", "Sir ", "Lord ", "Baron "},
                                                   {"", "Dame ", "Lady ", "Baroness "}};
        const char* const classicHardcore[2][4] = {{"", "Count ", "Duke ", "King "},
                                                   {"", "Countess ", "Duchess ", "Queen "}};
        struct Variant {
            const char* name;
            const char* code;
            uchar flags;
            const char* start;
            bool expansionTitles;
        };
        // The last variant sets the expansion bit under the classic code on purpose, so that its
        // classic titles prove the code is looked at too.
        const Variant variants[] = {
            {"expansion", "PX2D", Expansion, "Diablo II: Lord of Destruction (", true},
            {"LoD classic", "PX2D", 0, "Diablo II: Lord of Destruction (", false},
            {"classic", "VD2D", Expansion, "Diablo II (", false},
        };
        for (const Variant& variant : variants) {
            // Three variants, seven classes, two modes and four ranks make 168 rows. The expected
            // text is put together from the tables above and does not call the code under test.
            for (int index = 0; index < 7; ++index) {
                for (const bool hardcore : {false, true}) {
                    for (int rank = 0; rank < 4; ++rank) {
                        const auto& titles = variant.expansionTitles
                                                 ? (hardcore ? expansionHardcore : expansionSoftcore)
                                                 : (hardcore ? classicHardcore : classicSoftcore);
                        const QString expected = QString::fromLatin1(variant.start) +
                                                 QString::fromLatin1(titles[female[index]][rank]) +
                                                 "Rin, a " + (hardcore ? "hardcore level 50 " : "level 50 ") +
                                                 classes[index] + " on realm USWest).";
                        // Dead is never set here, so the hardcore texts say just "hardcore level
                        // 50".
                        const uchar flags = variant.flags | (hardcore ? Hardcore : 0);
                        // The row name is built from all four loop values, so a failure can be
                        // traced to one combination.
                        QTest::addRow("%s %s %s rank %d", variant.name, classes[index],
                                      hardcore ? "hardcore" : "softcore", rank)
                            << Character(variant.code, "USWest", "Rin", uchar(index + 1), 50, flags,
                                         Rank(rank))
                            << expected;
                    }
                }
            }
        }
    }
    void diabloIITitles() {
        QFETCH(QByteArray, statstring);
        QFETCH(QString, expected);
        QCOMPARE(productDescription(statstring), expected);
        // Both functions have to agree on these codes, so going through the choice of product
        // changes nothing in the text.
        QCOMPARE(diabloIIDescription(statstring), expected);
    }

    void diabloIIDirectly_data() {
        QTest::addColumn<QByteArray>("statstring");
        QTest::addColumn<QString>("expected");
        // Called directly, the function also gets statstrings that productDescription() answers
        // with an empty text. Fewer than four bytes give the sentence with its parts empty, not
        // "Open character".
        QTest::newRow("empty") << QByteArray()
                               << "Diablo II: Lord of Destruction (, a unknown class on realm ).";
        QTest::newRow("short code") << QByteArray("VD2")
                                    << "Diablo II: Lord of Destruction (, a unknown class on realm ).";
        // A code other than VD2D is taken for the expansion. The code alone, with nothing after
        // it, is what gives "Open character".
        QTest::newRow("other code") << QByteArray("RATS")
                                    << "Diablo II: Lord of Destruction (Open character).";
        // Server text that looks like a place for a value stays as it stands.
        QTest::newRow("name and realm holding %s")
            << Character("PX2D", "%s%S", "%s", 2, 9, Expansion, 0)
            << "Diablo II: Lord of Destruction (%s, a level 9 sorceress on realm %s%S).";
    }
    void diabloIIDirectly() {
        QFETCH(QByteArray, statstring);
        QFETCH(QString, expected);
        QCOMPARE(diabloIIDescription(statstring), expected);
    }

    // Names and realm are read each on its own, as UTF-8 when valid and otherwise as Windows-1252, so
    // the binary character data does not decide how a name reads.
    void wireTextOfNames_data() {
        QTest::addColumn<QByteArray>("realm");
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QString>("expected");
        QTest::newRow("UTF-8") << QByteArray("USEast") << QByteArray("M\xc3\xafra")
                               << QStringLiteral("Slayer M\u00efra, a level 85 sorceress on realm USEast).");
        // 0xEF followed by r is not valid UTF-8, so the name is read as Windows-1252, where 0x80
        // is the euro sign.
        QTest::newRow("Windows-1252")
            << QByteArray("USEast") << QByteArray("M\xefra\x80")
            << QStringLiteral("Slayer M\u00efra\u20ac, a level 85 sorceress on realm USEast).");
        // The realm is not valid UTF-8 but the name is, and each is read its own way. The data
        // after them holds 0xFF, which never occurs in UTF-8, so reading the statstring as a whole
        // would spoil the name.
        QTest::newRow("one of each") << QByteArray("\x80uro") << QByteArray("M\xc3\xafra")
                                     << QStringLiteral(
                                            "Slayer M\u00efra, a level 85 sorceress on realm \u20acuro).");
    }
    void wireTextOfNames() {
        QFETCH(QByteArray, realm);
        QFETCH(QByteArray, name);
        QFETCH(QString, expected);
        const QByteArray statstring =
            Character("PX2D", realm.constData(), name.constData(), 2, 85, Expansion, Rank(1));
        QCOMPARE(productDescription(statstring),
                 QStringLiteral("Diablo II: Lord of Destruction (") + expected);
    }

    void wireTextOfOtherProducts() {
        // A lone 0xE9 before a blank is not valid UTF-8 and is read as Windows-1252. The pair 0xC3
        // 0xA9 below is valid, and both end up as the same letter.
        QCOMPARE(productDescription("RATS 0 0 \xe9 0 0 0 0 0 RATS"),
                 QStringLiteral("Starcraft (\u00e9 wins)."));
        QCOMPARE(productDescription("LTRD \xc3\xa9"),
                 QStringLiteral("a Diablo Bot. [Statstring=LTRD \u00e9]"));
    }

    // Statstrings as a real server sent them, in the chat events of recorded streams: the distinct
    // descriptions of one user's events, in the order they came.
    void fromServerStreams_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("user");
        QTest::addColumn<QStringList>("expected");
        const QString sorca =
            QStringLiteral("Diablo II: Lord of Destruction (Sorca, a level 1 sorceress on realm USEast).");
        const QString open = QStringLiteral("Diablo II: Lord of Destruction (Open character).");
        // The order matters: the user is first seen without a character and later with one, and
        // the list keeps both texts in that order.
        QTest::newRow("other user, then with a character")
            << "realm-bob-chat.bin" << QByteArray("alice") << QStringList{open, sorca};
        QTest::newRow("own user without a character")
            << "realm-bob-chat.bin" << QByteArray("bob") << QStringList{open};
        QTest::newRow("own user before the character")
            << "realm-alice-chat.bin" << QByteArray("alice") << QStringList{open};
        // In this stream a user with a character is named by the character, an asterisk and the
        // account, so the name differs from that in the row above.
        QTest::newRow("own user with the character")
            << "realm-alice-chat.bin" << QByteArray("Sorca*alice") << QStringList{sorca};
        QTest::newRow("other user seen from a character")
            << "realm-alice-chat.bin" << QByteArray("*bob") << QStringList{open};
        QTest::newRow("two users") << "two-alice-chat.bin" << QByteArray("bob") << QStringList{open};
    }
    void fromServerStreams() {
        QFETCH(QString, file);
        QFETCH(QByteArray, user);
        QFETCH(QStringList, expected);
        const QByteArray stream = RecordedStreams::read(file);
        // An empty result stops the test here, so that a stream which gave no data is not reported
        // as a difference in the descriptions.
        QVERIFY(!stream.isEmpty());
        QStringList descriptions;
        for (const auto& [name, statstring] : UserStatstrings(stream)) {
            const QString description = productDescription(statstring);
            // Names are compared as raw bytes. The check for repeats leaves one entry for each
            // distinct text, at the place where it was first seen.
            if (name == user && !descriptions.contains(description))
                descriptions.append(description);
        }
        QCOMPARE(descriptions, expected);
    }

    // Each cut of a full character statstring, down to nothing, still gives a Diablo II text.
    void everyTruncation() {
        const QByteArray full =
            Character("PX2D", "USEast", "Mira", 7, 85, Hardcore | Dead | Expansion, Rank(3));
        // The cuts start at four bytes, as a shorter one has no whole code and
        // productDescription() gives an empty text for it. The full statstring has 16 + 33 = 49
        // bytes, which makes 46 cuts through the code, realm, name and data.
        for (qsizetype length = 4; length <= full.size(); ++length) {
            const QByteArray cut = full.left(length);
            const QString text = productDescription(cut);
            QVERIFY2(text.startsWith(QStringLiteral("Diablo II: Lord of Destruction (")) &&
                         text.endsWith(QStringLiteral(").")),
                     qPrintable(text));
        }
    }

    // Random bytes after every product code: described without reading past the statstring.
    void randomBytes() {
        // The fixed seed gives the same bytes on each run, so a failure can be repeated.
        QRandomGenerator random(5);
        const QByteArray codes[] = {"RATS", "PXES", "RTSJ", "NB2W", "RHSS", "LTRD",
                                    "RHSD", "PX2D", "VD2D", "TAHC", "3RAW", "XXXX"};
        // About one byte in three comes from this set of separators, placeholders and digits.
        // Evenly random bytes would seldom form fields, commas or a %s, and most of the parsing
        // would go untried.
        const QByteArray likely = " ,%s01";
        for (const QByteArray& code : codes) {
            for (int round = 0; round < 500; ++round) {
                QByteArray statstring = code;
                // Lengths run from 0 to 63, so the Diablo II data is sometimes missing, sometimes
                // cut and sometimes whole.
                const int length = random.bounded(64);
                for (int i = 0; i < length; ++i) {
                    statstring += random.bounded(3) == 0 ? likely.at(random.bounded(likely.size()))
                                                         : char(random.bounded(256));
                }
                const QString text = productDescription(statstring);
                // Only the Diablo II texts have an ending that holds for any input. For the other
                // codes it is enough that the call returns. The message shows the bytes in
                // hexadecimal because they may not be printable.
                if (code == "PX2D" || code == "VD2D")
                    QVERIFY2(text.endsWith(QStringLiteral(").")), statstring.toHex().constData());
            }
        }
    }
};

// The tests need no window, so a QCoreApplication is enough. The .moc file is included at the end
// because the class with Q_OBJECT is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TestProductDescription)
#include "support/RecordedStreams.h"
#include "tst_ProductDescription.moc"
