// Writes the program icon into a hicolor icon theme folder:
//   RenderIcons FOLDER NAME SIZE...  ->  FOLDER/<SIZE>x<SIZE>/apps/NAME.png for each SIZE.
#include "IconArt.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>

#include <cstdio>

int main(int argc, char* argv[]) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: RenderIcons FOLDER NAME SIZE...\n");
        return 2;
    }
    // Drawing needs the GUI module, not a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const QString name = QString::fromLocal8Bit(argv[2]);
    for (int i = 3; i < argc; ++i) {
        bool isNumber = false;
        const int size = QByteArray(argv[i]).toInt(&isNumber);
        if (!isNumber || size <= 0 || size > 1024) {
            std::fprintf(stderr, "RenderIcons: not a size: %s\n", argv[i]);
            return 2;
        }
        const QString dir = QStringLiteral("%1/%2x%2/apps").arg(folder).arg(size);
        const QString file = dir + QLatin1Char('/') + name + QStringLiteral(".png");
        if (!QDir().mkpath(dir) || !IconArt::draw(size).save(file, "PNG")) {
            std::fprintf(stderr, "RenderIcons: cannot write %s\n", qPrintable(file));
            return 1;
        }
    }
    return 0;
}
