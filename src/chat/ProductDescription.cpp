/*
 * Turns the raw bytes of a statstring into an English description. productDescription looks at the
 * first four bytes and passes the whole string to the builder for that product, while a few
 * products get a fixed sentence. The win record and Diablo builders split the rest at blanks and
 * fill a "%s" pattern; the Diablo II one reads a realm, a name and bytes at fixed offsets. No
 * state is kept between calls, and incomplete input gets other wording instead of an error.
 */
#include "chat/ProductDescription.h"

#include "net/WireText.h"

#include <iterator>
#include <optional>

namespace {

// Byte `index` of `data`, or nothing when the data is too short.
std::optional<uchar> byteAt(QByteArrayView data, qsizetype index) {
    if (index < 0 || index >= data.size())
        return std::nullopt;
    // Unsigned, so that bytes from 0x80 up stay positive in the class and level arithmetic.
    return static_cast<uchar>(data.at(index));
}

// The number a text starts with (optional sign, digits, optional fraction); 0 when it starts with none.
double leadingNumber(const QByteArray& text) {
    qsizetype end = 0;
    if (end < text.size() && (text.at(end) == '+' || text.at(end) == '-'))
        ++end;
    const auto skipDigits = [&] {
        while (end < text.size() && text.at(end) >= '0' && text.at(end) <= '9')
            ++end;
    };
    skipDigits();
    if (end < text.size() && text.at(end) == '.') {
        ++end;
        skipDigits();
    }
    bool ok = false;
    const double value = text.left(end).toDouble(&ok);
    return ok ? value : 0.0;
}

// The blank-separated fields after the code and its separator character.
QList<QByteArray> Fields(const QByteArray& statstring) {
    // Skips the four code bytes and one separator. Two blanks in a row give an empty field, which
    // counts towards the total that the callers test.
    return statstring.mid(5).split(' ');
}

// Wording of the products whose statstring holds a win record.
struct WinRecordProduct {
    const char* full; // spawn marker, wins
    const char* bot;  // spawn marker
};

QString winRecordDescription(const QByteArray& statstring, const WinRecordProduct& product) {
    const QList<QByteArray> fields = Fields(statstring);
    // Read even when the record is incomplete, so that the bot wording can carry the marker too.
    const bool spawn = fields.size() > 3 && leadingNumber(fields.at(3)) == 1.0;
    const QString marker = spawn ? QStringLiteral(" (spawn) ") : QString();
    QString text;
    // Only exactly nine fields make a full record: "RATS 0 0 3 0 0 0 0 0 0" gives "Starcraft (3
    // wins)."
    if (fields.size() == 9)
        appendFormat(text, QString::fromLatin1(product.full), marker, textFromWire(fields.at(2)));
    else
        appendFormat(text, QString::fromLatin1(product.bot), marker);
    return text;
}

QString diabloDescription(const QByteArray& statstring, const char* full, const char* bot) {
    const QList<QByteArray> fields = Fields(statstring);
    // Without nine fields the values can't be placed by index, so the raw statstring is shown
    // instead.
    if (fields.size() != 9)
        return QString::fromLatin1(bot) + QStringLiteral("[Statstring=") + textFromWire(statstring) + u']';
    QString classWord;
    if (fields.at(2) == "0")
        classWord = QStringLiteral("warrior");
    else if (fields.at(2) == "1")
        classWord = QStringLiteral("rogue");
    else if (fields.at(2) == "2")
        classWord = QStringLiteral("sorceror");
    QString text;
    // The pattern wants the class before the dots, but the fields hold the dots in 1 and the class
    // in 2, so the order here differs from theirs. Field 8 is counted but not shown.
    appendFormat(text, QString::fromLatin1(full), textFromWire(fields.at(0)), classWord,
                 textFromWire(fields.at(1)), textFromWire(fields.at(3)), textFromWire(fields.at(4)),
                 textFromWire(fields.at(5)), textFromWire(fields.at(6)), textFromWire(fields.at(7)));
    return text;
}

// The class byte less 1 is the index here, so the order matters; diabloIIDescription also picks
// the female titles by indexes 0, 1 and 6.
const char* const DiabloIIClasses[] = {"amazon",    "sorceress", "necromancer", "paladin",
                                       "barbarian", "druid",     "assassin"};

// Titles by rank 1 to 3.
struct TitleRow {
    // Each title ends in a blank, as the name is appended right after it.
    const char* male;
    const char* female;
};
const TitleRow ExpansionSoftcore[] = {
    {"Slayer ", "Slayer "}, {"Champion ", "Champion "}, {"Patriarch ", "Matriarch "}};
const TitleRow ExpansionHardcore[] = {
    {"Destroyer ", "Destroyer "}, {"Conquerer ", "Conquerer "}, {"Guardian ", "Guardian "}};
const TitleRow ClassicSoftcore[] = {{"Sir ", "Dame "}, {"Lord ", "Lady "}, {"Baron ", "Baroness "}};
const TitleRow ClassicHardcore[] = {{"Count ", "Countess "}, {"Duke ", "Duchess "}, {"King ", "Queen "}};

} // namespace

void appendFormatValues(QString& output, QString format, const QList<FormatValue>& values) {
    format.replace(QLatin1String("%S"), QLatin1String("%s"));
    for (const FormatValue& value : values) {
        const qsizetype at = format.indexOf(QLatin1String("%s"));
        if (at < 0)
            break;
        format.replace(at, 2, value.text());
    }
    output += format;
}

