// The whole program under a flood: the real main window, in a process of its own, logs on to a server
// in this process on loopback, which then sends a channel of 1,000 to 20,000 users, or 10,000 to
// 1,000,000 talk lines, as fast as the socket takes them. The floor takes its turn with it on every
// flood: a bare program, a QPlainTextEdit in a window fed the same stream, that prints each event's
// name and text as one line. For each it prints the logon time (accepted connection to the home channel
// handled), the time per event (first flood byte written to the ping after the flood answered), the
// longest turn of the event loop while the flood was handled (as a zero-interval timer sees it), and the
// resident memory at the end and at its peak; then Kestrel's time against the floor's, and how the
// time per talk line grows from 100,000 to 1,000,000 lines.
// KESTREL_BENCH_SCROLLBACK sets Kestrel's Scrollback setting (the default when it is not set).
// KESTREL_BENCH_ROUNDS runs every flood that many times in turns (1 when not set) and prints each
// figure's median, with the range of the time per event: single runs vary by a tenth or more.
// KESTREL_BENCH_FLOOD names other builds of this benchmark, separated by colons, whose Kestrel takes
// its turns with the others, so that builds with and without a change are compared in one run.
// The server keeps to one processor and the programs to the others, so that they never wait for
// each other's turn on one processor.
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
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QProcess>
#include <QSocketNotifier>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <QtEndian>

#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>

namespace {

const QHostAddress Address(QHostAddress::LocalHost);
const QByteArray Home = "Flood Bench";
const QByteArray Statstring = "PX2DUSEast,Mira,\x84\x80\x39\x02\x02\x02\x02\x10\xFF\x4C\x02\x02\x02";
constexpr quint32 HomeCookie = 0x454D4F48;  // "HOME"
constexpr quint32 FloodCookie = 0x444F4F4C; // "LOOD"
// The server (this process) keeps to one processor, the children to the others (none: no pinning).
cpu_set_t ChildProcessors;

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
    // `floor`: the client is the bare program, which logs on to nothing; the flood starts at once.
    FloodServer(QByteArray flood, bool floor)
        : m_flood(std::move(flood))
        , m_floor(floor) {
        connect(&m_server, &QTcpServer::newConnection, this, [this] { onConnection(); });
        if (!m_server.listen(Address, 0))
            std::fprintf(stderr, "cannot listen: %s\n", qPrintable(m_server.errorString()));
    }

    bool listening() const { return m_server.isListening(); }
    quint16 port() const { return m_server.serverPort(); }
    bool floodStarted() const { return m_floodStarted; }
    // The Server setting that reaches this server.
    QByteArray serverText() const {
        return Address.toString().toUtf8() + ':' + QByteArray::number(m_server.serverPort());
    }
    qint64 logonNs = -1; // accepted connection to the home channel's ping answered
    qint64 floodNs = -1; // first flood byte written to the flood's ping answered

private:
    void onConnection() {
        m_client = m_server.nextPendingConnection();
        m_clock.start();
        connect(m_client, &QTcpSocket::readyRead, this, [this] { onData(); });
        if (m_floor) {
            logonNs = 0;
            startFlood();
        }
    }

    void startFlood() {
        QTimer::singleShot(50, this, [this] {
            m_floodStarted = true;
            m_clock.start();
            write(m_flood + frame(0x25, dword(FloodCookie)));
        });
    }

    void write(const QByteArray& bytes) {
        m_client->write(bytes);
        m_client->flush();
    }

    void onData() {
        m_inbound += m_client->readAll();
        if (!m_protocolByte && !m_inbound.isEmpty() && !m_floor) {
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
                startFlood();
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
    bool m_floor;
    QByteArray m_inbound;
    bool m_protocolByte = false;
    bool m_floodStarted = false;
    QElapsedTimer m_clock;
};

bool writeSettings(const QString& folder, const QByteArray& server) {
    if (!QDir().mkpath(folder))
        return false;
    QFile file(QDir(folder).filePath(QStringLiteral("kestrel.ini")));
    const QByteArray ini = "[Main]\r\nUsername=alice\r\nPassword=secret\r\nServer=" + server +
                           "\r\nHome=" + Home + "\r\n[Other]\r\nAutoBnet=yes\r\n" +
                           (qEnvironmentVariableIsSet("KESTREL_BENCH_SCROLLBACK")
                                ? "[Kestrel]\r\nScrollback=" + qgetenv("KESTREL_BENCH_SCROLLBACK") + "\r\n"
                                : QByteArray());
    return file.open(QIODevice::WriteOnly) && file.write(ini) == ini.size();
}

// The resident memory in MiB, now ("VmRSS") or at its peak ("VmHWM").
double residentMiB(const char* key) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(qstrlen(key) + 1).trimmed().split(' ').value(0).toDouble() / 1024;
    }
    return -1;
}

