#include "platform/ProgramIcon.h"
#include "support/ImagePlugins.h"

#include <QtTest>

class TestProgramIcon : public QObject {
    Q_OBJECT

private slots:
    // The pictures are read as the PNG pictures they are: finding out their format would load every
    // image plugin Qt has, before the first window is on the screen.
    void readsWithoutTheImagePlugins() {
        QCOMPARE(loadedImagePlugins(), 0);
        QVERIFY(!ProgramIcon::icon().isNull());
        QCOMPARE(loadedImagePlugins(), 0);
    }

    // The pictures the build drew are in the program, one for each size, and each is the round badge.
    void comesInEverySize_data() {
        QTest::addColumn<int>("size");
        for (const int size : ProgramIcon::Sizes)
            QTest::addRow("%dx%d", size, size) << size;
    }

    void comesInEverySize() {
        QFETCH(int, size);
        const QIcon icon = ProgramIcon::icon();
        QVERIFY(icon.availableSizes().contains(QSize(size, size)));
        const QImage picture = icon.pixmap(QSize(size, size), 1.0).toImage();
        QCOMPARE(picture.size(), QSize(size, size));
        QVERIFY(picture.hasAlphaChannel());
        QCOMPARE(qAlpha(picture.pixel(0, 0)), 0);
        QCOMPARE(qAlpha(picture.pixel(size / 2, size / 2)), 255);
    }
};

QTEST_MAIN(TestProgramIcon)
#include "tst_ProgramIcon.moc"
