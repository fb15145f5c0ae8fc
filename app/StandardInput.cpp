#include "app/StandardInput.h"

#include <QSocketNotifier>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {
// A line longer than this is cut here: the input line takes no more either.
constexpr qsizetype MaxLineBytes = 64 * 1024;
} // namespace

StandardInput::StandardInput(int fd, QObject* parent)
    : QObject(parent)
    , m_fd(fd) {
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0)
        return;
    // The notifier's wake-up may be spurious; a read that finds nothing must not block the loop.
    // The descriptor may be shared with the shell that started the program: its flags are given back.
    m_flags = flags;
    if (!(flags & O_NONBLOCK))
        ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    m_notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &StandardInput::onReadable);
}

StandardInput::~StandardInput() {
    if (m_flags >= 0)
        ::fcntl(m_fd, F_SETFL, m_flags);
}

void StandardInput::onReadable() {
    char buffer[4096];
    for (;;) {
        const ssize_t count = ::read(m_fd, buffer, sizeof buffer);
        if (count > 0) {
            m_pending.append(buffer, count);
            takeLines();
            continue;
        }
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return;
        // The end of the input, or an error that ends it.
        if (!m_pending.isEmpty()) {
            const QByteArray last = m_pending;
            m_pending.clear();
            emit lineEntered(QString::fromUtf8(last));
        }
        stop();
        return;
    }
}

void StandardInput::takeLines() {
    for (;;) {
        const qsizetype end = m_pending.indexOf('\n');
        QByteArray line;
        if (end >= 0) {
            line = m_pending.left(end);
            m_pending.remove(0, end + 1);
        } else if (m_pending.size() >= MaxLineBytes) {
            line = m_pending.left(MaxLineBytes);
            m_pending.remove(0, MaxLineBytes);
        } else {
            return;
        }
        if (line.endsWith('\r'))
            line.chop(1);
        emit lineEntered(QString::fromUtf8(line));
    }
}

void StandardInput::stop() {
    if (!m_notifier)
        return;
    m_notifier->setEnabled(false);
    m_notifier->deleteLater();
    m_notifier = nullptr;
    emit closed();
}
