// Any bytes as a settings file: keys are read, one is written, and the written value must read back
// while a key of another section keeps its value.

#include "settings/ProfileFile.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("kestrel.ini"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        file.write(reinterpret_cast<const char*>(data), qint64(size));
    }

    ProfileFile profile(path);
    profile.read(QStringLiteral("Main"), QStringLiteral("Username"), QString());
    profile.read(QStringLiteral("Idle"), QStringLiteral("IdleMessage"), QStringLiteral("none"), 16);
    const QString autoClear = profile.read(QStringLiteral("Other"), QStringLiteral("AutoClear"), QString());

    if (!profile.write(QStringLiteral("Main"), QStringLiteral("Username"), QStringLiteral("bob")))
        std::abort();
    if (profile.read(QStringLiteral("Main"), QStringLiteral("Username"), QString()) != QLatin1String("bob"))
        std::abort();
    if (profile.read(QStringLiteral("Other"), QStringLiteral("AutoClear"), QString()) != autoClear)
        std::abort();
    return 0;
}
