// Any bytes as a filters file and a chat event to test against it, and as a name and pattern.
//
// Input: the filters file up to the first 0 byte, then the account up to the next 0 byte, then the
// message. The same input cut in two halves is also a name and a pattern for the matchers.

#include "net/WireText.h"
#include "settings/Filters.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static QTemporaryDir folder;
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));

    const QList<QByteArray> parts = input.split('\0');
    {
        QFile file(folder.filePath(QStringLiteral("Filters.txt")));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        file.write(parts.value(0));
    }
    Filters filters(folder.path());
    filters.loadFilters();
    filters.isFiltered(textFromWire(parts.value(1)), textFromWire(parts.mid(2).join('\0')));

    const QString name = QString::fromUtf8(input.left(input.size() / 2));
    const QString pattern = QString::fromUtf8(input.mid(input.size() / 2));
    Filters::wildcardMatch(name, pattern);
    Filters::matchPattern(name, pattern);
    return 0;
}
