#include "settings/OptionsFile.h"
#include "support/TestFiles.h"

#include <QTemporaryDir>
#include <QtTest>

class TestOptionsFile : public QObject {
    Q_OBJECT

    static QString write(const QTemporaryDir& folder, const QByteArray& contents) {
        const QString path = folder.filePath(QStringLiteral("kestrel.ini"));
        return writeFile(path, contents) ? path : QString();
    }

private slots:
    void readsKestrelSwitches_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("reconnect");
        QTest::addColumn<bool>("sendPacing");
        QTest::newRow("missing keys") << QByteArray("[Main]\r\nUsername=a\r\n") << false << true;
        QTest::newRow("both yes") << QByteArray("[Kestrel]\r\nReconnect=yes\r\nSendPacing=yes\r\n") << true
                                  << true;
        QTest::newRow("both no") << QByteArray("[kestrel]\nreconnect=no\nsendpacing=no\n") << false << false;
        QTest::newRow("only exactly yes is on")
            << QByteArray("[Kestrel]\r\nReconnect=Yes\r\nSendPacing=YES\r\n") << false << false;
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

    void readsTheNotifySwitch_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("on");
        QTest::newRow("no key") << QByteArray("[Main]\r\nUsername=alice\r\n") << true;
        QTest::newRow("no") << QByteArray("[Main]\r\nUsername=alice\r\n[Kestrel]\r\nNotify=no\r\n") << false;
        QTest::newRow("No, LF lines") << QByteArray("[kestrel]\nnotify = No\n") << false;
        QTest::newRow("NO") << QByteArray("[Kestrel]\r\nNotify=NO\r\n") << false;
        QTest::newRow("yes") << QByteArray("[Kestrel]\r\nNotify=yes\r\n") << true;
        QTest::newRow("empty") << QByteArray("[Kestrel]\r\nNotify=\r\n") << true;
        QTest::newRow("other text") << QByteArray("[Kestrel]\r\nNotify=off\r\n") << true;
        QTest::newRow("in another section") << QByteArray("[Other]\r\nNotify=no\r\n") << true;
    }
    void readsTheNotifySwitch() {
        QFETCH(QByteArray, file);
        QFETCH(bool, on);
        QTemporaryDir folder;
        QCOMPARE(OptionsFile(write(folder, file)).loadKestrel().notify, on);
    }

    void aMissingFileGivesTheDefaults() {
        QTemporaryDir folder;
        const OptionsFile options(folder.filePath(QStringLiteral("none/kestrel.ini")));
        QCOMPARE(options.loadKestrel().reconnect, false);
        QCOMPARE(options.loadKestrel().sendPacing, true);
        QCOMPARE(options.loadKestrel().notify, true);
        QVERIFY(options.loadLog() == LogChoices());
    }

    void savesBesideTheOtherKeys() {
        QTemporaryDir folder;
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
        kestrel.sendPacing = false;
        kestrel.notify = false;
        QVERIFY(options.saveKestrel(kestrel));

        const OptionsFile again(options.path());
        QVERIFY(again.loadLog() == log);
        QCOMPARE(again.loadKestrel().reconnect, true);
        QCOMPARE(again.loadKestrel().sendPacing, false);
        QCOMPARE(again.loadKestrel().notify, false);
        QCOMPARE(readFile(options.path()),
                 before + "[Log]\r\nEnabled=yes\r\nTalk=no\r\nEmote=no\r\nWhispers=yes\r\nJoinLeave=no\r\n"
                          "Info=no\r\nPagers=yes\r\nPager1=alice\r\nPager2=two words\r\n"
                          "[Kestrel]\r\nReconnect=yes\r\nSendPacing=no\r\nNotify=no\r\n");
    }

    void makesTheFolderOnFirstSave() {
        QTemporaryDir folder;
        OptionsFile options(folder.filePath(QStringLiteral("new/kestrel.ini")));
        QVERIFY(options.saveKestrel(KestrelOptions()));
        QCOMPARE(OptionsFile(options.path()).loadKestrel().sendPacing, true);
        QCOMPARE(OptionsFile(options.path()).loadKestrel().notify, true);
    }
};

QTEST_GUILESS_MAIN(TestOptionsFile)
#include "tst_OptionsFile.moc"