QString diabloIIDescription(const QByteArray& statstring) {
    const bool classic = statstring.startsWith("VD2D");
    QString text;
    // Every user of a Diablo II channel comes with one of these: the text is put together in place.
    text.reserve(statstring.size() + 96);
    text += classic ? QLatin1String("Diablo II (") : QLatin1String("Diablo II: Lord of Destruction (");
    if (statstring.size() == 4) {
        text += QLatin1String("Open character).");
        return text;
    }

    // Realm, name and data; a missing comma leaves what follows it empty.
    QByteArrayView realm = QByteArrayView(statstring).sliced(qMin<qsizetype>(4, statstring.size()));
    QByteArrayView name;
    QByteArrayView data;
    const qsizetype firstComma = realm.indexOf(',');
    if (firstComma >= 0) {
        // The name is taken from the realm view before that view is shortened, which would cut it
        // off. "PX2DUSEast,Mira," followed by data splits into "USEast", "Mira" and the data.
        name = realm.sliced(firstComma + 1);
        realm.truncate(firstComma);
        const qsizetype secondComma = name.indexOf(',');
        if (secondComma >= 0) {
            data = name.sliced(secondComma + 1);
            name.truncate(secondComma);
        }
    }

    // The offsets count from the start of the data, so the lengths of realm and name don't shift
    // them.
    const std::optional<uchar> classCode = byteAt(data, 13);
    const std::optional<uchar> level = byteAt(data, 25);
    const uchar flags = byteAt(data, 26).value_or(0);
    // Bits 3 and 4 give a rank from 0 to 3, and 0 means no title. A byte of 0x10 gives 2, which is
    // "Champion " for an expansion softcore character.
    const uchar rank = (byteAt(data, 27).value_or(0) & 0x18) >> 3;
    const bool hardcore = flags & 0x04;
    const bool dead = flags & 0x08;
    // The opening words go by the product code alone, but the titles need the flag too: a "PX2D"
    // character without bit 0x20 gets the classic ones.
    const bool expansion = statstring.startsWith("PX2D") && (flags & 0x20);

    // A missing class byte and a class byte of 0 both give -1, which fails the range check below.
    const int classIndex = classCode ? *classCode - 1 : -1;
    const bool knownClass = classIndex >= 0 && classIndex < int(std::size(DiabloIIClasses));
    const QLatin1String className =
        knownClass ? QLatin1String(DiabloIIClasses[classIndex]) : QLatin1String("unknown class");
    const bool female = classIndex == 0 || classIndex == 1 || classIndex == 6;

    if (rank > 0) {
        const TitleRow* titles = expansion ? (hardcore ? ExpansionHardcore : ExpansionSoftcore)
                                           : (hardcore ? ClassicHardcore : ClassicSoftcore);
        const TitleRow& row = titles[rank - 1];
        text += QLatin1String(female ? row.female : row.male);
    }
    text += textFromWire(name);
    text += QLatin1String(", a ");
    if (hardcore) {
        if (dead)
            text += QLatin1String("dead ");
        // Byte 26 is there, so the level byte before it is too.
        text += QLatin1String("hardcore level ");
        text += QString::number(int(level.value_or(0)));
        text += QLatin1Char(' ');
    } else if (level) {
        text += QLatin1String("level ");
        text += QString::number(int(*level));
        text += QLatin1Char(' ');
    }
    text += className;
    text += QLatin1String(" on realm ");
    text += textFromWire(realm);
    text += QLatin1String(").");
    return text;
}

QString productDescription(const QByteArray& statstring) {
    if (statstring.size() < 4)
        return QString();
    const QByteArrayView code = QByteArrayView(statstring).first(4);
    // The codes are spelt backwards: "RATS" is STAR and "TAHC" is CHAT.
    if (code == "RATS")
        return winRecordDescription(statstring, {"Starcraft%s (%s wins).", "a Starcraft %sbot."});
    if (code == "PXES")
        return winRecordDescription(statstring,
                                    {"Starcraft: Brood War%s (%s wins).", "a Starcraft Brood War %sbot."});
    if (code == "RTSJ")
        return winRecordDescription(statstring,
                                    {"Japan Starcraft%s (%s wins).", "a Starcraft Japanese %sbot."});
    if (code == "NB2W")
        return winRecordDescription(statstring,
                                    {"Warcraft II: Battle.net Edition%s (%s wins).", "a Warcraft II %sbot."});
    if (code == "RHSS")
        return QStringLiteral("Starcraft Shareware.");
    if (code == "LTRD")
        return diabloDescription(statstring,
                                 "Diablo (Level %s %s with %s dots, %s strength, %s magic, %s dexterity, %s "
                                 "vitality, and %s gold)",
                                 "a Diablo Bot. ");
    if (code == "RHSD")
        return diabloDescription(statstring,
                                 "Diablo shareware: Level %s %s with %s dots, %s strength, %s magic, %s "
                                 "dexterity, %s vitality, and %s gold.",
                                 "a Diablo Shareware Bot. ");
    // Here the realm follows the code directly, with no separator to skip.
    if (code == "PX2D" || code == "VD2D")
        return diabloIIDescription(statstring);
    if (code == "TAHC")
        return QStringLiteral("a Chat bot.");
    if (code == "3RAW")
        return QStringLiteral("WarCraft III: Reign of Chaos.");
    return QString();
}
