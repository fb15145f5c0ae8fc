#include "base/Colours.h"
#include "commands/HostLookup.h"
#include "support/RecordingChatSink.h"

#include <QHostInfo>
#include <QSignalSpy>
#include <QtTest>

class TestHostLookup : public QObject {
    Q_OBJECT
private slots:
    void looksUpAndPrintsInOrder_data() {
        QTest::addColumn<QString>("word");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("host name") << "localhost"
                                   << QStringList{"Looking up localhost...",
                                                  "Resolved localhost to 127.0.0.1..."};
        QTest::newRow("capitals are lowered")
            << "LocalHost" << QStringList{"Looking up localhost...", "Resolved localhost to 127.0.0.1..."};
        QTest::newRow("not a name nor an address")
            << "bcd"
            << QStringList{"Looking up bcd...", "String passed is an invalid IP.", "Resolved bcd to ..."};
        QTest::newRow("empty word") << QString()
                                    << QStringList{"Looking up ...", "String passed is an invalid IP.",
                                                   "Resolved  to ..."};
        QTest::newRow("five parts") << "1.2.3.4.5"
                                    << QStringList{"Looking up 1.2.3.4.5...",
                                                   "String passed is an invalid IP.",
                                                   "Resolved 1.2.3.4.5 to ..."};
        QTest::newRow("a part over 255")
            << "1.2.3.256"
            << QStringList{"Looking up 1.2.3.256...", "String passed is an invalid IP.",
                           "Resolved 1.2.3.256 to ..."};
        QTest::newRow("IPv6 is no IPv4")
            << "::1"
            << QStringList{"Looking up ::1...", "String passed is an invalid IP.", "Resolved ::1 to ..."};
        QTest::newRow("unresolvable name")
            << ".invalid" << QStringList{"Looking up .invalid...", "Resolved .invalid to ..."};
    }
    void looksUpAndPrintsInOrder() {
        QFETCH(QString, word);
        QFETCH(QStringList, lines);
        RecordingChatSink chat;
        HostLookup lookup(chat);
        QSignalSpy finished(&lookup, &HostLookup::finished);
        lookup.lookUpHost(word);
        QVERIFY(finished.count() == 1 || finished.wait(10000));
        QCOMPARE(chat.lines(), lines);
        for (const RecordingChatSink::Run& run : chat.runs) {
            if (run.text != QLatin1String("[ts] "))
                QCOMPARE(run.colour, Colour::Notice);
        }
        // Each line is one print of its own, with its time stamp.
        QCOMPARE(chat.runs.count(RecordingChatSink::Run{QStringLiteral("[ts] "), Colour::White}),
                 lines.size());
    }

    void anAddressGivesTheResolversName() {
        // Whatever this machine calls 127.0.0.1, the lookup prints it.
        const QHostInfo expected = QHostInfo::fromName(QStringLiteral("127.0.0.1"));
        RecordingChatSink chat;
        HostLookup lookup(chat);
        QSignalSpy finished(&lookup, &HostLookup::finished);
        lookup.lookUpHost(QStringLiteral("127.0.0.1"));
        QVERIFY(finished.wait(10000));
        const QString name = finished.first().at(1).toString();
        QCOMPARE(chat.lines().first(), QStringLiteral("Looking up 127.0.0.1..."));
        QCOMPARE(chat.lines().last(),
                 QStringLiteral("Resolved 127.0.0.1 to ") + name + QStringLiteral("..."));
        if (expected.hostName() != QLatin1String("127.0.0.1")) {
            QCOMPARE(name, expected.hostName());
            QCOMPARE(chat.lines().size(), 2);
        } else {
            QCOMPARE(chat.lines(), (QStringList{"Looking up 127.0.0.1...", "Call to gethostbyaddr failed.",
                                                "Resolved 127.0.0.1 to ..."}));
        }
    }

    void theWindowGoesOnWhileTheResolverWorks() {
        RecordingChatSink chat;
        HostLookup lookup(chat);
        QSignalSpy finished(&lookup, &HostLookup::finished);
        lookup.lookUpHost(QStringLiteral("localhost"));
        // Only the first line is there when the call returns; the answer comes through the event loop.
        QCOMPARE(chat.lines(), QStringList{"Looking up localhost..."});
        QVERIFY(finished.wait(10000));
        QCOMPARE(chat.lines().size(), 2);
    }

    void noAnswerAfterTheLookupHasGone() {
        RecordingChatSink chat;
        {
            HostLookup lookup(chat);
            lookup.lookUpHost(QStringLiteral("localhost"));
        }
        // Qt looks one name up once at a time and hands the answers back through the event loop in
        // order, so the answer to a second lookup of the name comes after the first one's.
        HostLookup later(chat);
        QSignalSpy finished(&later, &HostLookup::finished);
        later.lookUpHost(QStringLiteral("localhost"));
        QVERIFY(finished.wait(10000));
        QCOMPARE(chat.lines(), (QStringList{"Looking up localhost...", "Looking up localhost...",
                                            "Resolved localhost to 127.0.0.1..."}));
    }

    void hostNameRule_data() {
        QTest::addColumn<QString>("word");
        QTest::addColumn<bool>("hostName");
        for (const char* vowel : {"a", "e", "i", "o", "u", "y"})
            QTest::newRow(vowel) << QStringLiteral("xx%1.d").arg(QLatin1String(vowel)) << true;
        QTest::newRow("other letters") << "bcd.fgh" << false;
        QTest::newRow("digits and dots") << "10.0.0.1" << false;
        QTest::newRow("capital vowel") << "BCA" << false; // the word is lowered first
    }
    void hostNameRule() {
        QFETCH(QString, word);
        QFETCH(bool, hostName);
        QCOMPARE(HostLookup::isHostName(word), hostName);
    }

    void dottedAddress_data() {
        QTest::addColumn<QString>("word");
        QTest::addColumn<bool>("address");
        QTest::newRow("loopback") << "127.0.0.1" << true;
        QTest::newRow("all ones") << "255.255.255.255" << true;
        QTest::newRow("zeros") << "0.0.0.0" << true;
        QTest::newRow("three parts") << "127.0.1" << false;
        QTest::newRow("256") << "1.1.1.256" << false;
        QTest::newRow("trailing dot") << "1.1.1.1." << false;
        QTest::newRow("space") << "1.1.1.1 " << false;
        QTest::newRow("hex") << "0x7f.0.0.1" << false;
        QTest::newRow("wide digits") << QStringLiteral("1.1.1.\u0661") << false;
        QTest::newRow("empty") << QString() << false;
    }
    void dottedAddress() {
        QFETCH(QString, word);
        QFETCH(bool, address);
        QCOMPARE(HostLookup::isDottedAddress(word), address);
    }
};

QTEST_GUILESS_MAIN(TestHostLookup)
#include "tst_HostLookup.moc"
