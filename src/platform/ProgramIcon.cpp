#include "platform/ProgramIcon.h"

#include <QCoreApplication>
#include <QImage>
#include <QPixmap>
#include <QResource>
#include <QString>

namespace ProgramIcon {

QIcon icon() {
    static QIcon loaded;
    if (loaded.isNull()) {
        // Drawn at build time and built into the program as bare pixels, one picture per size, kept
        // uncompressed: shown without decoding a picture file. (Finding out a picture file's format
        // would also make Qt load every image plugin it has.)
        for (const int size : Sizes) {
            const QResource pixels(QStringLiteral(":/program-icon/%1.rgba").arg(size));
            if (pixels.compressionAlgorithm() != QResource::NoCompression ||
                pixels.size() != qint64(size) * size * 4)
                continue;
            const QImage picture(pixels.data(), size, size, size * 4, QImage::Format_RGBA8888_Premultiplied);
            loaded.addPixmap(QPixmap::fromImage(picture));
        }
        // Pixmaps must go before the application does.
        qAddPostRoutine([] { loaded = QIcon(); });
    }
    return loaded;
}

} // namespace ProgramIcon
