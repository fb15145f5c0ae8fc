#include "platform/ProgramIcon.h"

#include <QCoreApplication>
#include <QString>

namespace ProgramIcon {

QIcon icon() {
    static QIcon loaded;
    if (loaded.isNull()) {
        // Drawn at build time and built into the program, one picture per size.
        for (const int size : Sizes)
            loaded.addFile(QStringLiteral(":/program-icon/%1.png").arg(size), QSize(size, size));
        // Pixmaps must go before the application does.
        qAddPostRoutine([] { loaded = QIcon(); });
    }
    return loaded;
}

} // namespace ProgramIcon
