/*
 * Checks that placeOnTop() gives a window the stays-on-top flag and leaves the rest of it as it
 * was. Qt hides a visible widget when its window flags are set anew, so the cases look at
 * visibility and geometry after the call as well as at the flags. They go through a window that is
 * showing, one never shown, one shown and hidden again, a dialog with a parent, and a null
 * pointer.
 */
#include "gui/PlaceOnTop.h"

#include <QDialog>
#include <QWidget>
#include <QtTest>

class TestPlaceOnTop : public QObject {
    Q_OBJECT
private slots:
    void showingWindowKeepsPlaceAndSize() {
        QWidget window;
        window.setGeometry(120, 90, 300, 200);
        window.show();
        // The geometry is read only after exposure, as the window system may still move or size a
        // window while mapping it.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QRect before = window.geometry();

        placeOnTop(&window);
        QVERIFY(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        QVERIFY(window.isVisible());
        QCOMPARE(window.geometry(), before);

        placeOnTop(&window); // a second call changes nothing
        QVERIFY(window.isVisible());
        QCOMPARE(window.geometry(), before);
    }

    void hiddenWindowStaysHidden() {
        QWidget window;
        window.setGeometry(40, 50, 210, 160);
        placeOnTop(&window);
        QVERIFY(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        QVERIFY(!window.isVisible());
        // This window was never on the screen, so its place exists only as the setGeometry()
        // request, which has to outlive the change of flags.
        window.show();
        QCOMPARE(window.geometry(), QRect(40, 50, 210, 160));
    }

    void windowShownBeforeKeepsPlace() {
        QWidget window;
        window.setGeometry(70, 80, 250, 140);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QRect before = window.geometry();
        window.hide();
        placeOnTop(&window);
        QVERIFY(!window.isVisible());
        window.show();
        QCOMPARE(window.geometry(), before);
    }

    // A dialog that was only given its size keeps it, and is still placed over its parent when it shows
    // (as a dialog is), not in the screen's corner.
    void sizedDialogIsStillPlacedOverItsParent() {
        QWidget parent;
        parent.setGeometry(200, 150, 600, 400);
        parent.show();
        QVERIFY(QTest::qWaitForWindowExposed(&parent));
        QDialog dialog(&parent);
        dialog.setFixedSize(300, 160);
        placeOnTop(&dialog);
        dialog.show();
        QCOMPARE(dialog.size(), QSize(300, 160));
        // Only the centre is checked, since the exact place is up to Qt and the window system.
        QVERIFY2(parent.geometry().contains(dialog.geometry().center()),
                 qPrintable(QStringLiteral("%1,%2").arg(dialog.x()).arg(dialog.y())));
    }

    void keepsOtherFlags() {
        QWidget window(nullptr, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
        placeOnTop(&window);
        const Qt::WindowFlags flags = window.windowFlags();
        QVERIFY(flags.testFlag(Qt::Tool));
        QVERIFY(flags.testFlag(Qt::WindowTitleHint));
        // This hint was not among the flags given, so it must not turn up with the new one.
        QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
    }

    void noWindowIsNoFault() { placeOnTop(nullptr); }
};

QTEST_MAIN(TestPlaceOnTop)
#include "tst_PlaceOnTop.moc"
