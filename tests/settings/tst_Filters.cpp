/*
 * Pins down how filter entries are split, matched, loaded and saved, mostly as tables: a slot
 * ending in _data fills rows, and the slot of the same name runs once per row. An entry is a text,
 * a colon and a kind, such as Bob:A or spam:K. The first tables call the static helpers for
 * escaping, matching and splitting; the isFiltered table puts entries straight into filterList;
 * the later tests go through Filters.txt with saveFilters and loadFilters. Those make their own
 * temporary folder and Filters object, so none leans on what an earlier test left behind.
 */
#include "settings/Filters.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

// QtTest finds the private slots through the meta-object, so a new test needs no registration,
// just a slot here; a slot ending in _data is not run as a test itself.
class TestFilters : public QObject {
    Q_OBJECT
private slots:
    // The expected texts put a special character into a list of its own, so that matchPattern
    // reads it as a plain character: # alone would be a digit there, while [#] holds just the
    // sign. Star and question mark pass through, since they are the wildcards a filter text may
    // use.
    void escapePattern_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("escaped");
        QTest::newRow("plain") << "Alice"
                               << "Alice";
        QTest::newRow("wildcards stay") << "a*b?c"
                                        << "a*b?c";
        // An open bracket inside a list is an ordinary item, so [[] is a list with one item.
        QTest::newRow("open bracket") << "["
                                      << "[[]";
        // A close bracket cannot be an item, as it would end the list. Here [] is an empty list
        // that stands for no character, and the ] after it is plain text.
        QTest::newRow("close bracket") << "]"
                                       << "[]]";
        QTest::newRow("number sign") << "#"
                                     << "[#]";
        QTest::newRow("hyphen") << "-"
                                << "[-]";
        // These two signs come out as brackets, just as [ and ] do, so after the escaping the sign
        // itself can no longer be matched.
        QTest::newRow("section sign") << QStringLiteral("§") << "[[]";
        QTest::newRow("diaeresis") << QStringLiteral("¨") << "[]]";
        // Brackets added by the escaping must not be escaped in turn. Replacing [ first and ]
        // afterwards would also change the ] that was just added for the open bracket.
        QTest::newRow("bracketed list") << "[a-c]"
                                        << "[[]a[-]c[]]";
        QTest::newRow("all together") << "[#-]"
                                      << "[[][#][-][]]";
        QTest::newRow("every occurrence") << "x--y##"
                                          << "x[-][-]y[#][#]";
    }
    void escapePattern() {
        QFETCH(QString, text);
        QFETCH(QString, escaped);
        QCOMPARE(Filters::escapePattern(text), escaped);
    }

    // Patterns here are filter texts before escaping: a star takes any run, even an empty one, a
    // question mark takes one character, brackets, hyphens and number signs are literal, and
    // letter case is ignored. The pattern has to cover the name from start to end.
    void wildcardMatch_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<bool>("matches");
        QTest::newRow("equal") << "Alice"
                               << "Alice" << true;
        QTest::newRow("other letter case") << "ALICE"
                                           << "alice" << true;
        // Ignoring case has to reach past ASCII: Ä and ä count as the same letter.
        QTest::newRow("non-ASCII letter case") << QStringLiteral("ÄRGER") << QStringLiteral("ärger") << true;
        QTest::newRow("longer name, no wildcard") << "Alice2"
                                                  << "Alice" << false;
        QTest::newRow("shorter name") << "Ali"
                                      << "Alice" << false;
        QTest::newRow("trailing star, longer") << "Alice2"
                                               << "Alice*" << true;
        QTest::newRow("trailing star, equal") << "Alice"
                                              << "Alice*" << true;
        // Nothing is added around the pattern, so a hit further inside the name needs a leading
        // star of its own, as in *y* below.
        QTest::newRow("not wrapped in stars") << "xAlice"
                                              << "Alice*" << false;
        QTest::newRow("star inside") << "abc"
                                     << "a*c" << true;
        QTest::newRow("star inside, no end") << "abd"
                                             << "a*c" << false;
        QTest::newRow("star alone, empty name") << ""
                                                << "*" << true;
        QTest::newRow("stars around") << "xyz"
                                      << "*y*" << true;
        QTest::newRow("stars around, absent") << "xyz"
                                              << "*q*" << false;
        QTest::newRow("question mark") << "abc"
                                       << "a?c" << true;
        QTest::newRow("question mark, none") << "ac"
                                             << "a?c" << false;
        QTest::newRow("question mark, two") << "abbc"
                                            << "a?c" << false;
        QTest::newRow("hyphen is itself") << "a-c"
                                          << "a-c" << true;
        QTest::newRow("hyphen forms no range") << "b"
                                               << "a-c" << false;
        QTest::newRow("number sign is itself") << "ab#"
                                               << "ab#" << true;
        // Unescaped, ab# would accept ab5, because # is a digit in matchPattern; escaped to ab[#]
        // it accepts just the sign.
        QTest::newRow("number sign is no digit") << "ab5"
                                                 << "ab#" << false;
        QTest::newRow("brackets are themselves") << "[a]"
                                                 << "[a]" << true;
        // Escaped, [a] becomes [[]a[]], which asks for three characters, so the name a is too
        // short for it.
        QTest::newRow("brackets form no list") << "a"
                                               << "[a]" << false;
        QTest::newRow("brackets form no range") << "b"
                                                << "[a-c]" << false;
        QTest::newRow("inverted list is itself") << "[!a]"
                                                 << "[!a]" << true;
        QTest::newRow("lone open bracket") << "x["
                                           << "x[" << true;
        QTest::newRow("lone close bracket") << "]x"
                                            << "]x" << true;
        QTest::newRow("close before open") << "]a["
                                           << "]a[" << true;
        QTest::newRow("bracket with star") << "[admin]Bob"
                                           << "[admin]*" << true;
        QTest::newRow("bracket with star, absent") << "admin]Bob"
                                                   << "[admin]*" << false;
        // The section sign is escaped to [[], the same text as for an open bracket, so it accepts
        // that bracket and, in the next row, not its own character.
        QTest::newRow("section sign matches open bracket") << "[" << QStringLiteral("§") << true;
        QTest::newRow("section sign is no longer itself")
            << QStringLiteral("§") << QStringLiteral("§") << false;
        QTest::newRow("diaeresis matches close bracket") << "x]" << QStringLiteral("x¨") << true;
        QTest::newRow("diaeresis is no longer itself") << QStringLiteral("¨") << QStringLiteral("¨") << false;
        // An empty pattern accepts the empty name and no other. isFiltered therefore has to treat
        // empty texts apart, or an entry :K would hit an empty account.
        QTest::newRow("empty pattern, empty name") << ""
                                                   << "" << true;
        QTest::newRow("empty pattern") << "a"
                                       << "" << false;
        // U+1F600 takes two UTF-16 units in a QString, so counting units would set a name of three
        // against a pattern of two. The question mark has to take the whole surrogate pair.
        QTest::newRow("question mark, one code point") << QStringLiteral("a\U0001F600") << "a?" << true;
    }
    void wildcardMatch() {
        QFETCH(QString, name);
        QFETCH(QString, pattern);
        QFETCH(bool, matches);
        QCOMPARE(Filters::wildcardMatch(name, pattern), matches);
    }

    // The matcher under the escaping: lists, inversions, ranges and digits that a filter text can never
    // reach, since its brackets and number signs are escaped.
    void matchPattern_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<bool>("matches");
        QTest::newRow("digit") << "x5"
                               << "x#" << true;
        QTest::newRow("digit, letter") << "xa"
                                       << "x#" << false;
        QTest::newRow("digits") << "x12"
                                << "x##" << true;
        QTest::newRow("list") << "b"
                              << "[abc]" << true;
        QTest::newRow("list, absent") << "d"
                                      << "[abc]" << false;
        // A list uses up exactly one character, so the b is left over and the match fails.
        QTest::newRow("list takes one character") << "ab"
                                                  << "[abc]" << false;
        QTest::newRow("inverted list") << "d"
                                       << "[!abc]" << true;
        QTest::newRow("inverted list, present") << "a"
                                                << "[!abc]" << false;
        QTest::newRow("range") << "m"
                               << "[a-z]" << true;
        QTest::newRow("range, low end") << "a"
                                        << "[a-z]" << true;
        QTest::newRow("range, high end") << "z"
                                         << "[a-z]" << true;
        // Ranges compare character codes, with no folding of case at this level: A is 65, while
        // [a-z] runs from 97 to 122.
        QTest::newRow("range, outside") << "A"
                                        << "[a-z]" << false;
        QTest::newRow("inverted range") << "5"
                                        << "[!a-z]" << true;
        QTest::newRow("inverted range, inside") << "q"
                                                << "[!a-z]" << false;
        // Ranges and single items can share a list: a-c is read as a range, then _ and x as items.
        QTest::newRow("range and items") << "_"
                                         << "[a-c_x]" << true;
        QTest::newRow("two ranges") << "7"
                                    << "[a-c0-9]" << true;
        // The ends are not swapped. With z (122) as the low end and a (97) as the high end, no
        // code lies between them.
        QTest::newRow("reversed range holds nothing") << "m"
                                                      << "[z-a]" << false;
        // A hyphen makes a range only between two items. First, last or right after the ! it is an
        // item itself, so [!-a] shuts out both - and a. The escape [-] relies on this.
        QTest::newRow("leading hyphen is itself") << "-"
                                                  << "[-a]" << true;
        QTest::newRow("trailing hyphen is itself") << "-"
                                                   << "[a-]" << true;
        QTest::newRow("hyphen after inversion is itself") << "-"
                                                          << "[!-a]" << false;
        QTest::newRow("lone hyphen list") << "-"
                                          << "[-]" << true;
        QTest::newRow("open bracket in a list") << "["
                                                << "[[]" << true;
        QTest::newRow("close bracket after empty list") << "]"
                                                        << "[]]" << true;
        // An empty list uses up no character, so a[]b acts like ab. The escape []] depends on it:
        // if [] failed or needed a character, a close bracket in a filter text could not be
        // matched.
        QTest::newRow("empty list stands for nothing") << "ab"
                                                       << "a[]b" << true;
        // Inside a list the star, question mark and number sign lose their special meaning, which
        // is why [#] can stand for a number sign in escaped text.
        QTest::newRow("wildcards in a list are themselves") << "*"
                                                            << "[*?#]" << true;
        QTest::newRow("wildcards in a list, other character") << "x"
                                                              << "[*?#]" << false;
        // With no ] to close it, the bracket is plain text, so [ab asks for three characters and
        // the single a in the next row fails.
        QTest::newRow("unclosed bracket is itself") << "[ab"
                                                    << "[ab" << true;
        QTest::newRow("unclosed bracket is no list") << "a"
                                                     << "[ab" << false;
        QTest::newRow("star then list") << "hello7"
                                        << "*[0-9]" << true;
        QTest::newRow("compared by code") << "a"
                                          << "[A-Z]" << false;
        // The first star takes x, [0-9] takes 1, the second star takes y, [0-9] takes 2 and the
        // question mark takes z. In the next row the z is gone, and once both digits are placed
        // nothing is left for the question mark.
        QTest::newRow("stars and lists") << "x1y2z"
                                         << "*[0-9]*[0-9]?" << true;
        QTest::newRow("stars and lists, short") << "x1y2"
                                                << "*[0-9]*[0-9]?" << false;
    }
    void matchPattern() {
        QFETCH(QString, name);
        QFETCH(QString, pattern);
        QFETCH(bool, matches);
        QCOMPARE(Filters::matchPattern(name, pattern), matches);
    }

    // A matcher that tried every way to share the text among the stars would not finish these; what
    // they cost is measured by bench_Filters.
    void manyStars_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<bool>("matches");
        const QString as(5000, QLatin1Char('a'));
        // The pattern becomes *a 2000 times over, 4000 characters in all, to be matched against
        // runs of 5000 letters.
        QString starred;
        for (int i = 0; i < 2000; ++i)
            starred += QLatin1String("*a");
        // The pattern ends in a and the name in b, so the answer is no, but going back to earlier
        // stars would mean trying a huge number of ways to split the run. Going back to the latest
        // star is enough, as an earlier star gains nothing by taking more.
        QTest::newRow("many stars, no match") << as + QLatin1Char('b') << starred << false;
        // The pattern's own letters account for 2000 of the 5000, and the stars take the other
        // 3000 between them.
        QTest::newRow("many stars, match") << as << starred << true;
        // One star, but costly retries: from a given start up to 2000 letters can agree before the
        // b fails or the name runs out.
        QTest::newRow("star then long run, no match")
            << as << QLatin1Char('*') + QString(2000, QLatin1Char('a')) + QLatin1Char('b') << false;
    }
    void manyStars() {
        QFETCH(QString, name);
        QFETCH(QString, pattern);
        QFETCH(bool, matches);
        QCOMPARE(Filters::wildcardMatch(name, pattern), matches);
    }

    // The last colon parts text and kind when a single A or K, in either case, follows it.
    // Otherwise the first colon does, so a:b:X gives a and b:X, not a:b and X.
    void filterTextAndKind_data() {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("kind");
        QTest::newRow("account") << "Bob:A"
                                 << "Bob"
                                 << "A";
        QTest::newRow("keyword") << "spam:K"
                                 << "spam"
                                 << "K";
        QTest::newRow("colon in the text") << "a:b:A"
                                           << "a:b"
                                           << "A";
        QTest::newRow("link keyword") << "http://spam.example:K"
                                      << "http://spam.example"
                                      << "K";
        QTest::newRow("smiley keyword") << ":):K"
                                        << ":)"
                                        << "K";
        // Just the last :K is taken off; the :A before it belongs to the text.
        QTest::newRow("text ending in a kind") << "x:A:K"
                                               << "x:A"
                                               << "K";
        // The kind comes back as written, not raised to upper case, so a caller that compares it
        // exactly with K does not recognise this one.
        QTest::newRow("lower-case kind") << "a:b:k"
                                         << "a:b"
                                         << "k";
        QTest::newRow("no kind at the end: as before") << "a:b:X"
                                                       << "a"
                                                       << "b:X";
        QTest::newRow("longer last part: as before") << "a:b:AK"
                                                     << "a"
                                                     << "b:AK";
        // Without a colon the whole entry is text and the kind is empty.
        QTest::newRow("no colon") << "Carol"
                                  << "Carol"
                                  << "";
        QTest::newRow("empty text") << ":A"
                                    << ""
                                    << "A";
        QTest::newRow("empty") << ""
                               << ""
                               << "";
    }
    void filterTextAndKind() {
        QFETCH(QString, entry);
        QFETCH(QString, text);
        QFETCH(QString, kind);
        QCOMPARE(Filters::filterText(entry), text);
        QCOMPARE(Filters::filterKind(entry), kind);
    }

    // An entry can hide a line in two ways, and its kind limits neither: its text is matched as a
    // wildcard pattern against the account, ignoring case, and is looked for anywhere in the
    // message, with case kept.
    void isFiltered_data() {
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QString>("account");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("filtered");
        const QStringList bob{QStringLiteral("Bob:A")};
        QTest::newRow("account, any letter case") << bob << "bOB"
                                                  << "hello" << true;
        QTest::newRow("account, longer") << bob << "Bobby"
                                         << "hello" << false;
        QTest::newRow("account with star, longer") << QStringList{"Bob*:A"} << "Bobby"
                                                   << "hi" << true;
        QTest::newRow("account with star, equal") << QStringList{"Bob*:A"} << "bob"
                                                  << "hi" << true;
        QTest::newRow("other account") << bob << "Alice"
                                       << "hello" << false;
        // Alice does not match Bob, but the message holds Bob, and that is enough even for an
        // entry of kind A.
        QTest::newRow("account entry hides its text") << bob << "Alice"
                                                      << "hi Bob!" << true;
        QTest::newRow("account entry text, other case") << bob << "Alice"
                                                        << "hi bob!" << false;
        const QStringList spam{QStringLiteral("spam:K")};
        QTest::newRow("keyword") << spam << "Alice"
                                 << "buy spam now" << true;
        QTest::newRow("keyword is case-sensitive") << spam << "Alice"
                                                   << "buy SPAM now" << false;
        // The reverse for kind K: the message does not hold spam, yet the account SPAM matches the
        // text, since accounts are compared without regard to case.
        QTest::newRow("keyword entry matches the account") << spam << "SPAM"
                                                           << "hello" << true;
        // The text gets no stars added when it is held against the account, so spam does not reach
        // spammer.
        QTest::newRow("keyword entry as pattern, longer") << spam << "spammer"
                                                          << "hello" << false;
        QTest::newRow("hyphen account") << QStringList{"a-c:A"} << "b"
                                        << "x" << false;
        QTest::newRow("hyphen account, equal") << QStringList{"a-c:A"} << "A-C"
                                               << "x" << true;
        // One matching entry is enough: Bob is neither the account nor in the message, but eggs is
        // in the message.
        QTest::newRow("second entry") << QStringList{"Bob:A", "eggs:K"} << "Alice"
                                      << "green eggs" << true;
        QTest::newRow("neither entry") << QStringList{"Bob:A", "eggs:K"} << "Alice"
                                       << "ham" << false;
        QTest::newRow("no entries") << QStringList{} << "Alice"
                                    << "hello" << false;
        QTest::newRow("colon in text: the whole text") << QStringList{"Bob:x:A"} << "bob:X"
                                                       << "hello" << true;
        // Cut at the first colon, the text would be Bob, and this account would be hidden.
        QTest::newRow("colon in text: not the part before it") << QStringList{"Bob:x:A"} << "Bob"
                                                               << "hello" << false;
        // Cut at the first colon, the text would be http, which this message holds, so the entry
        // would hide unrelated links too.
        QTest::newRow("link hides only lines that hold it") << QStringList{"http://spam.example:K"} << "Alice"
                                                            << "see http://other.example" << false;
        QTest::newRow("link hides lines that hold it") << QStringList{"http://spam.example:K"} << "Alice"
                                                       << "go to http://spam.example now" << true;
        QTest::newRow("no colon: whole line") << QStringList{"Carol"} << "carol"
                                              << "hello" << true;
        // With the kind X the first colon is the split, which leaves Eve as the text to match.
        QTest::newRow("unknown kind still filters") << QStringList{"Eve:X"} << "eve"
                                                    << "hi" << true;
        // An empty text is contained in any string, so without a rule of its own an empty entry
        // would hide all messages. Such entries do occur: loadFilters keeps empty lines that come
        // after the first entry.
        QTest::newRow("empty entry hides nothing") << QStringList{""} << "Alice"
                                                   << "hello" << false;
        QTest::newRow("empty entry below others hides nothing")
            << QStringList{"Bob:A", "", "eggs:K"} << "Alice"
            << "hello" << false;
        QTest::newRow("empty text hides nothing") << QStringList{":A"} << "Alice"
                                                  << "hello" << false;
        // The empty text would match the empty account as well, so both ways of hiding a line have
        // to pass over it.
        QTest::newRow("empty text, empty account") << QStringList{":K"} << ""
                                                   << "" << false;
    }
    void isFiltered() {
        QFETCH(QStringList, entries);
        QFETCH(QString, account);
        QFETCH(QString, message);
        QFETCH(bool, filtered);
        // The list is set by hand, without loadFilters, so these rows test the matching apart from
        // the reading of files.
        Filters filters(QDir::tempPath());
        filters.filterList = entries;
        QCOMPARE(filters.isFiltered(account, message), filtered);
    }

    // A line ends at CR LF, CR or LF, and CR LF counts as one end: taken as two, it would put an
    // empty entry between Bob:A and spam:K. A last line counts without an end, and an end after
    // the last line adds no empty entry.
    void loadFilters_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QStringList>("entries");
        QTest::newRow("empty file") << QByteArray() << QStringList{};
        QTest::newRow("only empty lines") << QByteArray("\r\n\r\n") << QStringList{};
        QTest::newRow("CR LF") << QByteArray("Bob:A\r\nspam:K\r\n") << QStringList{"Bob:A", "spam:K"};
        // Empty lines are dropped just until the first entry. Further down they stay in the list
        // as empty entries, which isFiltered then ignores.
        QTest::newRow("empty lines at the top passed over")
            << QByteArray("\r\n\r\nBob:A\r\n") << QStringList{"Bob:A"};
        QTest::newRow("empty line further down kept")
            << QByteArray("Bob:A\r\n\r\nspam:K\r\n") << QStringList{"Bob:A", "", "spam:K"};
        QTest::newRow("CR alone") << QByteArray("Bob:A\rspam:K\r") << QStringList{"Bob:A", "spam:K"};
        QTest::newRow("LF alone") << QByteArray("Bob:A\nspam:K\n") << QStringList{"Bob:A", "spam:K"};
        QTest::newRow("last line without end")
            << QByteArray("Bob:A\r\nspam:K") << QStringList{"Bob:A", "spam:K"};
        QTest::newRow("colon in an account")
            << QByteArray("a:b:A\r\n") << QStringList{QStringLiteral("a:b:A")};
        // In UTF-8 the bytes C2 A7 are § and C3 A4 are ä. Read as Latin-1 they would give four
        // characters instead of two.
        QTest::newRow("UTF-8") << QByteArray("\xc2\xa7\xc3\xa4:A\r\n") << QStringList{QStringLiteral("§ä:A")};
        // The literal is in two parts because a hex escape takes in all hex digits that follow,
        // and the B of Bob is one. If the mark were kept, it would be an unseen first character of
        // the text, and the account Bob would no longer match.
        QTest::newRow("byte order mark skipped") << QByteArray("\xef\xbb\xbf"
                                                               "Bob:A\r\n")
                                                 << QStringList{"Bob:A"};
    }
    void loadFilters() {
        QFETCH(QByteArray, content);
        QFETCH(QStringList, entries);
        QTemporaryDir dir;
        QVERIFY(writeFile(dir.filePath("Filters.txt"), content));
        Filters filters(dir.path());
        filters.loadFilters();
        QCOMPARE(filters.filterList, entries);
        filters.loadFilters(); // a second load replaces, never adds
        QCOMPARE(filters.filterList, entries);
        // Loading leaves an existing file as it is, with its line ends, empty lines and byte order
        // mark.
        QCOMPARE(readFile(dir.filePath("Filters.txt")), content);
    }

    void loadCreatesMissingFileEmpty() {
        QTemporaryDir dir;
        // Neither folder level exists yet, so the load has to create not and yet before it can
        // create the file.
        Filters filters(dir.filePath("not/yet"));
        // An entry from before the load shows that a file not found empties the list rather than
        // leaving it alone.
        filters.filterList = QStringList{"stale:A"};
        filters.loadFilters();
        QCOMPARE(filters.filterList, QStringList{});
        QVERIFY(!filters.isFiltered("Alice", "hello"));
        const QString path = dir.filePath("not/yet/Filters.txt");
        QCOMPARE(filters.filePath(), path);
        QVERIFY(QFile::exists(path));
        QCOMPARE(QFileInfo(path).size(), 0);
    }

    // Needs a file system that tells letter cases apart. There, opening Filters.txt by name would
    // not find FILTERS.TXT, and the load would create a second, empty file beside it.
    void fileNameInAnyLetterCase() {
        QTemporaryDir dir;
        QVERIFY(writeFile(dir.filePath("FILTERS.TXT"), "Bob:A\r\n"));
        Filters filters(dir.path());
        filters.loadFilters();
        QCOMPARE(filters.filterList, QStringList{"Bob:A"});
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"FILTERS.TXT"});

        // The save has to go to the file that was found, under the name it has. A new Filters.txt
        // would be preferred by the next load, and the old file would linger with Bob:A in it.
        QVERIFY(filters.saveFilters({"Alice"}, {}));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"FILTERS.TXT"});
        QCOMPARE(readFile(dir.filePath("FILTERS.TXT")), QByteArray("Alice:A\r\n"));
    }

    // Sorted by character code, the names come as FILTERS.txt, Filters.txt, filters.txt. The exact
    // name is in the middle, so taking the first or the last of a sorted listing would fail here.
    void exactNameFirstAmongSeveral() {
        QTemporaryDir dir;
        QVERIFY(writeFile(dir.filePath("FILTERS.txt"), "upper:A\r\n"));
        QVERIFY(writeFile(dir.filePath("Filters.txt"), "exact:A\r\n"));
        QVERIFY(writeFile(dir.filePath("filters.txt"), "lower:A\r\n"));
        Filters filters(dir.path());
        filters.loadFilters();
        QCOMPARE(filters.filterList, QStringList{"exact:A"});
    }

    void saveRewritesWhole() {
        QTemporaryDir dir;
        // The old content has 44 bytes and the new one 36, so writing over it without cutting the
        // file would leave a tail. An entry of another kind, such as odd:X, is not carried over.
        QVERIFY(writeFile(dir.filePath("Filters.txt"), "a much longer old content:A\r\nmore:K\r\nodd:X\r\n"));
        Filters filters(dir.path());
        QVERIFY(filters.saveFilters({"Bob", "a:b", QStringLiteral("§")}, {"spam", "eggs"}));
        // Accounts come first, then keywords, both in the order given.
        QCOMPARE(readFile(dir.filePath("Filters.txt")),
                 QByteArray("Bob:A\r\na:b:A\r\n\xc2\xa7:A\r\nspam:K\r\neggs:K\r\n"));
        filters.loadFilters();
        QCOMPARE(filters.filterList,
                 (QStringList{"Bob:A", "a:b:A", QStringLiteral("§:A"), "spam:K", "eggs:K"}));
    }

    // A line break inside a text would split its entry in the file, and the first part would come
    // back without a kind. CR and LF each become a space, so CR LF leaves two spaces.
    void saveKeepsOneEntryPerLine() {
        QTemporaryDir dir;
        Filters filters(dir.path());
        QVERIFY(filters.saveFilters({"two\r\nlines", "cr\ronly"}, {"lf\nonly"}));
        QCOMPARE(readFile(dir.filePath("Filters.txt")),
                 QByteArray("two  lines:A\r\ncr only:A\r\nlf only:K\r\n"));
        filters.loadFilters();
        QCOMPARE(filters.filterList, (QStringList{"two  lines:A", "cr only:A", "lf only:K"}));
    }

    // Texts holding colons come back as the same texts, in their own lists.
    void colonsInTextsSurviveSaveAndLoad() {
        QTemporaryDir dir;
        Filters filters(dir.path());
        // In the file these are a:b:A, x:K:A and ::A. Split at the first colon, the second would
        // come back as x with the kind K:A and land in neither list.
        const QStringList accounts{"a:b", "x:K", ":"};
        const QStringList keywords{"http://spam.example", ":)", "ends:"};
        QVERIFY(filters.saveFilters(accounts, keywords));
        filters.loadFilters();
        QStringList loadedAccounts;
        QStringList loadedKeywords;
        // The entries go back into two lists by kind. Within a list they keep the order of the
        // file, which the comparisons below rely on.
        for (const QString& entry : filters.filterList) {
            if (Filters::filterKind(entry) == QLatin1String("A"))
                loadedAccounts.append(Filters::filterText(entry));
            else if (Filters::filterKind(entry) == QLatin1String("K"))
                loadedKeywords.append(Filters::filterText(entry));
        }
        QCOMPARE(loadedAccounts, accounts);
        QCOMPARE(loadedKeywords, keywords);
        // The message must hold no colon, because the account text : is looked for in messages too
        // and would hide it. The point is that http alone is not taken as the text of the link
        // entry.
        QVERIFY(!filters.isFiltered("Alice", "http is fine"));
        QVERIFY(filters.isFiltered("Alice", "no http://spam.example please"));
    }

    // The folder is made private to the user, whichever file is written first.
    void aNewFolderIsPrivate_data() {
        QTest::addColumn<bool>("byLoad");
        QTest::newRow("load") << true;
        QTest::newRow("save") << false;
    }
    void aNewFolderIsPrivate() {
        QFETCH(bool, byLoad);
        QTemporaryDir dir;
        // Both levels are new, and the mode is checked on the inner one, the folder handed to
        // Filters.
        const QString folder = dir.filePath("config/kestrel");
        Filters filters(folder);
        if (byLoad)
            filters.loadFilters();
        else
            QVERIFY(filters.saveFilters({"Bob"}, {}));
        QVERIFY(QFile::exists(folder + "/Filters.txt"));
        // The word struct is needed, as stat is also the name of the function called below.
        struct stat info {};
        QCOMPARE(::stat(QFile::encodeName(folder).constData(), &info), 0);
        // The mask drops the file type bits but keeps the set-ID and sticky bits along with the
        // permissions. A folder made under the common umask of 022 would have 0755 and fail.
        QCOMPARE(int(info.st_mode & 07777), 0700);
    }

    // With both lists empty the save still has to write, leaving zero bytes; skipping it would
    // bring Bob:A back at the next load.
    void saveEmptyListsLeavesEmptyFile() {
        QTemporaryDir dir;
        QVERIFY(writeFile(dir.filePath("Filters.txt"), "Bob:A\r\n"));
        Filters filters(dir.path());
        QVERIFY(filters.saveFilters({}, {}));
        QCOMPARE(readFile(dir.filePath("Filters.txt")), QByteArray());
    }

    // A save needs no load before it: it creates both the folder and the file.
    void saveCreatesMissingFile() {
        QTemporaryDir dir;
        Filters filters(dir.filePath("new"));
        QVERIFY(filters.saveFilters({}, {"spam"}));
        QCOMPARE(readFile(dir.filePath("new/Filters.txt")), QByteArray("spam:K\r\n"));
    }

    // A filters file that is no regular file, or is too large, is not read (nor waited for): the list
    // is empty and the reason is named.
    void aFileInTheWayIsNotRead_data() { addInTheWayRows(); }
    void aFileInTheWayIsNotRead() {
        QFETCH(InTheWay, inTheWay);
        QTemporaryDir dir;
        QVERIFY(putInTheWay(dir.filePath("Filters.txt"), inTheWay));
        Filters filters(dir.path());
        // The stale entry shows that a failed load clears the list, so that filtering does not go
        // on with entries that were not read from the file.
        filters.filterList = QStringList{"stale:A"};
        QVERIFY(!filters.loadFilters());
        // QTEST takes the expected text from the column named problem in the current row, which
        // addInTheWayRows fills.
        QTEST(filters.lastError(), "problem");
        QCOMPARE(filters.filterList, QStringList{});
        QVERIFY(!filters.isFiltered("stale", "hello"));
    }

    void aGoodLoadHasNoError() {
        QTemporaryDir dir;
        QVERIFY(writeFile(dir.filePath("Filters.txt"), "Bob:A\r\n"));
        Filters filters(dir.path());
        QVERIFY(filters.loadFilters());
        QCOMPARE(filters.lastError(), QString());
    }

    void saveFailureReportedAndOldFileKept() {
        QTemporaryDir dir;
        // A folder in the file's place cannot be replaced by a file.
        QVERIFY(QDir(dir.path()).mkdir("Filters.txt"));
        Filters filters(dir.path());
        // The save has to return false and leave the folder in place, not remove it to make room
        // for the file.
        QVERIFY(!filters.saveFilters({"Bob"}, {}));
        QVERIFY(QFileInfo(dir.filePath("Filters.txt")).isDir());
        // Reading cannot work either with a folder there, and the list must end up empty; the
        // result of the load itself is not looked at here.
        filters.loadFilters();
        QCOMPARE(filters.filterList, QStringList{});
    }
};

// A QCoreApplication is enough, as the tests need no display. The moc include has to come after
// the class, since the generated code needs its full definition.
QTEST_GUILESS_MAIN(TestFilters)
#include "tst_Filters.moc"
