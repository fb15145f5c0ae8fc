#include "platform/AppendFile.h"

#include "platform/RegularFile.h"

#include <QFile>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

AppendFile::~AppendFile() {
    close();
}

void AppendFile::close() {
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

bool AppendFile::open(const QString& path) {
    close();
    m_path = path;
    m_error.clear();
    const QByteArray name = QFile::encodeName(path);
    const QString notRegular = QStringLiteral("not a regular file");
    struct stat info {};
    if (::stat(name.constData(), &info) == 0 && !S_ISREG(info.st_mode)) {
        m_error = notRegular;
        return false;
    }
    // Without delay: a FIFO that took the file's place meanwhile does not wait for a reader.
    const int fd = ::open(name.constData(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC | O_NOCTTY,
                          S_IRUSR | S_IWUSR);
    if (fd < 0) {
        // ENXIO: a FIFO without a reader.
        m_error = errno == ENXIO ? notRegular : RegularFile::errorText(errno);
        return false;
    }
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        m_error = notRegular;
        ::close(fd);
        return false;
    }
    // A regular file never makes a write wait; the flag goes, so that writes are plain writes.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    m_fd = fd;
    return true;
}

bool AppendFile::append(const QByteArray& bytes) {
    if (m_fd < 0) {
        m_error = QStringLiteral("not open");
        return false;
    }
    const off_t end = ::lseek(m_fd, 0, SEEK_END);
    const char* data = bytes.constData();
    qint64 left = bytes.size();
    while (left > 0) {
        const ssize_t wrote = ::write(m_fd, data, size_t(left));
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0) {
            m_error = RegularFile::errorText(wrote < 0 ? errno : EIO);
            // What did reach the file is taken back: a record is there whole or not at all.
            if (end >= 0 && ::ftruncate(m_fd, end) != 0)
                m_error += QStringLiteral("; a part of the record stays");
            return false;
        }
        data += wrote;
        left -= wrote;
    }
    return true;
}
