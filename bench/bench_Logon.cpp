// The logon against a server on loopback that writes some replies as two small pieces, as real servers
// do (the empty 0x59 and then 0x3A; 0x0A and then 0x0B): the server sends the second piece only once the
// first is acknowledged, so the client must acknowledge at once for the logon to be quick. A held-back
// acknowledgement costs about 40 ms every time; the benchmark fails when the fastest of ten logons takes
// 10 ms or more.

#include "net/TcpSocket.h"
#include "support/ClientHarness.h"
#include "support/ScriptedServer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace {

const QByteArray HomeCookie = ScriptedServer::dword(0x454D4F48);

QByteArray chatEvent(quint32 id, const QByteArray& name, const QByteArray& text) {
    return ScriptedServer::chatFrame(0x0F, ScriptedServer::dword(id) + QByteArray(20, '\0') + name + '\0' +
                                               text + '\0');
}

// Milliseconds from the connect to the handling of the home channel's entry, or -1.
double logOnce() {
    ClientHarness<TcpSocket> program;
    program.client.settings.username = QStringLiteral("alice");
    program.client.settings.password = QStringLiteral("secret");
    program.client.settings.home = QStringLiteral("Test");

    ScriptedServer server;
    if (!server.isListening())
        return -1;
    QEventLoop loop;
    QElapsedTimer clock;
    double elapsedMs = -1;
    server.expect(QByteArray(1, '\x01'))
        .expectChatMessage(0x50)
        .sendChatMessage(0x50, ScriptedServer::dword(0) + ScriptedServer::dword(7) + QByteArray(8, '\0'))
        .expectChatMessage(0x3A)
        .expectChatMessage(0x14)
        .expectChatMessage(0x2D)
        .sendChatMessage(0x59, QByteArray())
        .sendChatMessage(0x3A, ScriptedServer::dword(0))
        .expectChatMessage(0x0A)
        .expectChatMessage(0x0B)
        .expectChatMessage(0x0C)
        .expectChatMessage(0x0E)
        .sendChatMessage(0x0A, QByteArray("alice\0PX2D\0alice\0", 17))
        .sendChatMessage(0x0B, QByteArray("Diablo II\0\0", 11))
        // The channel entered, then a ping whose answer tells that the entry has been handled.
        .send(chatEvent(0x07, "alice", "Test") + ScriptedServer::chatFrame(0x25, HomeCookie))
        .expectChatMessage(0x25, HomeCookie)
        .call([&] {
            elapsedMs = clock.nsecsElapsed() / 1e6;
            loop.quit();
        });

    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    clock.start();
    program.client.logon().connectToServer(server.serverText());
    loop.exec();
    if (!server.failure().isEmpty())
        qWarning("%s", qPrintable(server.failure()));
    if (program.client.chatEvents().currentChannel() != QLatin1String("Test"))
        return -1;
    return elapsedMs;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    double fastest = -1;
    for (int attempt = 0; attempt < 10; ++attempt) {
        const double ms = logOnce();
        if (ms < 0) {
            std::printf("logon: the logon did not reach the home channel\n");
            return 1;
        }
        fastest = fastest < 0 ? ms : std::min(fastest, ms);
    }
    std::printf("logon on loopback, connect to home channel: %.1f ms (fastest of 10)\n", fastest);
    return fastest < 10 ? 0 : 1;
}
