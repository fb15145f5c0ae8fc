// What the filter test costs a chat event with many filter lines: 0, 1,000 and 100,000 entries, half
// accounts (a tenth of them with wildcards) and half keywords, against messages that none of them hides.

#include "settings/Filters.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

QStringList entries(int count) {
    QStringList list;
    list.reserve(count);
    for (int i = 0; i < count; ++i) {
        if (i % 2 == 0)
            list.append((i % 20 == 0 ? QStringLiteral("spam*%1") : QStringLiteral("Spammer%1")).arg(i) +
                        QStringLiteral(":A"));
        else
            list.append(QStringLiteral("buy gold %1 now:K").arg(i));
    }
    return list;
}

void measure(int count) {
    QTemporaryDir folder;
    Filters filters(folder.path());
    filters.filterList = entries(count);
    const int events = count >= 100000 ? 200 : 20000;
    QElapsedTimer clock;
    int hidden = 0;
    qint64 best = std::numeric_limits<qint64>::max();
    for (int run = 0; run < 3; ++run) {
        clock.start();
        for (int i = 0; i < events; ++i)
            hidden +=
                filters.isFiltered(QStringLiteral("Player%1").arg(i % 300),
                                   QStringLiteral("a line of chat text of ordinary length, number %1").arg(i))
                    ? 1
                    : 0;
        best = std::min(best, clock.nsecsElapsed());
    }
    std::printf("%6d filter entries: %9.2f us per talk event (%d hidden)\n", count, best / 1e3 / events,
                hidden);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    for (const int count : {0, 1000, 100000})
        measure(count);
    return 0;
}
