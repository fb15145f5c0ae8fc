/*
 * Reads and writes single keys of an INI file through ProfileFile and compares results down to the
 * byte. The tests share one path, which init clears before each run, so a test starts without a
 * file unless it puts one there. The read tests ask both the file and a snapshot of it, which must
 * agree. The write tests compare the whole file afterwards, so a change to a line that was not
 * meant to be touched shows up too.
 */
#include "settings/ProfileFile.h"
#include "support/TestFiles.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

namespace {
// The file's mode bits, as in 0600.
int modeOf(const QString& path) {
    // The word "struct" is needed because stat is also the name of the function called below.
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
}
} // namespace

class TestProfileFile : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Set by init, so it is valid inside the tests but not before the first one runs.
    QString m_path;

    // A failed QVERIFY leaves only this helper. The calling test goes on, though it is already
    // marked as failed.
    void put(const QByteArray& bytes) { QVERIFY(writeFile(m_path, bytes)); }
    QByteArray contents() const { return readFile(m_path); }

private slots:
    // Qt Test calls this before each test and again before each data row. Removing the file keeps
    // one row's contents from reaching the next.
    void init() {
        QVERIFY(m_dir.isValid());
        m_path = m_dir.filePath(QStringLiteral("test.ini"));
        QFile::remove(m_path);
    }

    void missingFileSectionOrKeyReadsTheDefault() {
        ProfileFile profile(m_path);
        QCOMPARE(profile.read(QStringLiteral("Main"), QStringLiteral("Username"), QStringLiteral("dflt")),
                 QStringLiteral("dflt"));
        // Reading must not create the file.
        QVERIFY(!QFile::exists(m_path));

        // The profile object was built before this file existed and must still see it, so the
        // contents cannot be fixed at construction.
        put("[Main]\r\nServer=a\r\n");
        QCOMPARE(profile.read(QStringLiteral("Main"), QStringLiteral("Username"), QStringLiteral("d1")),
                 QStringLiteral("d1"));
        // "Server" exists, but only under [Main], so asking for it in a section that is not there
        // gives the default.
        QCOMPARE(profile.read(QStringLiteral("Idle"), QStringLiteral("Server"), QStringLiteral("d2")),
                 QStringLiteral("d2"));
        QCOMPARE(profile.read(QStringLiteral("Main"), QStringLiteral("Server"), QStringLiteral("d3")),
                 QStringLiteral("a"));
    }

    // Most rows share one file, which holds the odd cases together: a line before any section, a
    // commented key, a repeated key and a repeated section. A result of "dflt" means the key was
    // not found.
    void reads_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");
        const QByteArray file = "; a comment\r\n"
                                "top=before any section\r\n"
                                "[Main]\r\n"
                                "Username=alice\r\n"
                                "  Server  =  host.example  \r\n"
                                ";Home=commented\r\n"
                                "Home=The Void\r\n"
                                "Home=second\r\n"
                                "Empty=\r\n"
                                "[Other]\r\n"
                                "Username=bob\r\n"
                                "[main]\r\n"
                                "Extra=later duplicate section\r\n"
                                "[ Spaced ]\r\n"
                                "Key=v\r\n";
        QTest::newRow("plain") << file << "Main"
                               << "Username"
                               << "alice";
        QTest::newRow("section without case") << file << "MAIN"
                                              << "Username"
                                              << "alice";
        QTest::newRow("key without case") << file << "Main"
                                          << "uSERNAME"
                                          << "alice";
        QTest::newRow("blanks around name and value") << file << "Main"
                                                      << "Server"
                                                      << "host.example";
        // The commented line is passed over, the first real Home line wins and "second" is
        // ignored.
        QTest::newRow("comment is no key, first key counts") << file << "Main"
                                                             << "Home"
                                                             << "The Void";
        // A key with nothing after the equals sign is found, so the caller gets an empty string
        // and not "dflt".
        QTest::newRow("empty value is not the default") << file << "Main"
                                                        << "Empty"
                                                        << "";
        QTest::newRow("other section") << file << "Other"
                                       << "Username"
                                       << "bob";
        // Extra stands only in the later [main], which has the same name as [Main] without case.
        // The search ends with the first such section, so the key is not found.
        QTest::newRow("first section of a name counts") << file << "Main"
                                                        << "Extra"
                                                        << "dflt";
        // The blanks inside the brackets are not part of the section's name.
        QTest::newRow("blanks in the header") << file << "Spaced"
                                              << "Key"
                                              << "v";
        // An empty section name does not reach the lines above the first header.
        QTest::newRow("key before any section") << file << ""
                                                << "top"
                                                << "dflt";
        QTest::newRow("LF-only lines") << QByteArray("[Main]\nUsername=alice\nServer=h\n") << "main"
                                       << "server"
                                       << "h";
        QTest::newRow("open last line") << QByteArray("[Main]\r\nUsername=alice") << "Main"
                                        << "Username"
                                        << "alice";
        // The three mark bytes come before the bracket. Unless they are skipped, the first line
        // does not look like a header and the whole section is lost.
        QTest::newRow("byte order mark") << QByteArray("\xEF\xBB\xBF[Main]\r\nUsername=alice\r\n") << "Main"
                                         << "Username"
                                         << "alice";
        QTest::newRow("UTF-8") << QByteArray("[Main]\r\nHome=Caf\xC3\xA9\r\n") << "Main"
                               << "Home" << QStringLiteral("Caf\u00E9");
        // The size is passed because QByteArray would otherwise stop at the NUL and the row would
        // not test anything after it. The value ends at the NUL, so "cd" is dropped.
        QTest::newRow("value up to a NUL") << QByteArray("[Main]\r\nHome=ab\0cd\r\n", 21) << "Main"
                                           << "Home"
                                           << "ab";
        // Without the closing bracket the line opens no section, so the Home line below it belongs
        // to none.
        QTest::newRow("header without bracket is no section") << QByteArray("[Main\r\nHome=x\r\n") << "Main"
                                                              << "Home"
                                                              << "dflt";
    }
    void reads() {
        QFETCH(QByteArray, file);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        put(file);
        QCOMPARE(ProfileFile(m_path).read(section, key, QStringLiteral("dflt")), expected);
        // A snapshot must follow the same rules as a direct read, so every row is checked both
        // ways.
        QCOMPARE(ProfileFile(m_path).snapshot().read(section, key, QStringLiteral("dflt")), expected);
    }

    // Many keys read from one reading of the file, which later changes do not reach.
    void aSnapshotKeepsTheFileAsItWas() {
        put("[Main]\r\nUsername=alice\r\nServer=old.example\r\n");
        ProfileFile profile(m_path);
        const ProfileFile::Snapshot before = profile.snapshot();
        // The write comes after the snapshot, so the next two reads show whether the snapshot
        // holds its own contents or goes back to the file.
        QVERIFY(
            profile.write(QStringLiteral("Main"), QStringLiteral("Server"), QStringLiteral("new.example")));
        QCOMPARE(before.read(QStringLiteral("Main"), QStringLiteral("Server"), QString()),
                 QStringLiteral("old.example"));
        // The last argument is a buffer size, which leaves room for one character less: 4 gives
        // "ali" from "alice". The names are matched without case here as well.
        QCOMPARE(before.read(QStringLiteral("main"), QStringLiteral("USERNAME"), QString(), 4),
                 QStringLiteral("ali"));
        // A new snapshot has to pick up the write that the old one does not show.
        QCOMPARE(profile.snapshot().read(QStringLiteral("Main"), QStringLiteral("Server"), QString()),
                 QStringLiteral("new.example"));
        QFile::remove(m_path);
        // A snapshot of a file that is gone is still usable and answers with the default.
        QCOMPARE(
            profile.snapshot().read(QStringLiteral("Main"), QStringLiteral("Server"), QStringLiteral("d")),
            QStringLiteral("d"));
    }

    // The buffer size counts one place more than the text gets, so 128 leaves 127 characters. The
    // rows at 127 and 128 characters lie on either side of that limit.
    void readsAreCutToTheBuffer_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("bufferSize");
        QTest::addColumn<QString>("expected");
        const QString message = QString(200, QLatin1Char('m'));
        QTest::newRow("200 characters") << message << 128 << message.left(127);
        QTest::newRow("127 characters stay whole") << message.left(127) << 128 << message.left(127);
        QTest::newRow("128 characters") << message.left(128) << 128 << message.left(127);
        QTest::newRow("small buffer") << QStringLiteral("abcdef") << 4 << QStringLiteral("abc");
        // One place leaves no room for text, so the result is empty.
        QTest::newRow("buffer of one") << QStringLiteral("abcdef") << 1 << QString();
        // 126 'm' and then a character outside the basic plane, which takes two UTF-16 units.
        QTest::newRow("no half surrogate pair")
            << message.left(126) + QStringLiteral("\U0001F600x") << 128 << message.left(126);
    }
    void readsAreCutToTheBuffer() {
        QFETCH(QString, value);
        QFETCH(int, bufferSize);
        QFETCH(QString, expected);
        put("[Idle]\r\nMessage=" + value.toUtf8() + "\r\n");
        // In the surrogate row a plain cut at 127 units would fall between the two halves of the
        // last pair. The reader has to step back to 126 so that it does not return half a
        // character.
        const QString read = ProfileFile(m_path).read(QStringLiteral("idle"), QStringLiteral("message"),
                                                      QString(), bufferSize);
        QCOMPARE(read, expected);
    }

    void theDefaultIsCutToo() {
        // There is no file, so the default is returned, and it is cut like a value from the file:
        // 300 characters become 127. No buffer size is passed, so this also fixes the default size
        // at 128.
        QCOMPARE(ProfileFile(m_path).read(QStringLiteral("A"), QStringLiteral("B"), QString(300, u'd')),
                 QString(127, u'd'));
    }

    void writeCreatesTheFileOwnerOnlyWithCrLf() {
        ProfileFile profile(m_path);
        QVERIFY(profile.write(QStringLiteral("Main"), QStringLiteral("Username"), QStringLiteral("alice")));
        QCOMPARE(contents(), QByteArray("[Main]\r\nUsername=alice\r\n"));
        // A new file is readable and writable by its owner alone.
        QCOMPARE(modeOf(m_path), 0600);

        QVERIFY(profile.write(QStringLiteral("Main"), QStringLiteral("Username"), QStringLiteral("bob")));
        // Replacing a value must not loosen the mode set when the file was made.
        QCOMPARE(modeOf(m_path), 0600);
        QCOMPARE(profile.read(QStringLiteral("Main"), QStringLiteral("Username"), QString()),
                 QStringLiteral("bob"));
    }

    // Each row gives the file before and after one write. Comments, blank lines, unknown keys and
    // odd spacing have to come through unchanged.
    void writes_data() {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QByteArray>("after");

        const QByteArray file = "; settings, edited by hand\r\n"
                                "\r\n"
                                "[Main]\r\n"
                                "Username=alice\r\n"
                                "Unknown = kept  as it is \r\n"
                                "Server=old.example\r\n"
                                "; trailing comment of Main\r\n"
                                "\r\n"
                                "[Other]\r\n"
                                "FontSize=10\r\n";
        QTest::newRow("replace in place")
            << file << "Main"
            << "Server"
            << "new.example"
            << QByteArray("; settings, edited by hand\r\n\r\n[Main]\r\nUsername=alice\r\n"
                          "Unknown = kept  as it is \r\nServer=new.example\r\n; trailing comment of Main\r\n"
                          "\r\n[Other]\r\nFontSize=10\r\n");
        // The names are found without case, but the new line carries the key as the caller spelled
        // it: "Server=" becomes "SERVER=".
        QTest::newRow("replace, names without case")
            << file << "main"
            << "SERVER"
            << "x"
            << QByteArray("; settings, edited by hand\r\n\r\n[Main]\r\nUsername=alice\r\n"
                          "Unknown = kept  as it is \r\nSERVER=x\r\n; trailing comment of Main\r\n"
                          "\r\n[Other]\r\nFontSize=10\r\n");
        // The new line goes straight after the last key, so the section's trailing comment and the
        // blank line before [Other] stay below it.
        QTest::newRow("new key after the last key line of its section")
            << file << "Main"
            << "Home"
            << "Op Kestrel"
            << QByteArray("; settings, edited by hand\r\n\r\n[Main]\r\nUsername=alice\r\n"
                          "Unknown = kept  as it is \r\nServer=old.example\r\nHome=Op Kestrel\r\n"
                          "; trailing comment of Main\r\n\r\n[Other]\r\nFontSize=10\r\n");
        QTest::newRow("new key in the last section")
            << file << "Other"
            << "AutoClear"
            << "yes"
            << QByteArray("; settings, edited by hand\r\n\r\n[Main]\r\nUsername=alice\r\n"
                          "Unknown = kept  as it is \r\nServer=old.example\r\n; trailing comment of Main\r\n"
                          "\r\n[Other]\r\nFontSize=10\r\nAutoClear=yes\r\n");
        // A section that does not exist is added at the end of the file, with no blank line before
        // it.
        QTest::newRow("new section at the end")
            << file << "AutoChar"
            << "Realm"
            << "USEast" << QByteArray(file + "[AutoChar]\r\nRealm=USEast\r\n");
        // With no key line to follow, the new one goes directly under its header. Any further down
        // and it would belong to [Other].
        QTest::newRow("new key in an empty section")
            << QByteArray("[Idle]\r\n[Other]\r\n") << "Idle"
            << "Use"
            << "True" << QByteArray("[Idle]\r\nUse=True\r\n[Other]\r\n");
        // The last line gets its line end first. Without that the two would run together as
        // "Username=aliceServer=s".
        QTest::newRow("open last line is ended first")
            << QByteArray("[Main]\r\nUsername=alice") << "Main"
            << "Server"
            << "s" << QByteArray("[Main]\r\nUsername=alice\r\nServer=s\r\n");
        QTest::newRow("open last line, new section")
            << QByteArray("; only a comment") << "Main"
            << "Server"
            << "s" << QByteArray("; only a comment\r\n[Main]\r\nServer=s\r\n");
        // Only the line being written ends in CRLF. The LF lines around it stay as they are, so
        // the file then has both kinds.
        QTest::newRow("LF-only lines keep their endings")
            << QByteArray("[Main]\nUsername=alice\nServer=old\n\n[Other]\nFontSize=8\n") << "Main"
            << "Server"
            << "new" << QByteArray("[Main]\nUsername=alice\nServer=new\r\n\n[Other]\nFontSize=8\n");
        QTest::newRow("LF-only lines, new key") << QByteArray("[Main]\nUsername=alice\n") << "Main"
                                                << "Home"
                                                << "h" << QByteArray("[Main]\nUsername=alice\nHome=h\r\n");
        // B already exists in the second [MAIN], but a read looks only in the first section of
        // that name. The write has to go there too, or its value could not be read back.
        QTest::newRow("only the first section of a name")
            << QByteArray("[Main]\r\nA=1\r\n[Other]\r\n[MAIN]\r\nB=2\r\n") << "Main"
            << "B"
            << "3" << QByteArray("[Main]\r\nA=1\r\nB=3\r\n[Other]\r\n[MAIN]\r\nB=2\r\n");
        // A lone E9 byte is not valid UTF-8. Decoding and encoding the whole file would replace
        // it, so lines that are not written have to be kept as bytes.
        QTest::newRow("bytes that are not UTF-8 are kept")
            << QByteArray("[Main]\r\nHome=Caf\xE9\r\nServer=a\r\n") << "Main"
            << "Server"
            << "b" << QByteArray("[Main]\r\nHome=Caf\xE9\r\nServer=b\r\n");
        // The default-built QByteArray is null, so the test puts no file there and the write has
        // to create it.
        QTest::newRow("UTF-8 value") << QByteArray() << "Idle"
                                     << "Message" << QStringLiteral("gr\u00FC\u00DF dich")
                                     << QByteArray("[Idle]\r\nMessage=gr\xC3\xBC\xC3\x9F dich\r\n");
        // CR LF together become one space, and a lone CR or LF one space each. Kept as they are,
        // the breaks would let a value add a header and a key of its own to the file.
        QTest::newRow("line breaks in a value become spaces")
            << QByteArray("[Main]\r\nHome=h\r\n") << "Main"
            << "Home"
            << "a\r\n[Main]\r\nPassword=x\ry\nz" << QByteArray("[Main]\r\nHome=a [Main] Password=x y z\r\n");
    }
    void writes() {
        QFETCH(QByteArray, before);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QByteArray, after);
        // Null means there is no file at all, which is different from an empty one.
        if (!before.isNull())
            put(before);
        QVERIFY(ProfileFile(m_path).write(section, key, value));
        QCOMPARE(contents(), after);
    }

    void aWrittenValueReadsBack() {
        ProfileFile profile(m_path);
        QVERIFY(profile.write(QStringLiteral("Main"), QStringLiteral("Home"), QStringLiteral("x\r\ny")));
        // The value that comes back is the cleaned one, "x y", not the text that was passed in.
        QCOMPARE(profile.read(QStringLiteral("Main"), QStringLiteral("Home"), QString()),
                 QStringLiteral("x y"));
        QCOMPARE(profile.read(QStringLiteral("Main"), QStringLiteral("Password"), QStringLiteral("none")),
                 QStringLiteral("none"));
    }

    // These names could not be read back as written. "Ke=y", for example, would be split at its
    // first equals sign and read as the key "Ke", and ";Key" would be a comment. Names are
    // refused, while line breaks in a value are only replaced.
    void namesThatWouldBreakTheFileAreRefused_data() {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::newRow("bracket in section") << "Ma]in"
                                            << "Key";
        QTest::newRow("line break in section") << "Main\r\n[X"
                                               << "Key";
        QTest::newRow("equals in key") << "Main"
                                       << "Ke=y";
        QTest::newRow("line break in key") << "Main"
                                           << "K\ney";
        QTest::newRow("key like a header") << "Main"
                                           << "[Key]";
        QTest::newRow("key like a comment") << "Main"
                                            << ";Key";
        QTest::newRow("empty key") << "Main"
                                   << "";
    }
    void namesThatWouldBreakTheFileAreRefused() {
        QFETCH(QString, section);
        QFETCH(QString, key);
        put("[Main]\r\nA=1\r\n");
        QVERIFY(!ProfileFile(m_path).write(section, key, QStringLiteral("v")));
        // A refused write leaves the file exactly as it was.
        QCOMPARE(contents(), QByteArray("[Main]\r\nA=1\r\n"));
    }

    // Several keys in one write: each as a write of its own would set it, and none when any name is
    // refused.
    void severalKeysInOneWrite() {
        put("; kept\r\n[A]\r\nx=1\r\n");
        ProfileFile file(m_path);
        // The entries take effect in order, each on the result of the one before. x is replaced,
        // [B] is added with y=3, "a" finds [A] and adds z after x, and the second y turns 3 into
        // 5.
        QVERIFY(file.write(
            QList<ProfileFile::Entry>{{"A", "x", "2"}, {"B", "y", "3"}, {"a", "z", "4"}, {"B", "y", "5"}}));
        QCOMPARE(contents(), QByteArray("; kept\r\n[A]\r\nx=2\r\nz=4\r\n[B]\r\ny=5\r\n"));

        // The first entry is valid by itself, yet x stays at 2 because the second has a bad name.
        // All names must pass before anything is written.
        QVERIFY(!file.write(QList<ProfileFile::Entry>{{"A", "x", "9"}, {"A", "bad=key", "9"}}));
        QCOMPARE(contents(), QByteArray("; kept\r\n[A]\r\nx=2\r\nz=4\r\n[B]\r\ny=5\r\n"));
    }

    void anExistingFileKeepsItsPermissions() {
        put("[Main]\r\nA=1\r\n");
        // Gives 0640, which differs from the 0600 of a new file, so a write that swaps in a fresh
        // file without copying the mode would fail below.
        QVERIFY(QFile::setPermissions(m_path, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                  QFileDevice::ReadGroup));
        QVERIFY(ProfileFile(m_path).write(QStringLiteral("Main"), QStringLiteral("A"), QStringLiteral("2")));
        QCOMPARE(modeOf(m_path), 0640);
    }

    void aFailedWriteReportsFalseAndLeavesNothing() {
        // The folder is a file, so nothing can be written below it.
        put("not a folder");
        // The path runs through a regular file, so neither the folder nor the file can be created.
        const QString inside = m_path + QStringLiteral("/test.ini");
        QVERIFY(!ProfileFile(inside).write(QStringLiteral("Main"), QStringLiteral("A"), QStringLiteral("1")));
        QCOMPARE(contents(), QByteArray("not a folder"));
        // Hidden files are listed too, so a temporary file left behind by the failed write would
        // show. It also means that no other test may leave a file in this folder.
        QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("test.ini")});
    }

    void aFileThatCannotBeReadIsNotReplaced() {
        // A folder in the file's place cannot be read as a file; the write must not replace it.
        QVERIFY(QDir(m_dir.path()).mkdir(QStringLiteral("test.ini")));
        QVERIFY(!ProfileFile(m_path).write(QStringLiteral("Main"), QStringLiteral("A"), QStringLiteral("1")));
        // The write must fail and leave the folder standing. Treating an unreadable file as an
        // empty one would lose what it holds.
        QVERIFY(QFileInfo(m_path).isDir());
        // The folder has to be removed here: the QFile::remove in init does not delete folders,
        // and the tests that follow need this name for a file.
        QVERIFY(QDir(m_dir.path()).rmdir(QStringLiteral("test.ini")));
    }
};

// Supplies main with a QCoreApplication, so the tests run without a display.
QTEST_GUILESS_MAIN(TestProfileFile)
#include "tst_ProfileFile.moc"
