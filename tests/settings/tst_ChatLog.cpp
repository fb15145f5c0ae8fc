/*
 * Writes chat lines through a log into a temporary folder and reads the files back, checking their
 * text, their place and their access rights. Bench holds the log with its sink and a clock that
 * stands still, and gives the path of the day's file. The server has to be set before the channel,
 * because setting it goes back to the server's own log. safePart, which makes one folder name of a
 * server or channel name, is tested alone and through the paths of written files. The failure
 * tests put something in the way and expect a single red chat line.
 */
#include "base/Colours.h"
#include "settings/ChatLog.h"
#include "support/RecordingChatSink.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/mount.h>
#include <sys/stat.h>

namespace {

// The stamp [09:08:07] and the file name 2024-03-05.log follow from this moment. Its one-digit
// month, day and hour make the tests check the leading zeros too.
const QDateTime When(QDate(2024, 3, 5), QTime(9, 8, 7));

// Gives the permission bits with the file type masked off, or -1 if the path cannot be examined.
// As -1 equals no mode, a missing file fails the comparison.
int mode(const QString& path) {
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return -1;
    return int(info.st_mode & 07777);
}

// Turns on all the choices used for kinds of event, but not pagers, so a line is logged for its
// kind and not for a word in it.
LogChoices everything() {
    LogChoices choices;
    choices.enabled = choices.talk = choices.emote = choices.whispers = choices.joinLeave = choices.info =
        true;
    return choices;
}

} // namespace

class TestChatLog : public QObject {
    Q_OBJECT

    struct Bench {
        // Declared first and so destroyed last: the log goes before the folder it writes to and
        // the sink it reports to. The folder logs inside it is not made here; the log has to make
        // it.
        QTemporaryDir root;
        RecordingChatSink chat;
        // The clock says When, and counts how often it is read.
        int clockReads = 0;
        // The lambda holds a pointer to this Bench, so the object must stay where it was
        // constructed.
        ChatLog log{root.filePath(QStringLiteral("logs")), chat, [this] {
                        ++clockReads;
                        return When;
                    }};

        Bench() {
            log.setServer(QStringLiteral("chat.example.org"));
            log.setChannel(QStringLiteral("Op Kestrel"));
        }
        // Follows the log's current server and channel, so the same call gives another path after
        // setChannel.
        QString file() const { return log.filePath(When.date()); }
        // One event of each kind, and a talk line with a pager word.
        void recordOneOfEach() {
            // No time is passed with these records, so the log has to ask its clock, which
            // clockReads counts.
            log.record(LogEvent::Talk, QStringLiteral("<bob> hi"));
            log.record(LogEvent::Emote, QStringLiteral("*bob waves*"));
            log.record(LogEvent::Whisper, QStringLiteral("<from bob> psst"));
            log.record(LogEvent::JoinLeave, QStringLiteral("bob left the channel."));
            log.record(LogEvent::Info, QStringLiteral("Welcome to Battle.net!"));
            log.record(LogEvent::Talk, QStringLiteral("<carol> where is Alice?"));
        }
    };

private slots:
    void theChosenEventsOnly_data() {
        QTest::addColumn<LogChoices>("choices");
        QTest::addColumn<QStringList>("logged");
        const QStringList all = {"<bob> hi",
                                 "*bob waves*",
                                 "<from bob> psst",
                                 "bob left the channel.",
                                 "Welcome to Battle.net!",
                                 "<carol> where is Alice?"};
        // One object is changed from row to row, so a row takes over what the rows before it have
        // set, unless it starts again from LogChoices(). Moving a row can change what it tests.
        LogChoices choices = everything();
        QTest::newRow("everything") << choices << all;
        choices.enabled = false;
        QTest::newRow("everything chosen, logging off") << choices << QStringList();
        choices = LogChoices();
        choices.enabled = true;
        QTest::newRow("nothing chosen") << choices << QStringList();
        choices.talk = true;
        QTest::newRow("talk") << choices << QStringList{"<bob> hi", "<carol> where is Alice?"};
        choices.talk = false;
        choices.emote = choices.joinLeave = true;
        QTest::newRow("emote and join/leave")
            << choices << QStringList{"*bob waves*", "bob left the channel."};
        choices = LogChoices();
        choices.enabled = choices.whispers = choices.info = true;
        QTest::newRow("whispers and info")
            << choices << QStringList{"<from bob> psst", "Welcome to Battle.net!"};
        choices = LogChoices();
        choices.enabled = choices.pagers = true;
        // The blanks around the word are trimmed and case is ignored, so it finds Alice in carol's
        // line. Talk itself is off, so bob's greeting stays out.
        choices.pager2 = QStringLiteral(" alice ");
        QTest::newRow("pagers: a line with a pager word, ignoring case")
            << choices << QStringList{"<carol> where is Alice?"};
        // Nothing is left of this word after trimming. It must count as no word at all, because an
        // empty text is contained in any line.
        choices.pager2 = QStringLiteral("   ");
        QTest::newRow("pagers without words") << choices << QStringList();
        choices.pagers = false;
        choices.pager1 = QStringLiteral("alice");
        QTest::newRow("pager words while pagers are off") << choices << QStringList();
    }
    void theChosenEventsOnly() {
        QFETCH(LogChoices, choices);
        QFETCH(QStringList, logged);
        Bench bench;
        bench.log.setChoices(choices);
        bench.recordOneOfEach();
        if (logged.isEmpty()) {
            // When no event is chosen, not even an empty file may be made.
            QVERIFY(!QFileInfo::exists(bench.file()));
        } else {
            QString expected;
            for (const QString& line : logged)
                expected += QStringLiteral("[09:08:07] ") + line + QLatin1Char('\n');
            QCOMPARE(readText(bench.file()), expected);
        }
        QCOMPARE(bench.chat.text(), QString());
        // The time is read for a written line only.
        QCOMPARE(bench.clockReads, logged.size());
    }

