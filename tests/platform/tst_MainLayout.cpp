/*
 * Checks MainLayout as plain arithmetic, with no window on a screen: where the parts of the main
 * window go, which sizes it has at a given dpi, and whether a frame shows enough of itself on a
 * set of screens. Each _data function fills a table, and the test of the same name runs once per
 * row, taking its inputs with QFETCH and comparing results with the expected columns through
 * QTEST. A MainLayout is built afresh for each check, so no row depends on an earlier one.
 */
#include "platform/MainLayout.h"

#include <QtTest>

class TestMainLayout : public QObject {
    Q_OBJECT

private slots:
    // Left edges and widths follow the window's width, tops and heights the client height. For the
    // designed size the chat is 794 - 215 = 579 wide and 467 - 30 = 437 high. In the tiny row the
    // same sums, 150 - 215 and 20 - 30, fall below 0 and give 0, while the input line still sits
    // at 20 - 27 = -7.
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

    void minimumWindowSize() {
        QCOMPARE(MainLayout(96, 96).minimumWindowSize(), QSize(320, 240));
        QCOMPARE(MainLayout(144, 144).minimumWindowSize(), QSize(480, 360));
    }

    // Halves round up: 315 * 1.5 = 472.5 gives 473, and 205 * 1.5 = 307.5 gives 308.
    void minimumRestoredSize() {
        QCOMPARE(MainLayout(96, 96).minimumRestoredSize(), QSize(315, 205));
        QCOMPARE(MainLayout(144, 144).minimumRestoredSize(), QSize(473, 308));
    }

    void showsOnScreens_data() {
        QTest::addColumn<QRect>("frame");
        QTest::addColumn<bool>("shows");
        // Two screens side by side: 0..1279 and 1280..2559 wide, 800 high.
        QTest::newRow("on the first") << QRect(100, 100, 640, 400) << true;
        QTest::newRow("across both") << QRect(1000, 100, 640, 400) << true;
        QTest::newRow("on the second") << QRect(1400, 300, 640, 400) << true;
        // A corner of 100 x 50 pixels is left on the first screen: -540 + 640 and -350 + 400.
        QTest::newRow("mostly off, enough on") << QRect(-540, -350, 640, 400) << true;
        // 40 pixels of width remain, too few although the full height of 400 is on the screen.
        QTest::newRow("a sliver on") << QRect(-600, 100, 640, 400) << false;
        // 30 rows remain, 770 to 799.
        QTest::newRow("too little height on") << QRect(100, 770, 640, 400) << false;
        QTest::newRow("right of both") << QRect(2600, 100, 640, 400) << false;
        QTest::newRow("far away") << QRect(30000, 30000, 640, 400) << false;
        QTest::newRow("in the gap below both") << QRect(100, 900, 640, 400) << false;
        // Its 30 pixels of height would be too few for a larger frame, but a frame that is wholly
        // visible passes.
        QTest::newRow("a small window wholly on") << QRect(10, 10, 60, 30) << true;
        QTest::newRow("empty") << QRect(100, 100, 0, 0) << false;
    }
    void showsOnScreens() {
        QFETCH(QRect, frame);
        const QList<QRect> screens = {QRect(0, 0, 1280, 800), QRect(1280, 0, 1280, 800)};
        QTEST(MainLayout(96, 96).showsOnScreens(frame, screens), "shows");
        // Without a screen no frame shows, whatever the row expects for the two screens.
        QVERIFY(!MainLayout(96, 96).showsOnScreens(frame, {}));
    }

    void designedWindowSize() {
        QCOMPARE(MainLayout(96, 96).designedWindowSize(), QSize(794, 517));
        // Each direction uses its own dpi: 11910 / 10 = 1191 across, and at 120 dpi, 12 twips to a
        // pixel, 7755 / 12 = 646.25 gives 646 down.
        QCOMPARE(MainLayout(144, 120).designedWindowSize(), QSize(1191, 646));
    }
};

QTEST_GUILESS_MAIN(TestMainLayout)
#include "tst_MainLayout.moc"
