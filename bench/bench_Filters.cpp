// What the filter test costs a chat event with many filter lines: 0, 1,000 and 100,000 entries, half
// accounts (a tenth of them with wildcards) and half keywords, against messages that none of them hides.
// Then what one wildcard match costs on patterns of thousands of stars, which a matcher that tried every
// way to share the text among the stars would never finish; fails when one takes three seconds.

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

// Milliseconds of the slowest of a few matches of `name` against `pattern`.
double slowestMatchMs(const QString& name, const QString& pattern) {
    double slowest = 0;
    for (int run = 0; run < 3; ++run) {
        QElapsedTimer clock;
        clock.start();
        Filters::wildcardMatch(name, pattern);
        slowest = std::max(slowest, clock.nsecsElapsed() / 1e6);
    }
    return slowest;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    for (const int count : {0, 1000, 100000})
        measure(count);

    const QString as(5000, QLatin1Char('a'));
    QString starred;
    for (int i = 0; i < 2000; ++i)
        starred += QLatin1String("*a");
    const struct {
        const char* what;
        QString name;
        QString pattern;
    } patterns[] = {
        {"2,000 stars, no match", as + QLatin1Char('b'), starred},
        {"2,000 stars, match", as, starred},
        {"a star, then 2,000 letters", as,
         QLatin1Char('*') + QString(2000, QLatin1Char('a')) + QLatin1Char('b')},
    };
    bool slow = false;
    for (const auto& [what, name, pattern] : patterns) {
        const double ms = slowestMatchMs(name, pattern);
        std::printf("wildcard match of 5,000 letters, %-27s %9.2f ms\n", what, ms);
        slow = slow || ms >= 3000;
    }
    if (slow) {
        std::printf("wildcard match: a pattern took three seconds or more\n");
        return 1;
    }
    return 0;
}