    void aFileADayPerServerAndChannelPrivateToTheUser() {
        Bench bench;
        bench.log.setChoices(everything());
        const QString folder = bench.root.filePath(QStringLiteral("logs"));
        bench.log.record(LogEvent::Talk, QStringLiteral("<bob> one"), When);
        // The time passed in decides both the stamp and the file: 60 seconds later gives 09:09:07
        // in the same file, a day later a new one. One log object has to change files between
        // calls.
        bench.log.record(LogEvent::Talk, QStringLiteral("<bob> two"), When.addSecs(60));
        bench.log.record(LogEvent::Talk, QStringLiteral("<bob> next day"), When.addDays(1));
        bench.log.setChannel(QStringLiteral("Elsewhere"));
        bench.log.record(LogEvent::Talk, QStringLiteral("<bob> moved"), When.addDays(1));

        const QString channel = folder + QStringLiteral("/chat.example.org/Op Kestrel");
        QCOMPARE(readText(channel + QStringLiteral("/2024-03-05.log")),
                 QStringLiteral("[09:08:07] <bob> one\n[09:09:07] <bob> two\n"));
        QCOMPARE(readText(channel + QStringLiteral("/2024-03-06.log")),
                 QStringLiteral("[09:08:07] <bob> next day\n"));
        QCOMPARE(readText(folder + QStringLiteral("/chat.example.org/Elsewhere/2024-03-06.log")),
                 QStringLiteral("[09:08:07] <bob> moved\n"));
        // Each folder the log made is checked, not just the innermost, and the modes are compared
        // exactly, so a single bit for group or others fails the test.
        for (const QString& made : {folder, folder + QStringLiteral("/chat.example.org"), channel})
            QCOMPARE(mode(made), 0700);
        QCOMPARE(mode(channel + QStringLiteral("/2024-03-05.log")), 0600);
    }

    void anExistingLogIsAppendedTo() {
        Bench bench;
        bench.log.setChoices(everything());
        bench.log.record(LogEvent::Info, QStringLiteral("first run"), When);
        // A second log on the same folder plays the next run of the program while the first still
        // exists. It is given no clock, which does not matter here because its record carries a
        // time.
        ChatLog second(bench.root.filePath(QStringLiteral("logs")), bench.chat);
        second.setChoices(everything());
        second.setServer(QStringLiteral("chat.example.org"));
        second.setChannel(QStringLiteral("Op Kestrel"));
        second.record(LogEvent::Info, QStringLiteral("second run"), When);
        QCOMPARE(readText(bench.file()), QStringLiteral("[09:08:07] first run\n[09:08:07] second run\n"));
    }