// The bare program's side: cuts the stream by the frames' lengths and prints each chat event's name
// and text as one line, answering the ping that ends the flood.
class FloorClient : public QObject {
public:
    explicit FloorClient(quint16 port) {
        m_window.setCentralWidget(&m_view);
        m_window.resize(900, 600);
        m_view.setReadOnly(true);
        m_window.show();
        connect(&m_socket, &QTcpSocket::readyRead, this, [this] { onData(); });
        m_socket.connectToHost(Address, port);
    }

private:
    void onData() {
        m_inbound += m_socket.readAll();
        qsizetype at = 0;
        while (m_inbound.size() - at >= 4) {
            const int length = qFromLittleEndian<quint16>(m_inbound.constData() + at + 2);
            if (length < 4 || m_inbound.size() - at < length)
                break;
            const quint8 id = quint8(m_inbound.at(at + 1));
            if (id == 0x25) {
                m_socket.write(m_inbound.mid(at, length));
            } else if (id == 0x0F && length > 28) {
                const char* name = m_inbound.constData() + at + 28;
                const qsizetype nameLength = qstrnlen(name, length - 28);
                const char* text = name + nameLength + 1;
                const qsizetype textLength = qstrnlen(text, qMax<qsizetype>(0, length - 29 - nameLength));
                m_view.appendPlainText(QString::fromUtf8(name, nameLength) + QLatin1String(": ") +
                                       QString::fromUtf8(text, textLength));
            }
            at += length;
        }
        m_inbound.remove(0, at);
    }

    QMainWindow m_window;
    QPlainTextEdit m_view;
    QTcpSocket m_socket;
    QByteArray m_inbound;
};

// In the child: the program (or the floor) until the parent writes a line on standard input; then the
// longest turn of the event loop (from the first flood byte on) and the memory, on standard output.
int runChild(const QString& which, const QString& folder, quint16 port) {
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
    turns.start();
    // The parent says when the flood starts ("s") and when it has been handled ("e").
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    bool ended = false;
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char said = 0;
        if (::read(STDIN_FILENO, &said, 1) != 1 || said == 'e') {
            ended = true;
            QCoreApplication::quit();
        } else if (said == 's') {
            turnClock.start();
            measuring = true;
        }
    });

    std::unique_ptr<MainWindow> window;
    std::unique_ptr<Program> program;
    std::unique_ptr<FloorClient> floor;
    if (which == QLatin1String("floor")) {
        floor = std::make_unique<FloorClient>(port);
    } else {
        window = std::make_unique<MainWindow>();
        program = std::make_unique<Program>(*window, folder);
        window->show();
    }
    QApplication::exec();
    if (!ended)
        return 1;
    std::printf("%.3f %.1f %.1f\n", longestTurnNs / 1e6, residentMiB("VmRSS:"), residentMiB("VmHWM:"));
    std::fflush(stdout);
    // Ending the process is the quickest way out of a million lines.
    std::_Exit(0);
}

struct Figures {
    double logonMs = -1;
    double eventUs = -1;
    double longestTurnMs = -1;
    double residentMiB = -1;
    double peakMiB = -1;
};

