/*
 * Writes log files into a temporary folder and checks which lines ChatLogTail::lastLines gives
 * back: how odd bytes are decoded, how several days are joined, and what becomes of large files
 * and of entries that are no regular files. One test lets ChatLog write the folder itself and
 * reads it back through existingChannelFolder, so that writer and reader are held to the same
 * form. The last test checks what ChatLogTail::show prints into a recording sink.
 */
#include "settings/ChatLogTail.h"

#include "base/Colours.h"
#include "base/LogChoices.h"
#include "settings/ChatLog.h"
#include "support/RecordingChatSink.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

class TestChatLogTail : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;

    QString file(const char* name) const { return m_dir->filePath(QLatin1String(name)); }

private slots:
    // QtTest calls this before each test function and again before each data row, so every row
    // starts with an empty folder. Replacing the pointer deletes the folder of the row before,
    // with its files.
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
    }

    // One day's log with what a log can hold besides whole lines.
    void oddLines_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("whole lines") << QByteArray("[10:00:00] <bob> one\n[10:00:01] <bob> two\n")
                                     << QStringList{"[10:00:00] <bob> one", "[10:00:01] <bob> two"};
        // Lines of nothing but spaces and tabs are dropped like empty ones, so they use up none of
        // the count asked for.
        QTest::newRow("empty and blank lines")
            << QByteArray("\n\none\n \t \n\r\ntwo\n\n") << QStringList{"one", "two"};
        QTest::newRow("CR LF ends") << QByteArray("one\r\ntwo\r\n") << QStringList{"one", "two"};
        QTest::newRow("last line cut short")
            << QByteArray("one\ntwo, cut sh") << QStringList{"one", "two, cut sh"};
        // The byte C3 opens a two-byte UTF-8 letter whose second byte is missing. The line is
        // therefore not valid UTF-8, and the byte is expected back as the single letter U+00C3.
        QTest::newRow("cut inside a UTF-8 letter")
            << QByteArray("one\ncaf\xc3") << QStringList{"one", QStringLiteral("caf\u00c3")};
        // The choice of decoding is made line by line: the first line falls back to Windows-1252,
        // where 80 is the euro sign, while the second is valid UTF-8 and keeps its two-byte
        // letter.
        QTest::newRow("not UTF-8") << QByteArray("<bob> caf\xe9 \x80\n<bob> caf\xc3\xa9\n")
                                   << QStringList{QStringLiteral("<bob> caf\u00e9 \u20ac"),
                                                  QStringLiteral("<bob> caf\u00e9")};
        // A CR that is not part of a line end shows as U+21B5, and the escape character as U+FFFD.
        // The "[31m" after it stays as plain text.
        QTest::newRow("control characters")
            << QByteArray("a\rb\x1b[31m\n") << QStringList{QStringLiteral("a\u21b5b\ufffd[31m")};
        // The length is given because a QByteArray made from the bare literal would end at the
        // NUL, leaving just "a".
        QTest::newRow("a NUL byte") << QByteArray("a\0b\n", 4) << QStringList{QStringLiteral("a\ufffdb")};
        QTest::newRow("empty file") << QByteArray() << QStringList();
        QTest::newRow("only line ends") << QByteArray("\n\r\n\n") << QStringList();
    }
    void oddLines() {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, lines);
        QVERIFY(writeFile(file("2024-03-05.log"), bytes));
        // 200 is more than any row holds, so the count never cuts the result here.
        QCOMPARE(ChatLogTail::lastLines(m_dir->path(), 200), lines);
    }

    // The newest lines, oldest first, from the newest days back; files of other names are not logs.
    void lastLinesAcrossDays_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("from the newest day") << 2 << QStringList{"d3 a", "d3 b"};
        // The newest day holds two lines, so one more is taken from the day before, and that is
        // its last line, "d2 b". It still comes first in the result.
        QTest::newRow("into the day before") << 3 << QStringList{"d2 b", "d3 a", "d3 b"};
        QTest::newRow("all") << 200 << QStringList{"d1 a", "d2 a", "d2 b", "d3 a", "d3 b"};
        QTest::newRow("none asked") << 0 << QStringList();
    }
    void lastLinesAcrossDays() {
        QFETCH(int, count);
        QFETCH(QStringList, lines);
        QVERIFY(writeFile(file("2024-01-31.log"), "d1 a\n"));
        QVERIFY(writeFile(file("2024-02-01.log"), "d2 a\nd2 b\n"));
        // The blank line must not count: with 2 asked for, both "d3 a" and "d3 b" are expected.
        QVERIFY(writeFile(file("2024-02-02.log"), "d3 a\n\nd3 b\n"));
        // These names, and the folder below, sort after the real logs, so a loose match on names
        // would meet them first.
        QVERIFY(writeFile(file("2099-12-31.log.bak"), "not a log\n"));
        QVERIFY(writeFile(file("notes.txt"), "not a log\n"));
        QVERIFY(writeFile(file("9999-99-99.txt"), "not a log\n"));
        // The name fits a log exactly; only its being a folder rules it out.
        QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("2099-01-01.log")));
        QCOMPARE(ChatLogTail::lastLines(m_dir->path(), count), lines);
    }

    // Of a large log only the end is read; the line cut by where the read began is left out.
    void aLargeLogIsReadFromItsEnd() {
        QByteArray bytes;
        int written = 0;
        while (bytes.size() < 3 * ChatLogTail::MaxBytesPerFile)
            bytes += "[10:00:00] <bob> line " + QByteArray::number(written++) + " of a long day\n";
        QVERIFY(writeFile(file("2024-03-05.log"), bytes));
        const QStringList lines = ChatLogTail::lastLines(m_dir->path(), 100000);
        QVERIFY(!lines.isEmpty());
        QVERIFY(lines.size() < written);
        QCOMPARE(lines.last(), QStringLiteral("[10:00:00] <bob> line %1 of a long day").arg(written - 1));
        // The lines must be an unbroken run up to the last one written. With 1000 written and 300
        // returned, the first must be number 700. A line cut at its start would fail the
        // comparison as well.
        const int first = written - int(lines.size());
        QCOMPARE(lines.first(), QStringLiteral("[10:00:00] <bob> line %1 of a long day").arg(first));
    }

    // Neither a FIFO nor a folder in a log's place is read or waited for; the older logs still are.
    void whatIsNoRegularFileIsPassedOver() {
        QVERIFY(writeFile(file("2024-03-04.log"), "older\n"));
        // Opening a FIFO for reading normally blocks until something opens it for writing, so a
        // plain open would hang here. Its date is the newer one, so it comes before the real log.
        QVERIFY(::mkfifo(QFile::encodeName(file("2024-03-05.log")).constData(), 0600) == 0);
        QCOMPARE(ChatLogTail::lastLines(m_dir->path(), 200), QStringList{"older"});
    }

    void aMissingFolderHasNoLines() {
        QCOMPARE(ChatLogTail::lastLines(file("missing"), 200), QStringList());
        // An empty path is also what existingChannelFolder returns when it finds nothing. To QDir
        // it would mean the working directory, whose files must not turn up here.
        QCOMPARE(ChatLogTail::lastLines(QString(), 200), QStringList());
    }

    // What the chat log writes, found by the home channel's name in any case, comes back as written.
    void readsWhatTheChatLogWrote() {
        RecordingChatSink chat;
        ChatLog log(m_dir->filePath(QStringLiteral("logs")), chat);
        LogChoices choices;
        choices.enabled = choices.talk = true;
        log.setChoices(choices);
        log.setServer(QStringLiteral("chat.example.org"));
        log.setChannel(QStringLiteral("Op Kestrel"));
        const QDateTime when(QDate(2024, 3, 5), QTime(9, 8, 7));
        // The CR LF inside the message comes back as one U+21B5, so one event stays one line in
        // the log.
        log.record(LogEvent::Talk, QStringLiteral("<bob> hi\r\nthere"), when);
        log.record(LogEvent::Talk, QStringLiteral("<bob> caf\u00e9"), when.addSecs(1));

        // The expected folder is taken from the path the log writes to, so the lower-case name
        // must lead to the spelling on disk.
        QCOMPARE(log.existingChannelFolder(QStringLiteral("chat.example.org"), QStringLiteral("op kestrel")),
                 QFileInfo(log.filePath(when.date())).absolutePath());
        QCOMPARE(log.existingChannelFolder(QStringLiteral("chat.example.org"), QStringLiteral("Other")),
                 QString());
        QCOMPARE(log.existingChannelFolder(QStringLiteral("other.example.org"), QStringLiteral("Op Kestrel")),
                 QString());
        const QString folder =
            log.existingChannelFolder(QStringLiteral("chat.example.org"), QStringLiteral("OP KESTREL"));
        // The parentheses around the list keep the macro from splitting it at its commas.
        QCOMPARE(ChatLogTail::lastLines(folder, 200),
                 (QStringList{QStringLiteral("[09:08:07] <bob> hi\u21b5there"),
                              QStringLiteral("[09:08:08] <bob> caf\u00e9")}));
    }

    // Shown greyed as kept, above the rule; nothing at all without lines.
    void showsTheLinesAboveTheRule() {
        RecordingChatSink chat;
        ChatLogTail::show(chat, {});
        QVERIFY(chat.runs.isEmpty());
        ChatLogTail::show(chat,
                          {QStringLiteral("[09:08:07] <bob> hi"), QStringLiteral("[09:08:08] <bob> bye")});
        using Run = RecordingChatSink::Run;
        QCOMPARE(chat.runs,
                 (QList<Run>{{QStringLiteral("[09:08:07] <bob> hi\r\n"), Colour::Grey},
                             {QStringLiteral("[09:08:08] <bob> bye\r\n"), Colour::Grey},
                             {ChatLogTail::earlierRule() + QStringLiteral("\r\n"), Colour::Grey}}));
        // The comparison above takes the rule from the same function, so its wording needs a check
        // of its own.
        QVERIFY(ChatLogTail::earlierRule().contains(QStringLiteral(" Earlier ")));
    }
};

QTEST_GUILESS_MAIN(TestChatLogTail)
#include "tst_ChatLogTail.moc"
