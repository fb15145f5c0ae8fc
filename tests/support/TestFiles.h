#pragma once

#include <QByteArray>
#include <QString>

// Whole-file reads and writes for tests, of files small enough to hold in memory.

// The whole file; "<unreadable>" when it cannot be read, which no test expects, so that a missing file
// never passes for an empty one.
QByteArray readFile(const QString& path);
// The whole file as UTF-8 text, as readFile.
QString readText(const QString& path);
// Makes `bytes` the whole file, created where it is missing; whether every byte was written.
bool writeFile(const QString& path, const QByteArray& bytes);
