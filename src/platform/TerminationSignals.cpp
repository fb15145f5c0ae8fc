#include "platform/TerminationSignals.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr int Handled[] = {SIGTERM, SIGINT, SIGHUP};
constexpr int HandledCount = int(sizeof(Handled) / sizeof(Handled[0]));

// The socket pair: the handler writes to [0], the notifier reads [1]. -1 while no object is in place.
int g_pair[2] = {-1, -1};
struct sigaction g_previous[HandledCount];
// Which of them got our handler: a signal ignored from the start (SIGHUP under nohup) stays ignored.
bool g_installed[HandledCount];

// Async-signal-safe only: write(2) on a non-blocking socket, errno kept.
void onSignal(int signalNumber) {
    const int savedErrno = errno;
    const unsigned char number = static_cast<unsigned char>(signalNumber);
    // A full pair (signals piling up unread) drops the byte; the reader is busy with one already.
    [[maybe_unused]] const ssize_t written = ::write(g_pair[0], &number, 1);
    errno = savedErrno;
}

} // namespace

TerminationSignals::TerminationSignals(QObject* parent)
    : QObject(parent) {
    if (g_pair[0] != -1)
        return;
    int pair[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, pair) != 0)
        return;
    g_pair[0] = pair[0];
    g_pair[1] = pair[1];

    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    for (int i = 0; i < HandledCount; ++i) {
        g_installed[i] = false;
        const bool known = ::sigaction(Handled[i], nullptr, &g_previous[i]) == 0;
        if (known && g_previous[i].sa_handler == SIG_IGN)
            continue;
        if (!known || ::sigaction(Handled[i], &action, nullptr) != 0) {
            for (int j = 0; j < i; ++j)
                if (g_installed[j])
                    ::sigaction(Handled[j], &g_previous[j], nullptr);
            ::close(g_pair[0]);
            ::close(g_pair[1]);
            g_pair[0] = g_pair[1] = -1;
            return;
        }
        g_installed[i] = true;
    }
    m_notifier = new QSocketNotifier(g_pair[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignals::onReadable);
    m_active = true;
}

TerminationSignals::~TerminationSignals() {
    if (!m_active)
        return;
    for (int i = 0; i < HandledCount; ++i)
        if (g_installed[i])
            ::sigaction(Handled[i], &g_previous[i], nullptr);
    delete m_notifier;
    ::close(g_pair[0]);
    ::close(g_pair[1]);
    g_pair[0] = g_pair[1] = -1;
}

void TerminationSignals::onReadable() {
    unsigned char numbers[16];
    const ssize_t count = ::read(g_pair[1], numbers, sizeof numbers);
    for (ssize_t i = 0; i < count; ++i)
        emit received(int(numbers[i]));
}
