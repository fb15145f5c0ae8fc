/*
 * Checks the numbered pictures of the user list by their pixels: that each number from 1 to Count
 * gives a distinct picture of the fixed size, that the lag bars grow, that numbers outside the
 * range give a null image, and that repeated calls share one image.
 */
#include "chat/UserListIcons.h"

#include <QtTest>

namespace {

// Pixels that are not fully transparent.
int Drawn(const QImage& image) {
    int drawn = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            drawn += qAlpha(image.pixel(x, y)) > 0 ? 1 : 0;
    }
    return drawn;
}

} // namespace

class TestUserListIcons : public QObject {
    Q_OBJECT
private slots:
    // Drawn without a GUI application: the core needs no display for its pictures.
    void everyPictureIsDrawnAndDistinct() {
        QList<QImage> seen;
        for (int number = 1; number <= UserListIcons::Count; ++number) {
            const QImage picture = UserListIcons::image(number);
            QVERIFY2(!picture.isNull(), qPrintable(QString::number(number)));
            QCOMPARE(picture.size(), QSize(UserListIcons::Width, UserListIcons::Height));
            QVERIFY2(Drawn(picture) >= 20, qPrintable(QString::number(number)));
            // QImage compares by content, so two numbers drawn alike fail here even when they are
            // separate images.
            QVERIFY2(!seen.contains(picture), qPrintable(QString::number(number)));
            seen << picture;
        }
    }

    void lagBarsRise() {
        // Each picture of lag bars has more lit strokes than the one before.
        int previous = 0;
        // Relies on LagBars1 to LagBars6 being consecutive numbers in rising order.
        for (int number = UserListIcons::LagBars1; number <= UserListIcons::LagBars6; ++number) {
            const QImage bars = UserListIcons::image(number);
            int green = 0;
            for (int y = 0; y < bars.height(); ++y) {
                for (int x = 0; x < bars.width(); ++x) {
                    const QRgb pixel = bars.pixel(x, y);
                    // The conditional binds last, so both tests must hold to add 1. Red or green
                    // above 0x80 counts, so yellow and red strokes are lit as well.
                    green += qAlpha(pixel) > 0 && qMax(qRed(pixel), qGreen(pixel)) > 0x80 ? 1 : 0;
                }
            }
            QVERIFY(green > previous);
            previous = green;
        }
    }

    void outsideTheListIsNull() {
        QVERIFY(UserListIcons::image(0).isNull());
        QVERIFY(UserListIcons::image(-1).isNull());
        QVERIFY(UserListIcons::image(UserListIcons::Count + 1).isNull());
    }

    void sharedAfterTheFirstDrawing() {
        // Equal pixels would not be enough: equal cache keys mean both calls return the same image
        // data.
        QCOMPARE(UserListIcons::image(3).cacheKey(), UserListIcons::image(3).cacheKey());
    }
};

QTEST_GUILESS_MAIN(TestUserListIcons)
#include "tst_UserListIcons.moc"
