/*
 * Feeds INI text to OptionsFile and checks what comes back, then saves and checks the bytes on
 * disk. The data-driven tests write one row's bytes to a fresh temporary folder, load from that
 * path and compare the result, so no state passes between them. The rows fix which texts mean on,
 * off, a number or the default, and these rules differ from key to key. The save tests read back
 * through a second OptionsFile, so what they see has been through the file.
 */
#include "settings/OptionsFile.h"
#include "support/TestFiles.h"

#include <QTemporaryDir>
#include <QtTest>

class TestOptionsFile : public QObject {
    Q_OBJECT

    static QString write(const QTemporaryDir& folder, const QByteArray& contents) {
        const QString path = folder.filePath(QStringLiteral("kestrel.ini"));
        // A failed write gives a null QString, so the caller never gets the path of a file that
        // was not written.
        return writeFile(path, contents) ? path : QString();
    }

private slots:
    // Qt Test calls this first and then runs readsKestrelSwitches once for each row. The column
    // names and types must match its QFETCH lines.
    void readsKestrelSwitches_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("reconnect");
        QTest::addColumn<bool>("sendPacing");
        // Reconnect defaults to off and SendPacing to on, so one file without either key shows
        // both defaults.
        QTest::newRow("missing keys") << QByteArray("[Main]\r\nUsername=a\r\n") << false << true;
        QTest::newRow("both yes") << QByteArray("[Kestrel]\r\nReconnect=yes\r\nSendPacing=yes\r\n") << true
                                  << true;
        // Section and key names are matched without case, and lines may end in LF alone.
        QTest::newRow("both no") << QByteArray("[kestrel]\nreconnect=no\nsendpacing=no\n") << false << false;
        // Values, unlike names, are compared with case here. SendPacing is the telling column: its
        // default is on, so false shows that "YES" was read as off and not replaced by the
        // default.
        QTest::newRow("only exactly yes is on")
            << QByteArray("[Kestrel]\r\nReconnect=Yes\r\nSendPacing=YES\r\n") << false << false;
        // The reader has to tell an empty value from a missing key: SendPacing is off here but on
        // in the first row.
        QTest::newRow("an empty value is off, not missing")
            << QByteArray("[Kestrel]\r\nSendPacing=\r\n") << false << false;
    }
    void readsKestrelSwitches() {
        QFETCH(QByteArray, file);
        QFETCH(bool, reconnect);
        QFETCH(bool, sendPacing);
        QTemporaryDir folder;
        const OptionsFile options(write(folder, file));
        QCOMPARE(options.loadKestrel().reconnect, reconnect);
        QCOMPARE(options.loadKestrel().sendPacing, sendPacing);
    }

    // Notify follows the opposite rule to the two switches above: it stays on unless the value is
    // "no", in any case.
    void readsTheNotifySwitch_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("on");
        QTest::newRow("no key") << QByteArray("[Main]\r\nUsername=alice\r\n") << true;
        QTest::newRow("no") << QByteArray("[Main]\r\nUsername=alice\r\n[Kestrel]\r\nNotify=no\r\n") << false;
        QTest::newRow("No, LF lines") << QByteArray("[kestrel]\nnotify = No\n") << false;
        QTest::newRow("NO") << QByteArray("[Kestrel]\r\nNotify=NO\r\n") << false;
        QTest::newRow("yes") << QByteArray("[Kestrel]\r\nNotify=yes\r\n") << true;
        // Empty means on here, while an empty SendPacing means off.
        QTest::newRow("empty") << QByteArray("[Kestrel]\r\nNotify=\r\n") << true;
        QTest::newRow("other text") << QByteArray("[Kestrel]\r\nNotify=off\r\n") << true;
        // The same key under another section must not turn the switch off.
        QTest::newRow("in another section") << QByteArray("[Other]\r\nNotify=no\r\n") << true;
    }
    void readsTheNotifySwitch() {
        QFETCH(QByteArray, file);
        QFETCH(bool, on);
        QTemporaryDir folder;
        QCOMPARE(OptionsFile(write(folder, file)).loadKestrel().notify, on);
    }

    // Each of the four numbers falls back to its own default, so one bad or missing key leaves the
    // others as read.
    void readsTheFloodQuota_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QList<int>>("quota"); // bytes per unit, units, seconds, longest line
        QTest::newRow("missing: PvPGN's defaults")
            << QByteArray("[Kestrel]\r\nReconnect=yes\r\n") << QList<int>{40, 5, 5, 200};
        QTest::newRow("all four") << QByteArray("[Kestrel]\r\nQuotaBytesPerUnit=50\r\nQuotaUnits=8\r\n"
                                                "QuotaSeconds=10\r\nQuotaMaxLine=400\r\n")
                                  << QList<int>{50, 8, 10, 400};
        // Only the units change, from 5 to 6. The blanks around the number are dropped before it
        // is parsed.
        QTest::newRow("spaces and any case")
            << QByteArray("[kestrel]\nquotaunits = 6 \n") << QList<int>{40, 6, 5, 200};
        QTest::newRow("not numbers") << QByteArray("[Kestrel]\r\nQuotaUnits=many\r\nQuotaSeconds=\r\n")
                                     << QList<int>{40, 5, 5, 200};
        // All four are refused: 0 bytes per unit, a single unit, a negative time, and a line
        // length too big for a 32-bit int. The result is the defaults, not the nearest allowed
        // number.
        QTest::newRow("out of range")
            << QByteArray("[Kestrel]\r\nQuotaBytesPerUnit=0\r\nQuotaUnits=1\r\nQuotaSeconds=-1\r\n"
                          "QuotaMaxLine=99999999999\r\n")
            << QList<int>{40, 5, 5, 200};
        // Zero is a valid number of seconds, though it is refused for bytes per unit.
        QTest::newRow("no wait at all")
            << QByteArray("[Kestrel]\r\nQuotaSeconds=0\r\n") << QList<int>{40, 5, 0, 200};
    }
    void readsTheFloodQuota() {
        QFETCH(QByteArray, file);
        QFETCH(QList<int>, quota);
        QTemporaryDir folder;
        const FloodQuota read = OptionsFile(write(folder, file)).loadKestrel().quota;
        // The outer parentheses keep the commas in the braces from splitting the macro's
        // arguments. The order of the fields must match the order of the numbers in the rows.
        QCOMPARE((QList<int>{read.bytesPerUnit, read.units, read.seconds, read.maxLineBytes}), quota);
    }

    // Accepted values run from 0 to 10000000. Anything outside that range or not a number gives
    // 10000.
    void readsTheScrollback_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("lines");
        QTest::newRow("missing") << QByteArray("[Kestrel]\r\nReconnect=yes\r\n") << 10000;
        QTest::newRow("a number") << QByteArray("[Kestrel]\r\nScrollback=500\r\n") << 500;
        QTest::newRow("spaces and any case") << QByteArray("[kestrel]\nscrollback = 2000 \n") << 2000;
        QTest::newRow("0: every line") << QByteArray("[Kestrel]\r\nScrollback=0\r\n") << 0;
        QTest::newRow("the most") << QByteArray("[Kestrel]\r\nScrollback=10000000\r\n") << 10000000;
        // One above the limit goes back to the default of 10000 and is not cut down to 10000000.
        QTest::newRow("too many") << QByteArray("[Kestrel]\r\nScrollback=10000001\r\n") << 10000;
        QTest::newRow("negative") << QByteArray("[Kestrel]\r\nScrollback=-1\r\n") << 10000;
        QTest::newRow("not a number") << QByteArray("[Kestrel]\r\nScrollback=lots\r\n") << 10000;
        QTest::newRow("in another section") << QByteArray("[Other]\r\nScrollback=5\r\n") << 10000;
    }
    void readsTheScrollback() {
        QFETCH(QByteArray, file);
        QFETCH(int, lines);
        QTemporaryDir folder;
        QCOMPARE(OptionsFile(write(folder, file)).loadKestrel().scrollback, lines);
    }

    void aMissingFileGivesTheDefaults() {
        QTemporaryDir folder;
        // The folder "none" is never made, so neither the file nor its parent exists.
        const OptionsFile options(folder.filePath(QStringLiteral("none/kestrel.ini")));
        QCOMPARE(options.loadKestrel().reconnect, false);
        QCOMPARE(options.loadKestrel().sendPacing, true);
        QCOMPARE(options.loadKestrel().notify, true);
        QVERIFY(options.loadLog() == LogChoices());
    }

    void savesBesideTheOtherKeys() {
        QTemporaryDir folder;
        // The file starts without a [Log] or [Kestrel] section, and holds a comment and a foreign
        // section that both saves must leave alone.
        const QByteArray before("[Main]\r\nUsername=alice\r\n; a comment\r\n[Other]\r\nAutoBnet=yes\r\n");
        OptionsFile options(write(folder, before));
        LogChoices log;
        log.enabled = true;
        log.whispers = true;
        log.pagers = true;
        log.pager1 = QStringLiteral("alice");
        log.pager2 = QStringLiteral("two words");
        QVERIFY(options.saveLog(log));
        KestrelOptions kestrel;
        kestrel.reconnect = true;
        // SendPacing and Notify are set against their defaults, so a key that was not saved would
        // read back as true and fail.
        kestrel.sendPacing = false;
        kestrel.notify = false;
        // Only the units differ from the defaults. The other three numbers are still written out,
        // as 40, 5 and 200.
        kestrel.quota.units = 7;
        kestrel.highlightWords = QStringLiteral("pizza, ladder");
        // The blanks at both ends matter: a plain value is trimmed on reading, so this one has to
        // be saved in quotes to survive.
        kestrel.timeStampFormat = QStringLiteral(" hh:mm ");
        QVERIFY(options.saveKestrel(kestrel));

        const OptionsFile again(options.path());
        QVERIFY(again.loadLog() == log);
        QCOMPARE(again.loadKestrel().reconnect, true);
        QCOMPARE(again.loadKestrel().sendPacing, false);
        QCOMPARE(again.loadKestrel().notify, false);
        QVERIFY(again.loadKestrel().quota == kestrel.quota);
        QCOMPARE(again.loadKestrel().highlightWords, kestrel.highlightWords);
        QCOMPARE(again.loadKestrel().timeStampFormat, kestrel.timeStampFormat);
        // Compares the whole file: the old bytes come first and unchanged, then the two sections
        // in the order they were saved. A change in key order, line ends or quoting breaks this
        // comparison.
        QCOMPARE(readFile(options.path()),
                 before +
                     "[Log]\r\nEnabled=yes\r\nTalk=no\r\nEmote=no\r\nWhispers=yes\r\nJoinLeave=no\r\n"
                     "Info=no\r\nPagers=yes\r\nPager1=alice\r\nPager2=two words\r\n"
                     "[Kestrel]\r\nReconnect=yes\r\nSendPacing=no\r\nNotify=no\r\nQuotaBytesPerUnit=40\r\n"
                     "QuotaUnits=7\r\nQuotaSeconds=5\r\nQuotaMaxLine=200\r\nHighlightWords=pizza, ladder\r\n"
                     "TimeStampFormat=\" hh:mm \"\r\n");

        // The Configure dialog's words alone.
        QVERIFY(options.saveHighlightWords(QStringLiteral("pie")));
        QCOMPARE(OptionsFile(options.path()).loadKestrel().highlightWords, QStringLiteral("pie"));
        // Saving the words must not reset the other keys, so the time stamp saved earlier has to
        // be there still.
        QCOMPARE(OptionsFile(options.path()).loadKestrel().timeStampFormat, kestrel.timeStampFormat);
    }

    void readsTheTexts_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("highlightWords");
        QTest::addColumn<QString>("timeStampFormat");
        QTest::newRow("missing") << QByteArray("[Kestrel]\r\nReconnect=yes\r\n") << ""
                                 << "[hh:mm:ss] ";
        // Blanks at the ends of a plain value go, but the one inside "a, b" stays.
        QTest::newRow("plain") << QByteArray(
                                      "[Kestrel]\r\nHighlightWords= a, b \r\nTimeStampFormat=hh:mm\r\n")
                               << "a, b"
                               << "hh:mm";
        QTest::newRow("quoted keeps its blanks")
            << QByteArray("[Kestrel]\r\nTimeStampFormat=\"<hh:mm:ss> \"\r\n") << ""
            << "<hh:mm:ss> ";
        // Nothing after the equals sign gives the default stamp. The next row shows how to ask for
        // no stamp at all: a pair of quotes with nothing between them.
        QTest::newRow("empty: the default") << QByteArray("[Kestrel]\r\nTimeStampFormat=\r\n") << ""
                                            << "[hh:mm:ss] ";
        QTest::newRow("empty quotes: no stamp") << QByteArray("[Kestrel]\r\nTimeStampFormat=\"\"\r\n") << ""
                                                << "";
        // Quotes are removed only as a pair, so a single opening quote is part of the text.
        QTest::newRow("a lone quote stays") << QByteArray("[Kestrel]\r\nTimeStampFormat=\"hh\r\n") << ""
                                            << "\"hh";
        // The two escaped bytes are one accented letter in UTF-8. The hex escape ends at "l"
        // because that is no hex digit.
        QTest::newRow("UTF-8 words") << QByteArray("[Kestrel]\r\nHighlightWords=\xc3\xa9lodie\r\n")
                                     << QStringLiteral("\u00e9lodie") << "[hh:mm:ss] ";
    }
    void readsTheTexts() {
        QFETCH(QByteArray, file);
        QFETCH(QString, highlightWords);
        QFETCH(QString, timeStampFormat);
        QTemporaryDir folder;
        const KestrelOptions read = OptionsFile(write(folder, file)).loadKestrel();
        QCOMPARE(read.highlightWords, highlightWords);
        QCOMPARE(read.timeStampFormat, timeStampFormat);
    }

    void makesTheFolderOnFirstSave() {
        QTemporaryDir folder;
        // The folder "new" does not exist yet, so the save has to make it before it can write the
        // file.
        OptionsFile options(folder.filePath(QStringLiteral("new/kestrel.ini")));
        QVERIFY(options.saveKestrel(KestrelOptions()));
        QCOMPARE(OptionsFile(options.path()).loadKestrel().sendPacing, true);
        QCOMPARE(OptionsFile(options.path()).loadKestrel().notify, true);
    }
};

// Runs the tests under a QCoreApplication, so they need no display. The moc file is included below
// because the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestOptionsFile)
#include "tst_OptionsFile.moc"
