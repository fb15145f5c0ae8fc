// Draws the program icon:
//   RenderIcons FOLDER NAME SIZE...  ->  FOLDER/<SIZE>x<SIZE>/apps/NAME.png for each SIZE, the hicolor
//                                        theme files;
//   RenderIcons --pixels FOLDER SIZE...  ->  FOLDER/<SIZE>.rgba for each SIZE: the bare pixels, rows top
//                                        to bottom, four bytes each (red, green, blue, alpha, the colours
//                                        premultiplied), which the program shows without decoding.
#include "IconArt.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>

#include <cstdio>

namespace {

bool readSize(const char* text, int& size) {
    bool isNumber = false;
    size = QByteArray(text).toInt(&isNumber);
    if (isNumber && size > 0 && size <= 1024)
        return true;
    std::fprintf(stderr, "RenderIcons: not a size: %s\n", text);
    return false;
}

bool writePixels(const QString& file, int size) {
    const QImage pixels = IconArt::draw(size).convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    for (int y = 0; y < size; ++y) {
        const auto* row = reinterpret_cast<const char*>(pixels.constScanLine(y));
        if (out.write(row, qint64(size) * 4) != qint64(size) * 4)
            return false;
    }
    return out.flush();
}

} // namespace

int main(int argc, char* argv[]) {
    const bool pixels = argc > 1 && QByteArray(argv[1]) == "--pixels";
    if (argc < 4) {
        std::fprintf(stderr, "usage: RenderIcons FOLDER NAME SIZE...\n"
                             "       RenderIcons --pixels FOLDER SIZE...\n");
        return 2;
    }
    // Drawing needs the GUI module, not a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QString folder = QString::fromLocal8Bit(argv[pixels ? 2 : 1]);
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "RenderIcons: cannot make %s\n", qPrintable(folder));
        return 1;
    }
    const QString name = pixels ? QString() : QString::fromLocal8Bit(argv[2]);
    for (int i = 3; i < argc; ++i) {
        int size = 0;
        if (!readSize(argv[i], size))
            return 2;
        QString file;
        bool written = false;
        if (pixels) {
            file = QStringLiteral("%1/%2.rgba").arg(folder).arg(size);
            written = writePixels(file, size);
        } else {
            const QString dir = QStringLiteral("%1/%2x%2/apps").arg(folder).arg(size);
            file = dir + QLatin1Char('/') + name + QStringLiteral(".png");
            written = QDir().mkpath(dir) && IconArt::draw(size).save(file, "PNG");
        }
        if (!written) {
            std::fprintf(stderr, "RenderIcons: cannot write %s\n", qPrintable(file));
            return 1;
        }
    }
    return 0;
}
