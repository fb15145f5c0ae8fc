#include "platform/AppendFile.h"

#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/mount.h>
#include <sys/stat.h>

class TestAppendFile : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;

    QString path() const { return m_dir->filePath(QStringLiteral("log")); }

private slots:
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
    }

    void appendsToAPrivateFile() {
        AppendFile file;
        QVERIFY(file.open(path()));
        QVERIFY(file.append("one\n"));
        QVERIFY(file.append("two\n"));
        QCOMPARE(readFile(path()), QByteArray("one\ntwo\n"));
        struct stat info {};
        QVERIFY(::stat(QFile::encodeName(path()).constData(), &info) == 0);
        QCOMPARE(int(info.st_mode & 07777), 0600);

        AppendFile again;
        QVERIFY(again.open(path()));
        QVERIFY(again.append("three\n"));
        QCOMPARE(readFile(path()), QByteArray("one\ntwo\nthree\n"));
    }

    // Opening neither waits for a FIFO's reader nor takes a device or a folder for the file; a large
    // regular file is appended to like any other.
    void onlyARegularFileIsOpened_data() { addInTheWayRows(); }
    void onlyARegularFileIsOpened() {
        QFETCH(InTheWay, inTheWay);
        QVERIFY(putInTheWay(path(), inTheWay));
        AppendFile file;
        if (inTheWay == InTheWay::TooLarge) {
            QVERIFY(file.open(path()));
            return;
        }
        QVERIFY(!file.open(path()));
        QVERIFY(!file.isOpen());
        QTEST(file.error(), "problem");
        QVERIFY(!file.append("x\n"));
    }

    // On a disk that fills up, every record is there whole or not at all, and the reason is named.
    void aFullDiskLeavesNoPartOfARecord() {
        const QString mountPoint = m_dir->filePath(QStringLiteral("small"));
        QVERIFY(QDir().mkpath(mountPoint));
        if (::mount("tmpfs", QFile::encodeName(mountPoint).constData(), "tmpfs", 0, "size=64k") != 0)
            QSKIP("a 64 KiB tmpfs cannot be mounted here (this needs root)");
        const auto unmount =
            qScopeGuard([&mountPoint] { ::umount2(QFile::encodeName(mountPoint).constData(), MNT_DETACH); });

        AppendFile file;
        QVERIFY(file.open(mountPoint + QStringLiteral("/log")));
        // 333 bytes: no number of them fills the disk's pages exactly.
        const QByteArray record = QByteArray(332, 'r') + '\n';
        int appended = 0;
        while (appended < 1000 && file.append(record))
            ++appended;
        QVERIFY(appended > 10 && appended < 1000);
        QCOMPARE(file.error(), QStringLiteral("disk full"));
        QCOMPARE(readFile(file.path()), record.repeated(appended));
    }
};

QTEST_GUILESS_MAIN(TestAppendFile)
#include "tst_AppendFile.moc"