    void noLineCanForgeAnother() {
        Bench bench;
        bench.log.setChoices(everything());
        // CR LF becomes one sign, U+2028 the same sign and the control character U+FFFD. The false
        // stamp stays in the middle of bob's line, and the one line feed in the file is the one
        // that ends the entry.
        bench.log.record(LogEvent::Talk, QStringLiteral("<bob> hi\r\n[09:00:00] <admin> x\u2028y\x01z"),
                         When);
        QCOMPARE(readText(bench.file()),
                 QStringLiteral("[09:08:07] <bob> hi\u21B5[09:00:00] <admin> x\u21B5y\uFFFDz\n"));
    }

    void safePart_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("part");
        QTest::newRow("plain") << "Op Kestrel"
                               << "Op Kestrel";
        QTest::newRow("plain with an underscore") << "a_b"
                                                  << "a_b";
        // A dot is escaped where it leads the name, which already rules out the results . and ..
        // as well as hidden folders. A slash is escaped wherever it stands.
        QTest::newRow("up and over") << "../x"
                                     << "%2E.%2Fx";
        QTest::newRow("dot dot") << ".."
                                 << "%2E.";
        QTest::newRow("dot") << "."
                             << "%2E";
        QTest::newRow("hidden") << ".hidden"
                                << "%2Ehidden";
        QTest::newRow("a dot further on") << "a.b."
                                          << "a.b.";
        QTest::newRow("slash") << "a/b"
                               << "a%2Fb";
        QTest::newRow("backslash") << "a\\b"
                                   << "a%5Cb";
        QTest::newRow("percent") << "100%"
                                 << "100%25";
        // The percent sign is itself escaped, so this name gives a%252Fb and cannot meet the part
        // of a/b, which is a%2Fb.
        QTest::newRow("an escape's look-alike") << "a%2Fb"
                                                << "a%252Fb";
        QTest::newRow("absolute") << "/etc/passwd"
                                  << "%2Fetc%2Fpasswd";
        QTest::newRow("line breaks") << "a\r\nb"
                                     << "a%0D%0Ab";
        // Escapes are made byte by byte from the UTF-8 form, so the single character 0x85 gives
        // two of them, %C2%85.
        QTest::newRow("tab, NUL, DEL, C1")
            << QStringLiteral("a\tb") + QChar(0) + QChar(0x7F) + QChar(0x85) << "a%09b%00%7F%C2%85";
        // A bare percent sign is free for this use: one in a name comes out as %25, and the other
        // escapes have more characters after the sign.
        QTest::newRow("empty") << ""
                               << "%";
        QTest::newRow("letters kept")
            << QStringLiteral("Kanal \u00e9\U0001F600") << QStringLiteral("Kanal \u00e9\U0001F600");
        // Half a surrogate pair has no UTF-8 form, so its code unit is written out instead. This
        // also keeps different halves apart.
        QTest::newRow("a lone surrogate") << (QStringLiteral("a") + QChar(0xD800)) << "a%uD800";
        // At two bytes a letter this is exactly 200 bytes, the most that passes uncut.
        QTest::newRow("200 bytes") << QString(100, QChar(0xE9)) << QString(100, QChar(0xE9));
    }
    void safePart() {
        QFETCH(QString, name);
        QFETCH(QString, part);
        QCOMPARE(ChatLog::safePart(name), part);
    }

    // Different names never share a folder, however alike their parts would be made.
    void differentNamesGetDifferentParts() {
        // The names are picked to meet if a rule were missing. For example, a%uD800 is what the
        // lone surrogate turns into, and a%~ holds the mark that a cut name carries.
        const QStringList names = {"a/b",
                                   "a\\b",
                                   "a_b",
                                   "a%2Fb",
                                   "a%5Cb",
                                   "a%b",
                                   "",
                                   ".",
                                   "..",
                                   "%",
                                   "_",
                                   "_.",
                                   "%2E",
                                   ".server",
                                   "server",
                                   "a\nb",
                                   "a\rb",
                                   QStringLiteral("a") + QChar(0xD800),
                                   QStringLiteral("a") + QChar(0xD801),
                                   "a%uD800",
                                   "a%~"};
        // Goes from a part to the name that produced it, so a clash can be reported with both
        // names.
        QHash<QString, QString> owners;
        for (const QString& name : names) {
            const QString part = ChatLog::safePart(name);
            QVERIFY2(
                !owners.contains(part),
                qPrintable(
                    QStringLiteral("\"%1\" and \"%2\" share \"%3\"").arg(owners.value(part), name, part)));
            owners.insert(part, name);
        }
    }

    // A part is at most 200 bytes of UTF-8; a longer name is cut, and names alike up to the cut still
    // get parts of their own.
    void longNamesAreCutButKeptApart_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("other");
        const QString smiley = QStringLiteral("\U0001F600");
        // Both names of a row come to more than 200 bytes and differ near the end or in length:
        // 300 and 301 bytes here, 300 and 299 in the next row, 300 each for the escapes of three
        // bytes, and 240 and 237 for the pairs of four bytes.
        QTest::newRow("ASCII") << QString(300, QLatin1Char('c')) << QString(301, QLatin1Char('c'));
        QTest::newRow("two bytes a letter")
            << QString(150, QChar(0xE9)) << QString(149, QChar(0xE9)) + QLatin1Char('x');
        QTest::newRow("escapes") << QString(100, QLatin1Char('/')) << QString(99, QLatin1Char('/')) + "\\";
        QTest::newRow("surrogate pairs") << smiley.repeated(60) << smiley.repeated(59) + "x";
    }
    void longNamesAreCutButKeptApart() {
        QFETCH(QString, name);
        QFETCH(QString, other);
        const QString part = ChatLog::safePart(name);
        QVERIFY2(part.toUtf8().size() <= 200, qPrintable(part));
        // The cut may not throw away much more than it has to; this keeps the readable beginning
        // of the name long.
        QVERIFY(part.toUtf8().size() > 150);
        QVERIFY(part != ChatLog::safePart(other));
        // The same name must give the same part each time, or the log of one channel would be
        // spread over several folders.
        QCOMPARE(ChatLog::safePart(name), part);
        // The cut falls where a character or an escape begins.
        const QString head = part.left(part.indexOf(QStringLiteral("%~")));
        // A cut through the middle of a pair would leave its high half at the end.
        QVERIFY(!head.isEmpty() && !head.back().isHighSurrogate());
        // An escape such as %2F is three characters long. If the cut left %2, there would be two
        // characters from the last percent sign on, and the check would fail.
        const qsizetype lastEscape = head.lastIndexOf(QLatin1Char('%'));
        QVERIFY(lastEscape < 0 || head.size() - lastEscape >= 3);
    }

    void hostileNamesStayInsideTheLogFolder_data() {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("channel");
        QTest::newRow("up") << "chat.example.org"
                            << "../../../escaped";
        QTest::newRow("slashes") << "a/../../b"
                                 << "c/../../d";
        QTest::newRow("dots") << ".."
                              << "..";
        QTest::newRow("controls") << "srv\n" << QStringLiteral("ch\r\n\x1b[31m");
        QTest::newRow("empty") << ""
                               << "";
    }
    void hostileNamesStayInsideTheLogFolder() {
        QFETCH(QString, server);
        QFETCH(QString, channel);
        Bench bench;
        bench.log.setChoices(everything());
        bench.log.setServer(server);
        bench.log.setChannel(channel);
        bench.log.record(LogEvent::Talk, QStringLiteral("<bob> hi"), When);
        // A canonical path is empty as long as the folder does not exist, so it is asked for after
        // the record that makes the folders. It has links and .. resolved, so the comparison is
        // made on the real place of the file.
        const QString folder = QFileInfo(bench.root.filePath(QStringLiteral("logs"))).canonicalFilePath();
        const QFileInfo written(bench.file());
        QVERIFY2(written.exists(), qPrintable(bench.file()));
        // Exactly three levels below the log folder: server, channel, day.
        QCOMPARE(written.canonicalFilePath().section(QLatin1Char('/'), 0, -4), folder);
        for (const QString& part :
             written.canonicalFilePath().mid(folder.size() + 1).split(QLatin1Char('/'))) {
            QVERIFY(part != QLatin1String(".") && part != QLatin1String(".."));
            for (QChar c : part)
                QVERIFY(c.category() != QChar::Other_Control);
        }
        QCOMPARE(bench.chat.text(), QString());
    }

    // Lines before the first channel go to the server's own log, which no channel's log can meet, be
    // the channel named as it may.
    void theServerLogIsNoChannelsLog_data() {
        QTest::addColumn<QString>("channel");
        QTest::newRow("server") << "server";
        QTest::newRow(".server") << ".server";
        QTest::newRow("_server") << "_server";
        QTest::newRow("Op Kestrel") << "Op Kestrel";
    }
    void theServerLogIsNoChannelsLog() {
        QFETCH(QString, channel);
        Bench bench;
        bench.log.setChoices(everything());
        // Bench has already set a channel. Setting the server, even to the same name, must leave
        // it, or the first line would land in Op Kestrel.
        bench.log.setServer(QStringLiteral("chat.example.org"));
        bench.log.record(LogEvent::Info, QStringLiteral("Welcome to Battle.net!"), When);
        bench.log.setChannel(channel);
        bench.log.record(LogEvent::Talk, QStringLiteral("<bob> in the channel"), When);
        // Going back has to continue the file begun before the channel was joined, so both welcome
        // lines are expected in it.
        bench.log.setServerLog();
        bench.log.record(LogEvent::Info, QStringLiteral("Welcome back"), When);

        const QString server = bench.root.filePath(QStringLiteral("logs/chat.example.org"));
        QCOMPARE(readText(server + QStringLiteral("/.server/2024-03-05.log")),
                 QStringLiteral("[09:08:07] Welcome to Battle.net!\n[09:08:07] Welcome back\n"));
        // The channel .server becomes the folder %2Eserver. As safePart lets no name begin with a
        // dot, the folder .server remains the server's own.
        QCOMPARE(readText(server + QLatin1Char('/') + ChatLog::safePart(channel) +
                          QStringLiteral("/2024-03-05.log")),
                 QStringLiteral("[09:08:07] <bob> in the channel\n"));
        QCOMPARE(mode(server + QStringLiteral("/.server")), 0700);
        QCOMPARE(bench.chat.text(), QString());
    }

    void aFailedWriteTurnsLoggingOffWithOneRedLine_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("why");
        QTest::newRow("a link to a device") << "device"
                                            << "not a regular file";
        QTest::newRow("a FIFO in the day's place") << "fifo"
                                                   << "not a regular file";
        QTest::newRow("a file where a folder belongs") << "blocked"
                                                       << "its folder cannot be made";
    }
    void aFailedWriteTurnsLoggingOffWithOneRedLine() {
        QFETCH(QString, how);
        QFETCH(QString, why);
        Bench bench;
        bench.log.setChoices(everything());
        // Worked out while the channel is still Op Kestrel. Nothing exists on disk yet, so each
        // case can put its obstacle in place before the first record.
        const QString channel = QFileInfo(bench.file()).absolutePath();
        if (how == QLatin1String("device")) {
            // Writes to /dev/full fail as on a full disk; a device is no log, full or not.
            QVERIFY(QDir().mkpath(channel));
            QVERIFY(QFile::link(QStringLiteral("/dev/full"), bench.file()));
        } else if (how == QLatin1String("fifo")) {
            QVERIFY(QDir().mkpath(channel));
            // Opening a FIFO for writing normally waits until someone reads from it, so a log that
            // simply opened the path would hang here.
            QVERIFY(putInTheWay(bench.file(), InTheWay::Fifo));
        } else {
            // The server's folder is made, but a plain file takes the place where the channel's
            // folder belongs.
            QVERIFY(QDir().mkpath(QFileInfo(channel).absolutePath()));
            QFile blocker(channel);
            QVERIFY(blocker.open(QIODevice::WriteOnly));
        }
        bench.log.record(LogEvent::Talk, QStringLiteral("<bob> one"), When);
        bench.log.record(LogEvent::Talk, QStringLiteral("<bob> two"), When);
        bench.log.setChoices(everything()); // choosing again does not bring it back in this run
        // Nothing stands in the way of this channel's file, so the third line would be written if
        // a change of channel brought logging back.
        bench.log.setChannel(QStringLiteral("Elsewhere"));
        bench.log.record(LogEvent::Talk, QStringLiteral("<bob> three"), When);

        QVERIFY(bench.log.isStopped());
        QCOMPARE(bench.chat.lines().size(), 1);
        QCOMPARE(bench.chat.runs.last().colour, Colour::Red);
        QVERIFY2(bench.chat.text().startsWith(QStringLiteral("The chat log cannot be written to ")),
                 qPrintable(bench.chat.text()));
        QVERIFY2(
            bench.chat.text().endsWith(QStringLiteral(" (") + why +
                                       QStringLiteral("); logging is off until Kestrel starts again.\r\n")),
            qPrintable(bench.chat.text()));
        // The path is now that of the channel Elsewhere, where the third line would have gone.
        QVERIFY(!QFileInfo::exists(bench.file()));
    }

    // A small file system that fills up while the log is written.
    void aFileSystemThatFillsUp() {
        QTemporaryDir root;
        const QByteArray mountPoint = QFile::encodeName(root.path());
        // Covers the temporary folder with a file system of 64 KiB, so that the log can fill it
        // without using up the machine's disk.
        if (::mount("tmpfs", mountPoint.constData(), "tmpfs", 0, "size=64k") != 0)
            QSKIP(
                "cannot mount a small tmpfs here (this needs root); the device-full case covers the failure");
        // Declared after root and before the log, so on any return, a failed check included, the
        // log goes first, then the mount, then the folder. MNT_DETACH takes the mount away even
        // while a file on it is open.
        struct Unmount {
            QByteArray path;
            ~Unmount() { ::umount2(path.constData(), MNT_DETACH); }
        } unmount{mountPoint};

        RecordingChatSink chat;
        ChatLog log(root.filePath(QStringLiteral("logs")), chat);
        log.setChoices(everything());
        log.setServer(QStringLiteral("s"));
        log.setChannel(QStringLiteral("c"));
        const QString line = QStringLiteral("<bob> ") + QString(200, QLatin1Char('x'));
        int written = 0;
        // The bound of 10000 ends the loop if the log does not stop by itself. A line takes 11
        // bytes of stamp, 206 of text and a line feed, 218 in all, so 64 KiB cannot hold more than
        // 300.
        for (; written < 10000 && !log.isStopped(); ++written)
            log.record(LogEvent::Talk, line, When);
        QVERIFY(log.isStopped());
        QVERIFY(written > 10);
        // Records after the stop must add neither a second red line nor any text to the file.
        for (int i = 0; i < 10; ++i)
            log.record(LogEvent::Talk, line, When);
        QCOMPARE(chat.lines().size(), 1);
        QCOMPARE(chat.runs.last().colour, Colour::Red);
        QVERIFY2(chat.text().contains(QStringLiteral(" (disk full); ")), qPrintable(chat.text()));
        // What was written before is there, in whole lines only: the line that did not fit is not torn.
        const QString whole = QStringLiteral("[09:08:07] ") + line + QLatin1Char('\n');
        // The loop adds one for the record that failed before it sees that the log has stopped, so
        // the file holds one line less than written says.
        QCOMPARE(readText(log.filePath(When.date())), whole.repeated(written - 1));
    }

    // The stamp takes the chat view's format; an empty one writes none, and nothing in a format can
    // break a line.
    void theStampTakesTheFormat_data() {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("line");
        // The blank after the time belongs to the format; the log puts nothing of its own between
        // the stamp and the text.
        QTest::newRow("hours and minutes") << "hh:mm "
                                           << "09:08 <bob> hi\n";
        QTest::newRow("with the date") << "<yyyy-MM-dd hh:mm:ss> "
                                       << "<2024-03-05 09:08:07> <bob> hi\n";
        QTest::newRow("none") << ""
                              << "<bob> hi\n";
    }
    void theStampTakesTheFormat() {
        QFETCH(QString, format);
        QFETCH(QString, line);
        Bench bench;
        bench.log.setChoices(everything());
        bench.log.setTimeStampFormat(format);
        bench.log.record(LogEvent::Talk, QStringLiteral("<bob> hi"), When);
        QCOMPARE(readText(bench.file()), line);
    }
};

// None of these tests needs a window, so a QCoreApplication is enough and they run without a
// display.
QTEST_GUILESS_MAIN(TestChatLog)
#include "tst_ChatLog.moc"
