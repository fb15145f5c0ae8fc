#pragma once

#include <QByteArray>
#include <QString>

// A regular file that records are appended to, each whole or not at all. Like every file of the
// program (RegularFile), only a regular file is opened, a link's target when it is one, and opening
// never blocks: a FIFO or a device in its place is refused.
class AppendFile {
public:
    AppendFile() = default;
    ~AppendFile();
    AppendFile(const AppendFile&) = delete;
    AppendFile& operator=(const AppendFile&) = delete;

    // Opens `path` for appending, creating it private to the user (0600) when it is missing; closes the
    // file that was open. False, with error() set, when it cannot be opened.
    bool open(const QString& path);
    void close();
    bool isOpen() const { return m_fd >= 0; }
    const QString& path() const { return m_path; }

    // Appends `bytes` and hands them to the system. A write that stops short (a full disk) is taken back,
    // so that the file ends where it ended before. False, with error() set, when they were not written.
    bool append(const QByteArray& bytes);

    // Why the last open or append failed, in a few words ("disk full", "not a regular file").
    const QString& error() const { return m_error; }

private:
    int m_fd = -1;
    QString m_path;
    QString m_error;
};
