/*
 * Checks when a chat text counts as a mention: when the account name or one of the highlight words
 * stands in it as a whole word, in any letter case. The first table gives the account, the
 * highlight words as typed, a text and the wanted answer, and its test sets up a fresh matcher for
 * each row. The second table covers splitting the typed list into words and joining them again, a
 * step the first test relies on too.
 */
#include "chat/MentionMatcher.h"

#include <QtTest>

class TestMentionMatcher : public QObject {
    Q_OBJECT
private slots:
    void matches_data() {
        QTest::addColumn<QString>("account");
        QTest::addColumn<QString>("words");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("mentioned");

        QTest::newRow("the name alone") << "bob"
                                        << ""
                                        << "bob" << true;
        QTest::newRow("at the start") << "bob"
                                      << ""
                                      << "bob: hi" << true;
        QTest::newRow("at the end") << "bob"
                                    << ""
                                    << "hi bob" << true;
        QTest::newRow("among punctuation") << "bob"
                                           << ""
                                           << "hey @bob, look" << true;
        // The apostrophe ends the word, so the name still stands alone here.
        QTest::newRow("possessive") << "bob"
                                    << ""
                                    << "bob's turn" << true;
        QTest::newRow("other case") << "bob"
                                    << ""
                                    << "BOB!" << true;
        // The characters beside a hit decide. A letter, a digit or an underscore on either side
        // makes it part of a longer word; punctuation, a blank or the end of the text does not.
        QTest::newRow("inside a longer word") << "bob"
                                              << ""
                                              << "bobby is here" << false;
        QTest::newRow("at a longer word's end") << "bob"
                                                << ""
                                                << "kabob" << false;
        QTest::newRow("before a digit") << "bob"
                                        << ""
                                        << "bob2 joined" << false;
        QTest::newRow("before an underscore") << "bob"
                                              << ""
                                              << "bob_ joined" << false;
        // The hit at 0 is inside "bobby" and does not count, so the search has to go on to the one
        // at 10 instead of stopping at the first.
        QTest::newRow("second time as a word") << "bob"
                                               << ""
                                               << "bobby and bob" << true;
        QTest::newRow("not there") << "bob"
                                   << ""
                                   << "hello all" << false;
        QTest::newRow("empty text") << "bob"
                                    << ""
                                    << "" << false;
        // An empty name has to be left out of the search: as plain text it would be found at every
        // position, and each line would be a mention.
        QTest::newRow("no account") << ""
                                    << ""
                                    << "anything" << false;
        // The name is looked for as plain text. Taken as a regular expression, [xX] would stand
        // for a single x and the brackets in the text would not fit.
        QTest::newRow("name with brackets") << "[xX]bob"
                                            << ""
                                            << "hi [xx]BOB." << true;
        QTest::newRow("name with a dash, part of it") << "al-x"
                                                      << ""
                                                      << "al is here" << false;
        QTest::newRow("UTF-8 name, other case") << "élodie"
                                                << ""
                                                << "salut ÉLODIE" << true;
        QTest::newRow("UTF-8 name inside a word") << "élodie"
                                                  << ""
                                                  << "élodieux" << false;
        // An accented letter is a letter as well. A check for ASCII letters alone would take
        // "lodie" for a whole word here.
        QTest::newRow("after an accented letter") << "lodie"
                                                  << ""
                                                  << "élodie" << false;
        // U+0301 is an accent set on the e before it. It is no letter itself, yet it belongs to
        // the word, so the name does not begin a new one.
        QTest::newRow("after a combining mark") << "bob"
                                                << "" << QStringLiteral("e\u0301bob") << false;
        QTest::newRow("Cyrillic name") << "Борис"
                                       << ""
                                       << "привет, борис!" << true;
        // U+1D400 is a letter kept as two UTF-16 units, and the unit beside the name is just its
        // second half. Both have to be put together before asking what kind of character it is.
        // The emoji of the next row also takes two units but is no letter, so there the name
        // stands alone.
        QTest::newRow("beside a letter beyond the first plane")
            << "bob"
            << "" << QStringLiteral("\U0001D400bob") << false;
        QTest::newRow("beside an emoji") << "bob"
                                         << "" << QStringLiteral("\U0001F600bob") << true;
        QTest::newRow("highlight word") << "bob"
                                        << "pizza"
                                        << "Pizza tonight?" << true;
        QTest::newRow("one of the words") << "bob"
                                          << "pizza, ladder"
                                          << "on the ladder" << true;
        QTest::newRow("highlight word inside a word") << "bob"
                                                      << "pizza"
                                                      << "pizzas" << false;
        // The blanks around the phrase are trimmed away, while the one inside it is part of what
        // must be found.
        QTest::newRow("highlight phrase") << "bob"
                                          << " pizza party "
                                          << "a PIZZA PARTY now" << true;
        // A phrase has to appear as it was typed. If its words counted one by one, this text would
        // match.
        QTest::newRow("highlight phrase apart") << "bob"
                                                << "pizza party"
                                                << "pizza, party" << false;
        // Each part is empty once trimmed and is dropped. An empty word that was kept would be
        // found in any text.
        QTest::newRow("empty words are none") << "bob"
                                              << " , ,"
                                              << "hello , all" << false;
        QTest::newRow("word with punctuation") << "bob"
                                               << "[clan]"
                                               << "join [CLAN] now" << true;
        // Highlight words work on their own, before any account name is known.
        QTest::newRow("words without the account") << ""
                                                   << "ladder"
                                                   << "ladder" << true;
    }

    void matches() {
        QFETCH(QString, account);
        QFETCH(QString, words);
        QFETCH(QString, text);
        QFETCH(bool, mentioned);
        MentionMatcher matcher;
        matcher.setAccount(account);
        // Rows give the words as one text with commas, so wordsOf() takes part in each of these
        // checks.
        matcher.setHighlightWords(MentionMatcher::wordsOf(words));
        QCOMPARE(matcher.matches(text), mentioned);
    }

    void wordsAreKeptAsText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("words");
        QTest::addColumn<QString>("kept");
        QTest::newRow("empty") << "" << QStringList() << "";
        QTest::newRow("trimmed") << " a ,b,  c d " << QStringList{"a", "b", "c d"} << "a, b, c d";
        QTest::newRow("empty parts dropped") << ",,a,," << QStringList{"a"} << "a";
    }

    void wordsAreKeptAsText() {
        QFETCH(QString, text);
        QFETCH(QStringList, words);
        QFETCH(QString, kept);
        QCOMPARE(MentionMatcher::wordsOf(text), words);
        QCOMPARE(MentionMatcher::textOf(words), kept);
        // The joined text has to split into the same words again: "a, b, c d" gives a, b and "c
        // d". This works because a word from wordsOf() holds no comma and no blanks at its ends.
        QCOMPARE(MentionMatcher::wordsOf(kept), words);
    }
};

QTEST_GUILESS_MAIN(TestMentionMatcher)
#include "tst_MentionMatcher.moc"
