/*
 * Checks a host lookup from the typed word to the printed lines, first with the machine's own
 * resolver and then with resolvers the tests supply. A recording chat sink keeps what is printed,
 * and a spy on the finished signal tells when a lookup is over. Resolvers work away from the
 * test's thread and their answers come back through the event loop, so a test has to run that loop
 * before it compares the last line. The final tests check the two word rules on their own: what
 * counts as a host name and what as a dotted address.
 */
#include "base/Colours.h"
#include "commands/HostLookup.h"
#include "support/RecordingChatSink.h"

#include <QHostInfo>
#include <QSignalSpy>
#include <QtTest>

#include <condition_variable>
#include <memory>
#include <mutex>

namespace {

// Guards the list of questions in theResolversAnswerIsPrinted, which a resolver appends to on
// another thread and the test reads on its own. As a function-local static, the mutex does not end
// with the test that used it.
std::mutex& questionsMutex() {
    static std::mutex mutex;
    return mutex;
}

// A resolver that holds every question until the test opens it, then answers 192.0.2.1.
class Gate : public std::enable_shared_from_this<Gate> {
public:
    // One question of the resolver; it keeps the gate for as long as it waits.
    std::function<QString(const QString&)> resolver() {
        // The captured shared pointer keeps the mutex and the condition alive for a call that
        // outlasts the test's own pointer. shared_from_this() needs a gate that a shared_ptr
        // already owns, so build it with make_shared.
        return [gate = shared_from_this()](const QString&) {
            std::unique_lock<std::mutex> lock(gate->m_mutex);
            // Counted before the wait, so questions() tells how many calls have arrived, answered
            // or not.
            ++gate->m_questions;
            // wait() gives the mutex up while it sleeps; otherwise questions() and open() would
            // block. The predicate lets a question that comes after open() through at once and
            // sends a spurious wake-up back to sleep.
            gate->m_opened.wait(lock, [&gate] { return gate->m_open; });
            return QStringLiteral("192.0.2.1");
        };
    }

