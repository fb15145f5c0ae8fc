#pragma once

#include "platform/RegularFile.h"

#include <QList>
#include <QString>

// A profile (initialization) file read and written one key at a time: section header lines "[Name]",
// each followed by key lines "Key=Value".
//
// - Section and key names are compared without regard to case; around names and values blanks are
//   ignored. The first section of a name, and the first key of a name within it, count.
// - A missing file, section or key reads as the default.
// - A write replaces the key's line in place, or adds the key after the last key line of its section, or
//   adds the section (with the key) at the end of the file, creating the file when missing. Every other
//   line is kept byte for byte (comments, unknown keys, other sections, blank lines, their own line
//   endings). The lines a write makes end in CR LF; files with LF-only lines are read as well.
// - The file is UTF-8. It is written whole through a temporary file that replaces it only once every byte
//   is written, so it is never left half written, and a file created here is readable by its owner only
//   (mode 0600).
// - Only a regular file of at most the size limit is read (RegularFile); any other reads as missing, and
//   is never written over.
class ProfileFile {
public:
    explicit ProfileFile(const QString& path, qint64 sizeLimit = RegularFile::SettingsLimit);

    const QString& path() const { return m_path; }

    // The value of `key` in `section`, or `defaultValue`; like a read into a buffer of `bufferSize`
    // characters, it stops at a NUL character and keeps at most bufferSize - 1 characters.
    QString read(const QString& section, const QString& key, const QString& defaultValue,
                 int bufferSize = 128) const;

    // The file's keys as read at one moment, for reading many at once: read() reads the whole file for
    // each key. Each read of a snapshot gives what read() gave at that moment.
    class Snapshot {
    public:
        QString read(const QString& section, const QString& key, const QString& defaultValue,
                     int bufferSize = 128) const;
        // Why the file could not be read ("not a regular file", "larger than 16 MiB", ...); empty when it
        // was read or is missing.
        const QString& problem() const { return m_problem; }

    private:
        friend class ProfileFile;
        struct Key {
            QString section;
            QString name;
            QString value;
        };
        // In file order, from the first section of each name only.
        QList<Key> m_keys;
        QString m_problem;
    };
    Snapshot snapshot() const;

    // Sets `key` in `section` to `value`. A line break in `value` (CR, LF or both) is written as one
    // space, so that a value can never add lines of its own. False when nothing was written: names that
    // cannot be written ("[", "]", "=" or line breaks where they would end the name), a file that exists
    // but cannot be read, or a file that cannot be written.
    bool write(const QString& section, const QString& key, const QString& value);

    struct Entry {
        QString section;
        QString key;
        QString value;
    };
    // Sets every key of `entries`, in their order, as write() does one, reading the file once and writing
    // it once: either every key is written or the file stays as it was. False when nothing was written,
    // for the reasons above or because any one name cannot be written.
    bool write(const QList<Entry>& entries);
    // Why the last write that returned false failed, in a few words ("disk full", "not a regular file").
    const QString& lastError() const { return m_lastError; }

private:
    QString m_path;
    qint64 m_sizeLimit;
    QString m_lastError;
};
