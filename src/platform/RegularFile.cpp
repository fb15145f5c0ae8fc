#include "platform/RegularFile.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr qint64 KiB = 1024;
constexpr qint64 MiB = 1024 * KiB;

QString notRegularText() {
    return QStringLiteral("not a regular file");
}

QString tooLargeText(qint64 limit) {
    if (limit >= MiB && limit % MiB == 0)
        return QStringLiteral("larger than %1 MiB").arg(limit / MiB);
    if (limit >= KiB && limit % KiB == 0)
        return QStringLiteral("larger than %1 KiB").arg(limit / KiB);
    return QStringLiteral("larger than %1 bytes").arg(limit);
}

RegularFile::Contents refused(RegularFile::Contents::Status status, const QString& error) {
    RegularFile::Contents contents;
    contents.status = status;
    contents.error = error;
    return contents;
}

RegularFile::Contents failed(int error) {
    // No file, or a file where a folder on the way belongs: either way there is no file.
    if (error == ENOENT || error == ENOTDIR)
        return refused(RegularFile::Contents::Missing, QString());
    return refused(RegularFile::Contents::Failed, RegularFile::errorText(error));
}

// Closes a descriptor when it goes out of scope.
struct Descriptor {
    int fd;
    ~Descriptor() {
        if (fd >= 0)
            ::close(fd);
    }
};

// Opens the file for reading only when it is a regular file (a link counts as its target), into `file`
// with its stat in `info`; otherwise says why. What is not a regular file is not even opened, as opening
// a device may do something of its own; should a FIFO take the file's place meanwhile, opening it
// without delay does not wait for a writer, and the second look refuses it.
std::optional<RegularFile::Contents> openRegular(const QString& path, Descriptor& file, struct stat& info) {
    const QByteArray name = QFile::encodeName(path);
    if (::stat(name.constData(), &info) != 0)
        return failed(errno);
    if (!S_ISREG(info.st_mode))
        return refused(RegularFile::Contents::NotRegular, notRegularText());
    file.fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (file.fd < 0)
        return failed(errno);
    if (::fstat(file.fd, &info) != 0)
        return failed(errno);
    if (!S_ISREG(info.st_mode))
        return refused(RegularFile::Contents::NotRegular, notRegularText());
    return std::nullopt;
}

bool writeAll(int fd, const QByteArray& bytes) {
    const char* data = bytes.constData();
    qint64 left = bytes.size();
    while (left > 0) {
        const ssize_t wrote = ::write(fd, data, size_t(left));
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0) {
            if (wrote == 0)
                errno = EIO;
            return false;
        }
        data += wrote;
        left -= wrote;
    }
    return true;
}

bool fail(QString* error, const QString& text) {
    if (error != nullptr)
        *error = text;
    return false;
}

} // namespace

namespace RegularFile {

Contents read(const QString& path, qint64 limit) {
    Descriptor file{-1};
    struct stat info {};
    if (const std::optional<Contents> refusal = openRegular(path, file, info))
        return *refusal;
    if (info.st_size > limit)
        return refused(Contents::TooLarge, tooLargeText(limit));

    // Read until the end, or one byte past the limit for a file that grew meanwhile.
    QByteArray bytes(qsizetype(std::min<qint64>(info.st_size, limit) + 1), Qt::Uninitialized);
    qint64 total = 0;
    for (;;) {
        if (total == bytes.size()) {
            if (total > limit)
                break;
            bytes.resize(qsizetype(std::min<qint64>(total * 2, limit + 1)));
        }
        const ssize_t got = ::read(file.fd, bytes.data() + total, size_t(bytes.size() - total));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return failed(errno);
        if (got == 0)
            break;
        total += got;
    }
    if (total > limit)
        return refused(Contents::TooLarge, tooLargeText(limit));
    bytes.truncate(qsizetype(total));
    Contents contents;
    contents.status = Contents::Read;
    contents.bytes = bytes;
    return contents;
}

Contents readEnd(const QString& path, qint64 most) {
    Descriptor file{-1};
    struct stat info {};
    if (const std::optional<Contents> refusal = openRegular(path, file, info))
        return *refusal;

    Contents contents;
    contents.offset = std::max<qint64>(0, qint64(info.st_size) - std::max<qint64>(0, most));
    // What was there when looked at; lines added meanwhile are left for another time.
    QByteArray bytes(qsizetype(info.st_size - contents.offset), Qt::Uninitialized);
    qint64 total = 0;
    while (total < bytes.size()) {
        const ssize_t got = ::pread(file.fd, bytes.data() + total, size_t(bytes.size() - total),
                                    off_t(contents.offset + total));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return failed(errno);
        if (got == 0)
            break;
        total += got;
    }
    bytes.truncate(qsizetype(total));
    contents.status = Contents::Read;
    contents.bytes = bytes;
    return contents;
}

bool replace(const QString& path, const QByteArray& bytes, QString* error) {
    // A link stays a link: the file it points to is the one replaced.
    const QFileInfo link(path);
    const QByteArray name = QFile::encodeName(link.isSymLink() ? link.symLinkTarget() : path);
    mode_t mode = S_IRUSR | S_IWUSR;
    struct stat info {};
    if (::stat(name.constData(), &info) == 0) {
        if (!S_ISREG(info.st_mode))
            return fail(error, notRegularText());
        mode = info.st_mode & 07777;
    } else if (errno != ENOENT) {
        return fail(error, errorText(errno));
    }

    QByteArray temporary = name + ".XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return fail(error, errorText(errno));
    bool written = ::fchmod(fd, mode) == 0 && writeAll(fd, bytes) && ::fsync(fd) == 0;
    int why = errno;
    if (::close(fd) != 0 && written) {
        written = false;
        why = errno;
    }
    if (written && ::rename(temporary.constData(), name.constData()) != 0) {
        written = false;
        why = errno;
    }
    if (!written) {
        ::unlink(temporary.constData());
        return fail(error, errorText(why));
    }
    return true;
}

QString errorText(int error) {
    switch (error) {
    case ENOSPC:
        return QStringLiteral("disk full");
    case EDQUOT:
        return QStringLiteral("disk quota exceeded");
    default:
        break;
    }
    QString text = qt_error_string(error);
    if (!text.isEmpty())
        text[0] = text[0].toLower();
    return text;
}

} // namespace RegularFile
