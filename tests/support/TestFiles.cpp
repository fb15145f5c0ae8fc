/*
 * Reads and writes whole files for tests, and puts obstacles in a file's place for data-driven
 * ones, where addInTheWayRows() supplies the kinds that putInTheWay() then makes.
 */
#include "support/TestFiles.h"

#include "platform/RegularFile.h"

#include <QDir>
#include <QFile>
#include <QtTest>

#include <sys/stat.h>

QByteArray readFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArrayLiteral("<unreadable>");
    return file.readAll();
}

QString readText(const QString& path) {
    return QString::fromUtf8(readFile(path));
}

bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    // The flush brings out an error that buffering would hide until the file closes, so true means
    // the system took the bytes.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size() &&
           file.flush();
}

bool putInTheWay(const QString& path, InTheWay what) {
    switch (what) {
    case InTheWay::Fifo:
        // mkfifo fails when something is already at the path, so false also tells of a leftover.
        return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
    case InTheWay::EndlessDevice:
        return QFile::link(QStringLiteral("/dev/zero"), path);
    case InTheWay::Folder:
        return QDir().mkdir(path);
    case InTheWay::TooLarge: {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.resize(RegularFile::SettingsLimit + 1);
    }
    }
    return false;
}

void addInTheWayRows() {
    QTest::addColumn<InTheWay>("inTheWay");
    QTest::addColumn<QString>("problem");
    const QString notRegular = QStringLiteral("not a regular file");
    QTest::newRow("a FIFO") << InTheWay::Fifo << notRegular;
    QTest::newRow("a link to /dev/zero") << InTheWay::EndlessDevice << notRegular;
    QTest::newRow("a folder") << InTheWay::Folder << notRegular;
    // The text names the size behind RegularFile::SettingsLimit, so the two have to change
    // together.
    QTest::newRow("past 16 MiB") << InTheWay::TooLarge << QStringLiteral("larger than 16 MiB");
}
