// The whole program under a flood: the real main window logs on to a server in this process on
// loopback, which then sends a channel of 5,000 or 20,000 users, or 10,000 or 100,000 talk lines, as
// fast as the socket takes them. For each flood it prints the logon time (accepted connection to the
// home channel handled), the events handled per second and the longest turn of the event loop while
// the flood was handled, as a zero-interval timer sees it.
//
// Runs on the desktop in DISPLAY, or on Qt's offscreen platform when there is none.

#include "app/Program.h"
#include "gui/MainWindow.h"
#include "support/EventLoop.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <QtEndian>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>

namespace {

const QHostAddress Address(QHostAddress::LocalHost);
const QByteArray Home = "Flood Bench";
const QByteArray Statstring = "PX2DUSEast,Mira,\x84\x80\x39\x02\x02\x02\x02\x10\xFF\x4C\x02\x02\x02";
constexpr quint32 HomeCookie = 0x454D4F48;  // "HOME"
constexpr quint32 FloodCookie = 0x444F4F4C; // "LOOD"

QByteArray dword(quint32 value) {
    QByteArray bytes(4, '\0');
    qToLittleEndian(value, bytes.data());
    return bytes;
}

QByteArray frame(quint8 id, const QByteArray& payload) {
    QByteArray bytes(4, '\0');
    bytes[0] = char(0xFF);
    bytes[1] = char(id);
    qToLittleEndian(quint16(payload.size() + 4), bytes.data() + 2);
    return bytes + payload;
}

QByteArray chatEvent(quint32 id, quint32 flags, quint32 ping, const QByteArray& name,
                     const QByteArray& text) {
    return frame(0x0F, dword(id) + dword(flags) + dword(ping) + dword(0) + dword(0xBAADF00D) +
                           dword(0xBAADF00D) + name + '\0' + text + '\0');
}

QByteArray users(int count) {
    QByteArray bytes = chatEvent(0x07, 0, 0, QByteArray(), "Diablo II USA-1");
    for (int i = 0; i < count; ++i) {
        const quint32 flags = i % 50 == 0 ? 2u : i % 7 == 0 ? 0x10u : 0u;
        bytes += chatEvent(0x01, flags, quint32(i * 37 % 900), "Player" + QByteArray::number(i), Statstring);
    }
    return bytes;
}

QByteArray talk(int count) {
    QByteArray bytes;
    for (int i = 0; i < count; ++i)
        bytes += chatEvent(0x05, 0, 40, "Player" + QByteArray::number(i % 300),
                           "a line of chat text of ordinary length, number " + QByteArray::number(i));
    return bytes;
}

// A chat server that logs the client on, writing its replies the way a real one does (some in two
// small writes, the second held back by the sender until the first is acknowledged), then sends the
// flood followed by a ping, whose answer says that the client has handled everything before it.
class FloodServer : public QObject {
public:
    explicit FloodServer(QByteArray flood)
        : m_flood(std::move(flood)) {
        connect(&m_server, &QTcpServer::newConnection, this, [this] { onConnection(); });
        if (!m_server.listen(Address, 0))
            std::fprintf(stderr, "cannot listen: %s\n", qPrintable(m_server.errorString()));
    }

    bool listening() const { return m_server.isListening(); }
    // The Server setting that reaches this server.
    QByteArray serverText() const {
        return Address.toString().toUtf8() + ':' + QByteArray::number(m_server.serverPort());
    }
    qint64 logonNs = -1; // accepted connection to the home channel's ping answered
    qint64 floodNs = -1; // first flood byte written to the flood's ping answered
    std::function<void()> floodStarts;

private:
    void onConnection() {
        m_client = m_server.nextPendingConnection();
        m_clock.start();
        connect(m_client, &QTcpSocket::readyRead, this, [this] { onData(); });
    }

    void write(const QByteArray& bytes) {
        m_client->write(bytes);
        m_client->flush();
    }

    void onData() {
        m_inbound += m_client->readAll();
        if (!m_protocolByte && !m_inbound.isEmpty()) {
            m_protocolByte = true;
            m_inbound.remove(0, 1);
        }
        while (m_inbound.size() >= 4) {
            const int length = qFromLittleEndian<quint16>(m_inbound.constData() + 2);
            if (length < 4 || m_inbound.size() < length)
                break;
            const QByteArray message = m_inbound.left(length);
            m_inbound.remove(0, length);
            onMessage(quint8(message.at(1)), message.mid(4));
        }
    }

