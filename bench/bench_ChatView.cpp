// What one append to the chat view costs as the view grows: the fastest batch of 1,000 coloured lines
// among the first against the fastest among those past 17,000 lines. Each side is the fastest of a few
// batches, so that a slow moment of the machine does not count. Fails when the later appends cost more
// than four times the first: a cost that grew with the text would be far over that.
//
// Runs on the desktop in DISPLAY, or on Qt's offscreen platform when there is none.

#include "base/Colours.h"
#include "gui/ChatView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>

#include <algorithm>
#include <cstdio>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
        qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ChatView view;
    view.resize(300, 120);
    view.show();
    if (!QTest::qWaitForWindowExposed(&view)) {
        std::fprintf(stderr, "the chat view was never shown\n");
        return 1;
    }

    QElapsedTimer timer;
    const auto batch = [&] {
        timer.start();
        for (int i = 0; i < 1000; ++i)
            view.addChatText(QStringLiteral("<somebody> "), Colour::Yellow,
                             QStringLiteral("a line of chat text of ordinary length, number %1\r\n").arg(i),
                             Colour::White);
        return timer.nsecsElapsed();
    };
    batch(); // warm-up
    qint64 first = batch();
    first = std::min(first, batch());
    first = std::min(first, batch());
    while (view.document()->blockCount() < 17000)
        batch();
    qint64 last = batch();
    last = std::min(last, batch());
    last = std::min(last, batch());

    std::printf("chat view, fastest batch of 1,000 appends: first %.1f ms, past 17,000 lines %.1f ms\n",
                first / 1e6, last / 1e6);
    if (last > 4 * first) {
        std::printf("chat view: appends past 17,000 lines cost over four times the first\n");
        return 1;
    }
    return 0;
}
