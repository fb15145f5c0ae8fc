#include "platform/ProgramIcon.h"

#include <QCoreApplication>
#include <QImageReader>
#include <QPixmap>
#include <QString>

namespace ProgramIcon {

QIcon icon() {
    static QIcon loaded;
    if (loaded.isNull()) {
        // Drawn at build time and built into the program, one PNG picture per size. Read as what they
        // are: finding out a picture's format makes Qt load every image plugin it has.
        for (const int size : Sizes) {
            QImageReader picture(QStringLiteral(":/program-icon/%1.png").arg(size), "png");
            picture.setAutoDetectImageFormat(false);
            loaded.addPixmap(QPixmap::fromImage(picture.read()));
        }
        // Pixmaps must go before the application does.
        qAddPostRoutine([] { loaded = QIcon(); });
    }
    return loaded;
}

} // namespace ProgramIcon