    void onMessage(quint8 id, const QByteArray& payload) {
        switch (id) {
        case 0x50:
            write(frame(0x25, dword(1)));
            write(frame(0x50, dword(0) + dword(0x1234) + dword(0) + QByteArray(8, '\0')));
            break;
        case 0x3A:
            write(frame(0x59, QByteArray()));
            write(frame(0x3A, dword(0)));
            break;
        case 0x0A:
            write(frame(0x0A, "alice\0PX2D\0alice\0"));
            break;
        case 0x0B:
            write(frame(0x0B, "Diablo II\0Op Kestrel\0\0"));
            break;
        case 0x0E:
            if (payload.startsWith("/join ")) {
                write(chatEvent(0x07, 0, 0, "alice", Home) + chatEvent(0x01, 0, 20, "alice", Statstring) +
                      frame(0x25, dword(HomeCookie)));
            }
            break;
        case 0x25:
            if (payload == dword(HomeCookie)) {
                logonNs = m_clock.nsecsElapsed();
                QTimer::singleShot(50, this, [this] {
                    if (floodStarts)
                        floodStarts();
                    m_clock.start();
                    write(m_flood + frame(0x25, dword(FloodCookie)));
                });
            } else if (payload == dword(FloodCookie)) {
                floodNs = m_clock.nsecsElapsed();
            }
            break;
        default:
            break;
        }
    }

    QTcpServer m_server;
    QTcpSocket* m_client = nullptr;
    QByteArray m_flood;
    QByteArray m_inbound;
    bool m_protocolByte = false;
    QElapsedTimer m_clock;
};

bool writeSettings(const QString& folder, const QByteArray& server) {
    QFile file(QDir(folder).filePath(QStringLiteral("kestrel.ini")));
    const QByteArray ini = "[Main]\r\nUsername=alice\r\nPassword=secret\r\nServer=" + server +
                           "\r\nHome=" + Home + "\r\n[Other]\r\nAutoBnet=yes\r\n";
    return file.open(QIODevice::WriteOnly) && file.write(ini) == ini.size();
}

void flood(const char* what, int events, const QByteArray& bytes) {
    FloodServer server(bytes);
    if (!server.listening())
        return;
    QTemporaryDir folder;
    if (!folder.isValid() || !writeSettings(folder.path(), server.serverText())) {
        std::printf("%s: no settings folder\n", what);
        return;
    }

    // The longest gap between two runs of a zero-interval timer: the longest turn of the event loop.
    QElapsedTimer turnClock;
    qint64 longestTurnNs = 0;
    bool measuring = false;
    QTimer turns;
    turns.setInterval(0);
    QObject::connect(&turns, &QTimer::timeout, [&] {
        if (measuring)
            longestTurnNs = std::max(longestTurnNs, turnClock.nsecsElapsed());
        turnClock.start();
    });
    server.floodStarts = [&] {
        turnClock.start();
        measuring = true;
        turns.start();
    };

    auto window = std::make_unique<MainWindow>();
    auto program = std::make_unique<Program>(*window, folder.path());
    window->show();
    if (!runEventLoopUntil([&] { return server.floodNs >= 0; }, 600000)) {
        std::printf("%s: the flood was not handled in time\n", what);
        return;
    }
    // What the last turns still do (a repaint, the user list brought up to date) counts too.
    runEventLoopUntil([] { return false; }, 300);
    measuring = false;
    turns.stop();

    std::printf("%-22s logon %6.1f ms, %8.0f events/s (%.1f us each), longest turn %7.1f ms\n", what,
                server.logonNs / 1e6, events / (server.floodNs / 1e9), server.floodNs / 1e3 / events,
                longestTurnNs / 1e6);
    std::fflush(stdout);
    program.reset();
    window.reset();
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
        qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The password key and any settings stay in a folder of the run's own.
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral("data")).toUtf8());
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toUtf8());
    qputenv("XDG_STATE_HOME", home.filePath(QStringLiteral("state")).toUtf8());
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        QDir().mkpath(home.filePath(QStringLiteral("runtime")));
        QFile::setPermissions(home.filePath(QStringLiteral("runtime")),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", home.filePath(QStringLiteral("runtime")).toUtf8());
    }
    QApplication app(argc, argv);
    std::printf("platform %s\n", qPrintable(QGuiApplication::platformName()));

    // One flood only, by its name's first word and count ("users 20000"), for a profiler.
    const QStringList only = QCoreApplication::arguments().mid(1);
    if (only.size() == 2) {
        const int count = only.at(1).toInt();
        if (only.at(0) == QLatin1String("users"))
            flood("users", count, users(count));
        else
            flood("talk lines", count, talk(count));
        return 0;
    }
    flood("1,000 users", 1000, users(1000));
    flood("5,000 users", 5000, users(5000));
    flood("20,000 users", 20000, users(20000));
    flood("10,000 talk lines", 10000, talk(10000));
    flood("100,000 talk lines", 100000, talk(100000));
    return 0;
}
