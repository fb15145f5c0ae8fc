#pragma once

#include <QByteArray>
#include <QString>

// The program's files are regular files. A FIFO, a device or a folder in a file's place is refused, and
// never opened in a way that could block; a read stops at a size limit, so that no file can hang the
// program or fill its memory. A symbolic link counts as what it points to.
namespace RegularFile {

// The limit for the settings and filters files, far above anything the program writes.
constexpr qint64 SettingsLimit = 16 * 1024 * 1024;

struct Contents {
    enum Status { Read, Missing, NotRegular, TooLarge, Failed };
    Status status = Missing;
    // The whole file, when read (its end, for readEnd).
    QByteArray bytes;
    // Where `bytes` begin in the file.
    qint64 offset = 0;
    // Why it was not read, for a message ("not a regular file", "larger than 16 MiB", ...); empty when
    // it was read or is missing.
    QString error;

    bool isRead() const { return status == Read; }
};

// The whole file at `path`, when it is a regular file of at most `limit` bytes.
Contents read(const QString& path, qint64 limit);

// The last `most` bytes of the regular file at `path`, all of it when it is shorter, however large it is.
Contents readEnd(const QString& path, qint64 most);

// Makes `bytes` the whole file at `path`, whole or not at all: they are written to a new file beside it
// that replaces it only once every byte is on the disk. An existing file keeps its permissions (a link
// keeps pointing to it); a new one is the owner's alone (0600). Refused when `path` is there but is not
// a regular file. False with `error` set (when given) when the file was left as it was.
bool replace(const QString& path, const QByteArray& bytes, QString* error = nullptr);

// What an errno value means, in a few words for a message: "disk full" for ENOSPC.
QString errorText(int error);

} // namespace RegularFile
