#include "settings/Filters.h"
#include "support/TestFiles.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The filter test taken entry by entry, as it reads: a keyword found in the message, or the account
// matching the entry's text as a pattern.
bool filteredEntryByEntry(const QStringList& entries, const QString& account, const QString& message) {
    for (const QString& entry : entries) {
        const QString text = Filters::filterText(entry);
        if (!text.isEmpty() && (message.contains(text) || Filters::wildcardMatch(account, text)))
            return true;
    }
    return false;
}

} // namespace

// The entries are made ready for matching once, not for every event: the answers stay those of the
// entry-by-entry test, with few entries and with many, and follow every change of the list.
class TestFilterMatching : public QObject {
    Q_OBJECT
private slots:
    void followsEveryChangeOfTheList() {
        QTemporaryDir folder;
        Filters filters(folder.path());
        QVERIFY(!filters.isFiltered("bob", "hello"));
        filters.filterList.append("bob:A");
        QVERIFY(filters.isFiltered("Bob", "hello"));
        filters.filterList.first() = "carol:A";
        QVERIFY(!filters.isFiltered("bob", "hello"));
        QVERIFY(filters.isFiltered("CAROL", "hello"));
        const QStringList kept = filters.filterList;
        filters.filterList.append("hel:K");
        QVERIFY(filters.isFiltered("bob", "hello"));
        filters.filterList = kept;
        QVERIFY(!filters.isFiltered("bob", "hello"));
        filters.filterList.clear();
        QVERIFY(!filters.isFiltered("carol", "hello"));

        QVERIFY(writeFile(folder.filePath("Filters.txt"), "d?ve:A\r\nspam:K\r\n"));
        filters.loadFilters();
        QVERIFY(filters.isFiltered("dave", "hi"));
        QVERIFY(filters.isFiltered("x", "more spam"));
        QVERIFY(!filters.isFiltered("carol", "hello"));
    }

    void answersAreThoseOfTheEntryByEntryTest_data() {
        QTest::addColumn<int>("entryCount");
        QTest::newRow("one") << 1;
        QTest::newRow("a few") << 5;
        QTest::newRow("many") << 3000;
    }
    void answersAreThoseOfTheEntryByEntryTest() {
        QFETCH(int, entryCount);
        // Texts from a small alphabet with the characters that patterns and case treat apart, so that
        // random texts and names meet often.
        const QList<QChar> alphabet = {u'a',      u'B', u'b',          u'*',      u'?',      u'#',
                                       u'-',      u'[', u']',          u'\u00a7', u'\u00a8', u'1',
                                       u'\u0130', u'i', QChar(0xD800), u'\u00c4', u'\u00e4'};
        QRandomGenerator random{quint32(entryCount)};
        const auto text = [&](int longest) {
            QString t;
            for (int n = 1 + random.bounded(longest); n > 0; --n)
                t += alphabet.at(random.bounded(int(alphabet.size())));
            return t;
        };
        QTemporaryDir folder;
        Filters filters(folder.path());
        for (int i = 0; i < entryCount; ++i)
            filters.filterList.append(text(4) + (random.bounded(2) ? ":A" : ":K"));
        filters.filterList.append(QString()); // an empty entry takes part in neither test

        int filtered = 0;
        for (int probe = 0; probe < 3000; ++probe) {
            const QString account = text(5);
            const QString message = text(12);
            const bool expected = filteredEntryByEntry(filters.filterList, account, message);
            QVERIFY2(filters.isFiltered(account, message) == expected,
                     qPrintable(QStringLiteral("%1 / %2").arg(account, message)));
            filtered += expected ? 1 : 0;
        }
        QVERIFY(filtered > 0);
    }
};

QTEST_GUILESS_MAIN(TestFilterMatching)
#include "tst_FilterMatching.moc"