// One flood against one program: `program` is a build of this benchmark, `which` "kestrel" or
// "floor". The figures stay at -1 when the flood was not handled.
Figures flood(const QString& program, const QString& which, int events, const QByteArray& bytes) {
    Figures figures;
    const bool isFloor = which == QLatin1String("floor");
    FloodServer server(bytes, isFloor);
    QTemporaryDir home;
    if (!server.listening() || !home.isValid() ||
        !writeSettings(home.filePath(QStringLiteral("config/kestrel")), server.serverText()))
        return figures;
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The password key, settings and logs stay in a folder of the run's own.
    for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_STATE_HOME"})
        environment.insert(
            QString::fromLatin1(name),
            home.filePath(QString::fromLatin1(name).section(QLatin1Char('_'), 1, 1).toLower()));
    child.setProcessEnvironment(environment);
    // The child runs on the processors the server leaves it, so that the two never take turns on one.
    child.setChildProcessModifier([] {
        if (CPU_COUNT(&ChildProcessors) > 0)
            sched_setaffinity(0, sizeof ChildProcessors, &ChildProcessors);
    });
    child.setProcessChannelMode(QProcess::SeparateChannels);
    child.setReadChannel(QProcess::StandardOutput);
    QObject::connect(&child, &QProcess::readyReadStandardError, [&child] {
        const QByteArray said = child.readAllStandardError();
        std::fwrite(said.constData(), 1, size_t(said.size()), stderr);
    });
    child.start(program, {QStringLiteral("child"), which, home.filePath(QStringLiteral("config/kestrel")),
                          QString::number(server.port())});
    bool told = false;
    const bool handled = runEventLoopUntil(
        [&] {
            if (!told && server.floodStarted()) {
                told = true;
                child.write("s");
            }
            return server.floodNs >= 0 || child.state() == QProcess::NotRunning;
        },
        900000);
    if (!handled || server.floodNs < 0) {
        child.kill();
        child.waitForFinished(10000);
        return figures;
    }
    // What the last turns still do (a repaint, the user list brought up to date) counts too.
    runEventLoopUntil([] { return false; }, 300);
    child.write("e");
    if (!child.waitForFinished(60000))
        child.kill();
    const QList<QByteArray> said = child.readAllStandardOutput().trimmed().split(' ');
    if (said.size() != 3)
        return figures;
    figures.logonMs = server.logonNs / 1e6;
    figures.eventUs = server.floodNs / 1e3 / events;
    figures.longestTurnMs = said.at(0).toDouble();
    figures.residentMiB = said.at(1).toDouble();
    figures.peakMiB = said.at(2).toDouble();
    return figures;
}

double median(QList<double> values) {
    std::sort(values.begin(), values.end());
    const qsizetype middle = values.size() / 2;
    return values.size() % 2 ? values.at(middle) : (values.at(middle - 1) + values.at(middle)) / 2;
}

// The median of each figure over the rounds; all -1 when a round's flood was not handled.
Figures medianOf(const QList<Figures>& rounds) {
    QList<double> logon, event, turn, resident, peak;
    for (const Figures& each : rounds) {
        if (each.eventUs < 0)
            return Figures();
        logon.append(each.logonMs);
        event.append(each.eventUs);
        turn.append(each.longestTurnMs);
        resident.append(each.residentMiB);
        peak.append(each.peakMiB);
    }
    if (rounds.isEmpty())
        return Figures();
    return {median(logon), median(event), median(turn), median(resident), median(peak)};
}

