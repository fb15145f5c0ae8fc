/*
 * Exercises reading, reading the end of, and replacing files on a real file system, with the
 * stress on what must not happen: blocking on a FIFO, reading a device without end, or leaving a
 * half-written file. Each test works in a temporary folder of its own, made by init(), mostly on
 * the one name that path() gives by default. The shared rows of addInTheWayRows() put each kind of
 * obstacle at that name, so reading, readEnd and replace face the same cases. Outcomes are checked
 * both in the returned status and text and in what is left on the disk.
 */
#include "platform/RegularFile.h"

#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>

#include <sys/mount.h>
#include <sys/stat.h>

namespace {

// The permission bits, with the file type masked off, or -1 if stat fails, which equals no mode a
// test expects. As stat follows links, a link gives the mode of its target.
int modeOf(const QString& path) {
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
}

// Asks by stat, without opening: opening a FIFO for reading would wait for a writer.
bool isFifo(const QString& path) {
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 && S_ISFIFO(info.st_mode);
}

} // namespace

class TestRegularFile : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;

    // Valid from init() on, as m_dir is null before it.
    QString path(const char* name = "file") const { return m_dir->filePath(QLatin1String(name)); }

private slots:
    // Runs before each test function and each data row. Assigning the new folder destroys the
    // earlier QTemporaryDir, which removes its files, so no row sees what another left behind.
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
    }

    // The limit is inclusive: 8 bytes pass a limit of 8, 9 do not. The status is kept as an int,
    // so the table needs nothing registered for the enum and a mismatch prints as numbers.
    void read_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<qint64>("limit");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("error");
        using C = RegularFile::Contents;
        QTest::newRow("a file") << QByteArray("a=b\r\n") << qint64(100) << int(C::Read) << QString();
        QTest::newRow("empty") << QByteArray() << qint64(100) << int(C::Read) << QString();
        QTest::newRow("at the limit") << QByteArray(8, 'x') << qint64(8) << int(C::Read) << QString();
        QTest::newRow("a byte past it")
            << QByteArray(9, 'x') << qint64(8) << int(C::TooLarge) << QStringLiteral("larger than 8 bytes");
        // The text names the limit, not the file's size, and 2048 is written as 2 KiB.
        QTest::newRow("past a KiB limit") << QByteArray(2049, 'x') << qint64(2048) << int(C::TooLarge)
                                          << QStringLiteral("larger than 2 KiB");
    }
    void read() {
        QFETCH(QByteArray, bytes);
        QFETCH(qint64, limit);
        QVERIFY(writeFile(path(), bytes));
        const RegularFile::Contents contents = RegularFile::read(path(), limit);
        QTEST(int(contents.status), "status");
        QTEST(contents.error, "error");
        // A refused file hands over no bytes at all, not the part that would fit the limit.
        QCOMPARE(contents.bytes, contents.isRead() ? bytes : QByteArray());

        // A link reads as the file it points to.
        QVERIFY(QFile::link(path(), path("link")));
        QCOMPARE(int(RegularFile::read(path("link"), limit).status), int(contents.status));
    }

    void aMissingFileIsNoFault_data() {
        QTest::addColumn<QString>("name");
        // The rows reach Missing by different errors: a missing name, a missing folder and a
        // dangling link give ENOENT, a file used as a folder gives ENOTDIR.
        QTest::newRow("no file") << "missing";
        QTest::newRow("no folder on the way") << "missing/file";
        QTest::newRow("a file where a folder belongs") << "blocker/file";
        QTest::newRow("a link to nothing") << "dangling";
    }
    void aMissingFileIsNoFault() {
        QFETCH(QString, name);
        // Both obstacles are made for each row, while "nowhere" is never created, so the link has
        // no target.
        QVERIFY(writeFile(path("blocker"), "x"));
        QVERIFY(QFile::link(path("nowhere"), path("dangling")));
        const RegularFile::Contents contents = RegularFile::read(m_dir->filePath(name), 100);
        QCOMPARE(int(contents.status), int(RegularFile::Contents::Missing));
        QCOMPARE(contents.error, QString());
    }

    // Nothing that is no regular file is read, nor waited for; a file past the limit is not read at all.
    void whatIsNoRegularFileIsNotRead_data() { addInTheWayRows(); }
    void whatIsNoRegularFileIsNotRead() {
        QFETCH(InTheWay, inTheWay);
        QVERIFY(putInTheWay(path(), inTheWay));
        const RegularFile::Contents contents = RegularFile::read(path(), RegularFile::SettingsLimit);
        QVERIFY(!contents.isRead());
        // The oversized file is a regular one, so it is told apart from the FIFO, device and
        // folder by its status.
        QCOMPARE(int(contents.status),
                 int(inTheWay == InTheWay::TooLarge ? RegularFile::Contents::TooLarge
                                                    : RegularFile::Contents::NotRegular));
        QTEST(contents.error, "problem");
        QVERIFY(contents.bytes.isEmpty());
    }

    // The offset is where the returned bytes begin in the file, the size less the bytes asked for
    // and at least 0: for "abcdef" and 2 it is 6 - 2 = 4. Asking for 0 bytes still succeeds, with
    // the offset at the end of the file.
    void readEnd_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<qint64>("most");
        QTest::addColumn<QByteArray>("end");
        QTest::addColumn<qint64>("offset");
        QTest::newRow("shorter than asked")
            << QByteArray("abc") << qint64(10) << QByteArray("abc") << qint64(0);
        QTest::newRow("just as long") << QByteArray("abc") << qint64(3) << QByteArray("abc") << qint64(0);
        QTest::newRow("longer") << QByteArray("abcdef") << qint64(2) << QByteArray("ef") << qint64(4);
        QTest::newRow("empty") << QByteArray() << qint64(5) << QByteArray() << qint64(0);
        QTest::newRow("nothing asked") << QByteArray("abc") << qint64(0) << QByteArray() << qint64(3);
    }
    void readEnd() {
        QFETCH(QByteArray, bytes);
        QFETCH(qint64, most);
        QVERIFY(writeFile(path(), bytes));
        const RegularFile::Contents contents = RegularFile::readEnd(path(), most);
        QVERIFY(contents.isRead());
        QTEST(contents.bytes, "end");
        QTEST(contents.offset, "offset");
    }

    // The end of what is no regular file is not read either, nor waited for; a large file is no fault.
    void readEndOfWhatIsNoRegularFile_data() { addInTheWayRows(); }
    void readEndOfWhatIsNoRegularFile() {
        QFETCH(InTheWay, inTheWay);
        QVERIFY(putInTheWay(path(), inTheWay));
        const RegularFile::Contents contents = RegularFile::readEnd(path(), 16);
        if (inTheWay == InTheWay::TooLarge) {
            QVERIFY(contents.isRead());
            QCOMPARE(contents.bytes, QByteArray(16, '\0'));
            // The oversized file is one byte longer than SettingsLimit, so its last 16 bytes begin
            // at that length less 16.
            QCOMPARE(contents.offset, RegularFile::SettingsLimit + 1 - 16);
            return;
        }
        QCOMPARE(int(contents.status), int(RegularFile::Contents::NotRegular));
        QVERIFY(contents.bytes.isEmpty());
    }

    void replaceWritesAWholeNewFile() {
        QVERIFY(RegularFile::replace(path(), "one"));
        QCOMPARE(readFile(path()), QByteArray("one"));
        // A file that did not exist before is made readable and writable by its owner alone.
        QCOMPARE(modeOf(path()), 0600);
        QVERIFY(RegularFile::replace(path(), "two"));
        QCOMPARE(readFile(path()), QByteArray("two"));
        // Hidden entries are listed too, so a temporary file left beside the new one would show up
        // here.
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden), QStringList{"file"});
    }

    void replaceKeepsTheModeAndTheLink() {
        QVERIFY(writeFile(path("target"), "old"));
        // A mode other than the 0600 of a new file, so that keeping it can be told from making the
        // file anew. chmod sets it exactly, whatever the umask.
        QVERIFY(::chmod(QFile::encodeName(path("target")).constData(), 0640) == 0);
        QVERIFY(QFile::link(path("target"), path("link")));
        QVERIFY(RegularFile::replace(path("link"), "new"));
        // Replacing through a link must change the target: a rename onto the link's own name would
        // turn the link into a file and leave the target old.
        QVERIFY(QFileInfo(path("link")).isSymLink());
        QCOMPARE(readFile(path("target")), QByteArray("new"));
        QCOMPARE(modeOf(path("target")), 0640);
    }

    // What is no regular file is left as it is; a large regular file is replaced like any other.
    void replaceLeavesWhatIsNoRegularFile_data() { addInTheWayRows(); }
    void replaceLeavesWhatIsNoRegularFile() {
        QFETCH(InTheWay, inTheWay);
        QVERIFY(putInTheWay(path(), inTheWay));
        QString error;
        const bool replaced = RegularFile::replace(path(), "new", &error);
        if (inTheWay == InTheWay::TooLarge) {
            QVERIFY(replaced);
            QCOMPARE(readFile(path()), QByteArray("new"));
            return;
        }
        QVERIFY(!replaced);
        QCOMPARE(error, QStringLiteral("not a regular file"));
        // Each check works both ways: the obstacle of this row must still be there, and none of
        // the other kinds may have appeared. The endless device is reached through a link, hence
        // isSymLink.
        QCOMPARE(isFifo(path()), inTheWay == InTheWay::Fifo);
        QCOMPARE(QFileInfo(path()).isSymLink(), inTheWay == InTheWay::EndlessDevice);
        QCOMPARE(QFileInfo(path()).isDir(), inTheWay == InTheWay::Folder);
    }

    // On a full disk nothing changes, and the reason is named.
    void replaceOnAFullDisk() {
        const QString mountPoint = path("full");
        QVERIFY(QDir().mkpath(mountPoint));
        if (::mount("tmpfs", QFile::encodeName(mountPoint).constData(), "tmpfs", 0, "size=64k") != 0)
            QSKIP("a 64 KiB tmpfs cannot be mounted here (this needs root)");
        // Set up right after the mount, since a failing QVERIFY returns from the function at once.
        // Unmounting must come before the temporary folder is removed, and MNT_DETACH lets it
        // succeed even if something still holds the mount.
        const auto unmount =
            qScopeGuard([&mountPoint] { ::umount2(QFile::encodeName(mountPoint).constData(), MNT_DETACH); });
        const QString file = mountPoint + QStringLiteral("/file");
        QVERIFY(RegularFile::replace(file, "old"));
        QString error;
        // 128 KiB cannot fit into the 64 KiB file system, so the write fails part of the way.
        QVERIFY(!RegularFile::replace(file, QByteArray(128 * 1024, 'x'), &error));
        QCOMPARE(error, QStringLiteral("disk full"));
        QCOMPARE(readFile(file), QByteArray("old"));
        // The failed attempt must clean up after itself, or its remains would go on filling the
        // disk.
        QCOMPARE(QDir(mountPoint).entryList(QDir::Files | QDir::Hidden), QStringList{"file"});
    }

    // Passes errno values directly, which covers failures such as a quota that are hard to bring
    // about in a test.
    void errorText_data() {
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("text");
        QTest::newRow("ENOSPC") << ENOSPC << "disk full";
        QTest::newRow("EDQUOT") << EDQUOT << "disk quota exceeded";
        QTest::newRow("EACCES") << EACCES << "permission denied";
    }
    void errorText() {
        QFETCH(int, error);
        QTEST(RegularFile::errorText(error), "text");
    }
};

QTEST_GUILESS_MAIN(TestRegularFile)
#include "tst_RegularFile.moc"
