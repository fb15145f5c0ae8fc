#pragma once

#include <QByteArray>
#include <QMetaType>
#include <QString>

// Whole-file reads and writes for tests, of files small enough to hold in memory.

// The whole file; "<unreadable>" when it cannot be read, which no test expects, so that a missing file
// never passes for an empty one.
QByteArray readFile(const QString& path);
// The whole file as UTF-8 text, as readFile.
QString readText(const QString& path);
// Makes `bytes` the whole file, created where it is missing; whether every byte was written.
bool writeFile(const QString& path, const QByteArray& bytes);

// What a test puts in a file's place that the program must not take for the file: a FIFO nobody writes
// to (opening it to read would wait for ever), a link to an endless device (/dev/zero), a folder, and a
// regular file one byte larger than the settings' limit of 16 MiB (sparse, so it costs no disk).
enum class InTheWay { Fifo, EndlessDevice, Folder, TooLarge };
Q_DECLARE_METATYPE(InTheWay)

// Puts `what` at `path`, where nothing may be yet; whether it is there.
bool putInTheWay(const QString& path, InTheWay what);
// For a _data function: the columns "inTheWay" and "problem" (how the program names the reason it does
// not read the file), and a row for each kind.
void addInTheWayRows();
