#pragma once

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
// - The file is UTF-8. It is written whole through a temporary file that replaces it, so it is never left
//   half written, and a file created here is readable by its owner only (mode 0600).
class ProfileFile {
public:
    explicit ProfileFile(const QString& path);

    const QString& path() const { return m_path; }

    // The value of `key` in `section`, or `defaultValue`; like a read into a buffer of `bufferSize`
    // characters, it stops at a NUL character and keeps at most bufferSize - 1 characters.
    QString read(const QString& section, const QString& key, const QString& defaultValue,
                 int bufferSize = 128) const;

    // Sets `key` in `section` to `value`. A line break in `value` (CR, LF or both) is written as one
    // space, so that a value can never add lines of its own. False when nothing was written: names that
    // cannot be written ("[", "]", "=" or line breaks where they would end the name), a file that exists
    // but cannot be read, or a file that cannot be written.
    bool write(const QString& section, const QString& key, const QString& value);

private:
    QString m_path;
};
