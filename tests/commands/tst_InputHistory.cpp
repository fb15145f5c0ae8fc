/*
 * Checks how InputHistory keeps entered lines and steps through them. Each case builds its own
 * history, fills it with addHistory and reads it back through entries, position, stepUp and
 * stepDown. The step calls take the text now in the input and return the text to show, so the
 * longer walk passes each result on as the next argument, as an input line would. A position of -1
 * means that no stepping is under way.
 */
#include "commands/InputHistory.h"

#include <QtTest>

class TestInputHistory : public QObject {
    Q_OBJECT
private slots:
    void newestFirstAndTheTenthEmptiesIt() {
        InputHistory history;
        QStringList expected;
        for (int i = 1; i <= InputHistory::MaxEntries; ++i) {
            history.addHistory(QString::number(i));
            expected.prepend(QString::number(i));
        }
        QCOMPARE(history.entries(), expected);
        // The line that goes over the limit is not kept either: the list ends up empty, not
        // holding "10" alone.
        history.addHistory(QStringLiteral("10"));
        QVERIFY(history.entries().isEmpty());
    }

    void anIdenticalEarlierEntryStays() {
        InputHistory history;
        history.addHistory(QStringLiteral("a"));
        history.addHistory(QStringLiteral("b"));
        history.addHistory(QStringLiteral("a"));
        // A repeated line is neither merged with the older one nor moved to the front.
        QCOMPARE(history.entries(), (QStringList{"a", "b", "a"}));
    }

    void clearEmptiesIt() {
        InputHistory history;
        history.addHistory(QStringLiteral("a"));
        // Stepping moves the position off -1 first, so the check below shows that clear resets it
        // as well as the entries.
        history.stepUp(QString());
        history.clear();
        QVERIFY(history.entries().isEmpty());
        QCOMPARE(history.position(), -1);
        QCOMPARE(history.stepUp(QStringLiteral("typed")), QStringLiteral("typed"));
    }

    void upAndDownStepThroughAndBackToTheTypedText() {
        InputHistory history;
        for (const char* line : {"one", "two", "three"})
            history.addHistory(QLatin1String(line));
        // Down before any up has nowhere to go and gives the text back. The first up then puts
        // "typ" aside, and the last step down returns it.
        QCOMPARE(history.stepDown(QStringLiteral("typ")), QStringLiteral("typ"));
        QCOMPARE(history.stepUp(QStringLiteral("typ")), QStringLiteral("three"));
        QCOMPARE(history.stepUp(QStringLiteral("three")), QStringLiteral("two"));
        QCOMPARE(history.stepUp(QStringLiteral("two")), QStringLiteral("one"));
        // The oldest stays at the top end.
        QCOMPARE(history.stepUp(QStringLiteral("one")), QStringLiteral("one"));
        // Positions count from the newest: "three" is 0, "two" is 1 and "one" is 2, and the extra
        // step up did not go past that.
        QCOMPARE(history.position(), 2);
        QCOMPARE(history.stepDown(QStringLiteral("one")), QStringLiteral("two"));
        QCOMPARE(history.stepDown(QStringLiteral("two")), QStringLiteral("three"));
        QCOMPARE(history.stepDown(QStringLiteral("three")), QStringLiteral("typ"));
        QCOMPARE(history.position(), -1);
        QCOMPARE(history.stepDown(QStringLiteral("typ")), QStringLiteral("typ"));
    }

    void aNewLineStartsTheSteppingAgain() {
        InputHistory history;
        history.addHistory(QStringLiteral("one"));
        history.addHistory(QStringLiteral("two"));
        // Two steps reach "one". Adding a line must drop that place, so the next step up gives the
        // new line.
        history.stepUp(QString());
        history.stepUp(QString());
        history.addHistory(QStringLiteral("three"));
        QCOMPARE(history.position(), -1);
        QCOMPARE(history.stepUp(QString()), QStringLiteral("three"));
    }

    void upOnAnEmptyHistoryKeepsTheText() {
        InputHistory history;
        QCOMPARE(history.stepUp(QStringLiteral("x")), QStringLiteral("x"));
        QCOMPARE(history.position(), -1);
    }
};

QTEST_GUILESS_MAIN(TestInputHistory)
#include "tst_InputHistory.moc"
