#include "platform/MainLayout.h"

#include <QtTest>

class TestMainLayout : public QObject {
    Q_OBJECT

private slots:
    void places_data() {
        QTest::addColumn<qreal>("dpi");
        QTest::addColumn<QSize>("window");
        QTest::addColumn<int>("clientHeight");
        QTest::addColumn<QRect>("chat");
        QTest::addColumn<QRect>("input");
        QTest::addColumn<QRect>("channelBox");
        QTest::addColumn<QRect>("userList");

        // 96 dpi: 15 twips to a pixel. The designed window, 11910 x 7755 twips.
        QTest::newRow("designed size")
            << qreal(96) << QSize(794, 517) << 467 << QRect(8, 0, 579, 437) << QRect(8, 440, 771, 21)
            << QRect(594, 0, 185, 19) << QRect(594, 24, 185, 412);
        QTest::newRow("larger") << qreal(96) << QSize(1200, 800) << 750 << QRect(8, 0, 985, 720)
                                << QRect(8, 723, 1177, 21) << QRect(1000, 0, 185, 19)
                                << QRect(1000, 24, 185, 695);
        // 144 dpi: 10 twips to a pixel; each designed length is rounded to whole pixels by itself.
        QTest::newRow("144 dpi") << qreal(144) << QSize(1191, 776) << 700 << QRect(12, 0, 868, 656)
                                 << QRect(12, 660, 1156, 32) << QRect(891, 0, 278, 29)
                                 << QRect(891, 36, 278, 618);
        // Too small for the rules: sizes stop at 0, places follow the edges.
        QTest::newRow("tiny") << qreal(96) << QSize(150, 60) << 20 << QRect(8, 0, 0, 0)
                              << QRect(8, -7, 127, 21) << QRect(-50, 0, 185, 19) << QRect(-50, 24, 185, 0);
    }

    void places() {
        QFETCH(qreal, dpi);
        QFETCH(QSize, window);
        QFETCH(int, clientHeight);

        const MainLayout::Places places = MainLayout(dpi, dpi).places(window, clientHeight);
        QTEST(places.chatView, "chat");
        QTEST(places.inputLine, "input");
        QTEST(places.channelBox, "channelBox");
        QTEST(places.userList, "userList");
    }

    void designedWindowSize() {
        QCOMPARE(MainLayout(96, 96).designedWindowSize(), QSize(794, 517));
        QCOMPARE(MainLayout(144, 120).designedWindowSize(), QSize(1191, 646));
    }
};

QTEST_GUILESS_MAIN(TestMainLayout)
#include "tst_MainLayout.moc"