void print(const QString& label, const QList<Figures>& rounds, const Figures& floor) {
    const Figures figures = medianOf(rounds);
    if (figures.eventUs < 0) {
        std::printf("  %-34s the flood was not handled in time\n", qPrintable(label));
        return;
    }
    std::printf("  %-34s logon %6.1f ms, %7.2f us/event (%.2f of the floor), longest turn %7.1f ms, "
                "%6.0f MiB at the end, %6.0f MiB peak",
                qPrintable(label), figures.logonMs, figures.eventUs,
                floor.eventUs > 0 ? figures.eventUs / floor.eventUs : -1.0, figures.longestTurnMs,
                figures.residentMiB, figures.peakMiB);
    if (rounds.size() > 1) {
        const auto [fastest, slowest] =
            std::minmax_element(rounds.begin(), rounds.end(),
                                [](const Figures& a, const Figures& b) { return a.eventUs < b.eventUs; });
        std::printf(" (%.2f to %.2f us/event in %lld rounds)", fastest->eventUs, slowest->eventUs,
                    static_cast<long long>(rounds.size()));
    }
    std::printf("\n");
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
        qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc == 5 && qstrcmp(argv[1], "child") == 0) {
        QApplication app(argc, argv);
        return runChild(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]),
                        quint16(QByteArray(argv[4]).toUInt()));
    }
    QCoreApplication app(argc, argv);
    // Unpinned, a child that lands on the server's processor waits for it: the time per event then
    // varies by half from run to run.
    CPU_ZERO(&ChildProcessors);
    const int serverProcessor = sched_getcpu();
    if (serverProcessor >= 0 && sched_getaffinity(0, sizeof ChildProcessors, &ChildProcessors) == 0) {
        CPU_CLR(serverProcessor, &ChildProcessors);
        if (CPU_COUNT(&ChildProcessors) > 0) {
            cpu_set_t one;
            CPU_ZERO(&one);
            CPU_SET(serverProcessor, &one);
            sched_setaffinity(0, sizeof one, &one);
        }
    }
    QTemporaryDir runtime;
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR") && runtime.isValid())
        qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
    std::printf("platform %s\n", qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")
                                     ? "of the desktop"
                                     : qgetenv("QT_QPA_PLATFORM").constData());

    QList<std::pair<QString, QString>> programs = {
        {QStringLiteral("floor (bare QPlainTextEdit)"), QCoreApplication::applicationFilePath()},
        {QStringLiteral("Kestrel"), QCoreApplication::applicationFilePath()}};
    for (const QString& other :
         qEnvironmentVariable("KESTREL_BENCH_FLOOD").split(QDir::listSeparator(), Qt::SkipEmptyParts)) {
        const QString label = QStringLiteral("Kestrel %1").arg(programs.size() - 1);
        std::printf("%s: %s\n", qPrintable(label), qPrintable(other));
        programs.append({label, other});
    }

    struct Flood {
        const char* name;
        bool users;
        int count;
    };
    QList<Flood> floods = {{"1,000 users", true, 1000},           {"5,000 users", true, 5000},
                           {"20,000 users", true, 20000},         {"10,000 talk lines", false, 10000},
                           {"100,000 talk lines", false, 100000}, {"1,000,000 talk lines", false, 1000000}};
    // One flood only, by its first word and count ("talk 1000000"), for a profiler.
    const QStringList only = QCoreApplication::arguments().mid(1);
    if (only.size() == 2)
        floods = {{"the flood asked for", only.at(0) == QLatin1String("users"), only.at(1).toInt()}};

    const int rounds = qMax(1, qEnvironmentVariableIntValue("KESTREL_BENCH_ROUNDS"));
    std::map<QString, std::map<int, Figures>> talkFigures;
    bool farOff = false;
    for (const Flood& each : floods) {
        const QByteArray bytes = each.users ? users(each.count) : talk(each.count);
        std::printf("%s:\n", each.name);
        std::fflush(stdout);
        QList<QList<Figures>> byProgram(programs.size());
        for (int round = 0; round < rounds; ++round) {
            for (qsizetype i = 0; i < programs.size(); ++i)
                byProgram[i].append(flood(programs.at(i).second,
                                          i == 0 ? QStringLiteral("floor") : QStringLiteral("kestrel"),
                                          each.count, bytes));
        }
        const Figures floor = medianOf(byProgram.at(0));
        for (qsizetype i = 0; i < programs.size(); ++i) {
            const Figures figures = medianOf(byProgram.at(i));
            print(programs.at(i).first, byProgram.at(i), floor);
            if (!each.users)
                talkFigures[programs.at(i).first][each.count] = figures;
            // This build's Kestrel, far off what it should do: a flood not handled, a turn of a fifth of a
            // second, or memory that grows with the flood.
            if (i == 1 && (figures.eventUs < 0 || figures.longestTurnMs >= 200 || figures.residentMiB >= 300))
                farOff = true;
        }
    }
    for (const auto& [label, byCount] : talkFigures) {
        const auto tenth = byCount.find(100000);
        const auto million = byCount.find(1000000);
        if (tenth != byCount.end() && million != byCount.end() && tenth->second.eventUs > 0 &&
            million->second.eventUs > 0)
            std::printf("%s: 1,000,000 talk lines take %.1f times as long as 100,000\n", qPrintable(label),
                        10 * million->second.eventUs / tenth->second.eventUs);
    }
    if (farOff)
        std::printf("Kestrel is far off: a flood was not handled, a turn lasted 200 ms or more, or it kept "
                    "300 MiB or more\n");
    return farOff ? 1 : 0;
}
