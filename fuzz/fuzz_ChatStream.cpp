// Feeds any bytes to a client as its chat-server stream: the cutting loop, the dispatcher, the chat
// events with their product descriptions, the channel user list and the filters.
//
// Input: one byte that says where the stream is cut into up to three reads (low and high half, each
// in sixteenths of the rest), then the stream itself.

#include "MemorySocket.h"
#include "QuietSeams.h"

#include "client/Client.h"
#include "commands/HostLookup.h"
#include "commands/MediaPlayer.h"

#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdint>

namespace {

struct Harness {
    CountingChatSink chat;
    FixedTicks ticks;
    SilentMessageBox messageBox;
    MemorySocket chatSocket;
    MemorySocket realmSocket;
    NullProfileWindow profileWindow;
    NullNotifier notifier;
    MediaPlayer mediaPlayer{QDBusConnection(QStringLiteral("no bus"))};
    HostLookup hostLookup{chat};
    QTemporaryDir folder;
    Client client{{chat, ticks, messageBox, chatSocket, realmSocket, profileWindow, notifier, mediaPlayer,
                   hostLookup, folder.filePath(QStringLiteral("logs"))},
                  folder.path()};
    // Checks every change of the user list as a view would see it, and stops at the first inconsistency.
    QAbstractItemModelTester listChecks{&client.userList(),
                                        QAbstractItemModelTester::FailureReportingMode::Fatal};

    Harness() {
        client.settings.username = QStringLiteral("alice");
        client.settings.home = QStringLiteral("Test");
        client.settings.talksMessage = true;
        client.settings.autoClear = true;
        QFile filters(folder.filePath(QStringLiteral("Filters.txt")));
        if (filters.open(QIODevice::WriteOnly))
            filters.write("spam:K\r\nb?b*:A\r\n[x]:A\r\n");
        filters.close();
        client.filters().loadFilters();
    }

    // Each input starts from a connected socket, an empty receive buffer and an empty list.
    void reset() {
        chatSocket.setConnected(true);
        client.receiver().clear();
        client.userList().clear();
        chat.clearBuffers();
    }
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Harness harness;
    if (size == 0)
        return 0;
    harness.reset();

    const QByteArray stream(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    const qsizetype n = stream.size();
    qsizetype first = n * (data[0] & 0x0F) / 16;
    qsizetype second = n * (data[0] >> 4) / 16;
    if (first > second)
        std::swap(first, second);
    const qsizetype cuts[] = {0, first, second, n};
    for (int i = 0; i < 3; ++i) {
        if (cuts[i + 1] > cuts[i])
            harness.chatSocket.arrive(stream.mid(cuts[i], cuts[i + 1] - cuts[i]));
    }
    return 0;
}