    int questions() {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return m_questions;
    }
    void open() {
        const std::lock_guard<std::mutex> lock(m_mutex);
        // Set under the mutex, so a resolver between its check of m_open and its sleep cannot miss
        // the wake-up. Up to MaxOut calls may be waiting, hence notify_all.
        m_open = true;
        m_opened.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_opened;
    int m_questions = 0;
    bool m_open = false;
};

} // namespace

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
        // "bcd" holds no vowel, so it is taken for an address; it is not a dotted one either,
        // which gives the extra line and an empty result. The next four rows go the same way.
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
        // This word has vowels and so counts as a host name: a failed lookup ends in an empty
        // result without the line about an invalid IP.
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
        // A lookup may finish inside lookUpHost() itself. wait() would then look for a further
        // signal and time out, so the count is tested first.
        QVERIFY(finished.count() == 1 || finished.wait(10000));
        QCOMPARE(chat.lines(), lines);
        for (const RecordingChatSink::Run& run : chat.runs) {
            // The time stamp is a run of its own in white; the runs left over are the text, which
            // has the notice colour.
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
        // The second argument of finished is the result, here the name found for the address.
        const QString name = finished.first().at(1).toString();
        QCOMPARE(chat.lines().first(), QStringLiteral("Looking up 127.0.0.1..."));
        QCOMPARE(chat.lines().last(),
                 QStringLiteral("Resolved 127.0.0.1 to ") + name + QStringLiteral("..."));
        // For an address QHostInfo looks up the name, and hostName() gives the address back when
        // there is none. Both outcomes are valid, depending on the machine, so each has its own
        // expected lines.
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

    void theResolversAnswerIsPrinted_data() {
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("a name") << "Example.ORG"
                                << "192.0.2.7"
                                << QStringList{"Looking up example.org...",
                                               "Resolved example.org to 192.0.2.7..."};
        // A name without an address just ends in an empty result, while an address without a name
        // also prints a line about the failed call.
        QTest::newRow("a name without an address")
            << "example.org" << QString()
            << QStringList{"Looking up example.org...", "Resolved example.org to ..."};
        QTest::newRow("an address") << "192.0.2.7"
                                    << "host.example"
                                    << QStringList{"Looking up 192.0.2.7...",
                                                   "Resolved 192.0.2.7 to host.example..."};
        QTest::newRow("an address without a name")
            << "192.0.2.7" << QString()
            << QStringList{"Looking up 192.0.2.7...", "Call to gethostbyaddr failed.",
                           "Resolved 192.0.2.7 to ..."};
    }
    void theResolversAnswerIsPrinted() {
        QFETCH(QString, word);
        QFETCH(QString, answer);
        QFETCH(QStringList, lines);
        auto asked = std::make_shared<QStringList>();
        // Makes a resolver that notes which of the two kinds it is before the text it was asked,
        // so the test can tell them apart afterwards. The list is shared because both resolvers
        // and the test use it.
        const auto resolver = [asked, answer](const char* question) {
            return [asked, answer, question](const QString& text) {
                const std::lock_guard<std::mutex> lock(questionsMutex());
                asked->append(QLatin1String(question) + QLatin1Char(' ') + text);
                return answer;
            };
        };
        RecordingChatSink chat;
        // The first resolver turns a name into an address, the second an address into a name.
        HostLookup lookup(chat, {resolver("address of"), resolver("name of")});
        QSignalSpy finished(&lookup, &HostLookup::finished);
        lookup.lookUpHost(word);
        QVERIFY(finished.wait(10000));
        QCOMPARE(chat.lines(), lines);
        const std::lock_guard<std::mutex> lock(questionsMutex());
        // One lookup asks one resolver once, with the lowered word. "Example.ORG" gives "address
        // of example.org"; a dotted address has no vowel and gives a question starting with "name
        // of".
        QCOMPARE(asked->size(), 1);
        QCOMPARE(asked->constFirst().endsWith(word.toLower()), true);
        QCOMPARE(asked->constFirst().startsWith(QLatin1String("address of")),
                 HostLookup::isHostName(word.toLower()));
    }

    // The end of the run does not wait for a resolver that does not answer: its lookup is abandoned.
    void aLookupStillOutIsAbandonedWithItsObject() {
        auto gate = std::make_shared<Gate>();
        RecordingChatSink chat;
        {
            HostLookup lookup(chat, {gate->resolver(), gate->resolver()});
            lookup.lookUpHost(QStringLiteral("example.org"));
            // The object may go only after the resolver has the question; otherwise the test could
            // end the lookup before it was really out.
            QTRY_COMPARE(gate->questions(), 1);
        }
        // Gone while the resolver works; it answers afterwards, and nobody hears of it.
        gate->open();
        // lookupsOut() is static, so it still counts the abandoned lookup after its object is
        // gone.
        QTRY_COMPARE(HostLookup::lookupsOut(), 0);
        // Delivers whatever the late answer may have posted, so that a stray print would show in
        // the comparison below.
        QCoreApplication::sendPostedEvents();
        QCOMPARE(chat.lines(), QStringList{"Looking up example.org..."});
    }

    void tooManyLookupsOutAreRefused() {
        auto gate = std::make_shared<Gate>();
        RecordingChatSink chat;
        HostLookup lookup(chat, {gate->resolver(), gate->resolver()});
        QSignalSpy finished(&lookup, &HostLookup::finished);
        for (int i = 0; i < HostLookup::MaxOut; ++i)
            lookup.lookUpHost(QStringLiteral("host%1.example").arg(i));
        // The closed gate holds every call, so this count is reached only when MaxOut questions
        // wait at the same time and the limit is used up.
        QTRY_COMPARE(gate->questions(), HostLookup::MaxOut);
        chat.reset();
        lookup.lookUpHost(QStringLiteral("one.more.example"));
        QCOMPARE(chat.lines(),
                 (QStringList{"Looking up one.more.example...",
                              "Too many lookups wait for the resolver: this one was not started.",
                              "Resolved one.more.example to ..."}));
        // The refused lookup has finished inside the call; the others are still held by the gate.
        QCOMPARE(finished.count(), 1);
        // Once the resolver has answered, lookups go out again.
        gate->open();
        // The held lookups plus the refused one.
        QTRY_COMPARE(finished.count(), HostLookup::MaxOut + 1);
        QTRY_COMPARE(HostLookup::lookupsOut(), 0);
        chat.reset();
        lookup.lookUpHost(QStringLiteral("again.example"));
        // The gate stays open, so this question is answered without waiting. The spy already holds
        // earlier signals, and wait() looks for a new one.
        QVERIFY(finished.wait(10000));
        QCOMPARE(chat.lines(),
                 (QStringList{"Looking up again.example...", "Resolved again.example to 192.0.2.1..."}));
    }

    void hostNameRule_data() {
        QTest::addColumn<QString>("word");
        QTest::addColumn<bool>("hostName");
        // A single vowel among consonants is enough, and "y" counts as one.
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
        // The classic C address parsers also take three parts or hex; this rule wants exactly four
        // decimal parts.
        QTest::newRow("three parts") << "127.0.1" << false;
        QTest::newRow("256") << "1.1.1.256" << false;
        QTest::newRow("trailing dot") << "1.1.1.1." << false;
        QTest::newRow("space") << "1.1.1.1 " << false;
        QTest::newRow("hex") << "0x7f.0.0.1" << false;
        // U+0661 is a digit in Unicode but not one of 0 to 9, so a general digit test would
        // wrongly let it pass.
        QTest::newRow("wide digits") << QStringLiteral("1.1.1.\u0661") << false;
        QTest::newRow("empty") << QString() << false;
    }
    void dottedAddress() {
        QFETCH(QString, word);
        QFETCH(bool, address);
        QCOMPARE(HostLookup::isDottedAddress(word), address);
    }
};

// Lookups need a QCoreApplication for their event loop but no window system.
QTEST_GUILESS_MAIN(TestHostLookup)
#include "tst_HostLookup.moc"
