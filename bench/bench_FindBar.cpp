// What a search of the find bar costs on a long chat view: the whole document of 10,000 and 100,000
// lines searched for a word far up and for a word on every line, and the highlights of the matches in
// sight handed to the view, as each typed key does. Fails when one search of 10,000 lines takes longer
// than a frame (16 ms), which a user would see as a pause while typing.

#include "base/Colours.h"
#include "gui/ChatView.h"
#include "gui/FindBar.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>

namespace {

// The best of a few runs of typing `word` into the bar, in milliseconds.
double typingMs(QLineEdit* text, const QString& word) {
    double best = 1e9;
    for (int run = 0; run < 5; ++run) {
        text->clear();
        QElapsedTimer clock;
        clock.start();
        text->setText(word);
        best = std::min(best, clock.nsecsElapsed() / 1e6);
    }
    return best;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    bool slow = false;
    for (const int lines : {10000, 100000}) {
        QWidget window;
        auto* view = new ChatView(&window);
        auto* bar = new FindBar(*view, &window);
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(view);
        layout->addWidget(bar);
        for (int i = 0; i < lines; ++i)
            view->addChatText(
                QStringLiteral("<bob> "), Colour::Yellow,
                (i == lines / 2 ? QStringLiteral("the needle %1\r\n") : QStringLiteral("hay %1\r\n")).arg(i),
                Colour::White);
        window.resize(600, 400);
        window.show();
        QCoreApplication::processEvents();
        bar->open();
        auto* text = bar->findChild<QLineEdit*>(QStringLiteral("findText"));
        const double far = typingMs(text, QStringLiteral("needle"));
        const double everywhere = typingMs(text, QStringLiteral("hay"));
        std::printf("%6d lines: %7.2f ms for a word far up, %7.2f ms for a word on every line\n", lines, far,
                    everywhere);
        if (lines == 10000 && std::max(far, everywhere) > 16)
            slow = true;
    }
    if (slow)
        std::printf("FAIL: a search of 10,000 lines took longer than a frame\n");
    return slow ? 1 : 0;
}
