#include "gui/ApplicationStyle.h"
#include "support/ImagePlugins.h"

#include <QApplication>
#include <QMenuBar>
#include <QStyleFactory>
#include <QStyleOption>
#include <QToolButton>
#include <QtTest>

#include <memory>

namespace {

QImage drawn(const QIcon& icon) {
    return icon.pixmap(QSize(16, 16), 1.0).toImage().convertToFormat(QImage::Format_ARGB32);
}

} // namespace

class TestApplicationStyle : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion"))); }

    // A menu bar made with the style installed reads no picture: nothing makes Qt load its image
    // plugins before the bar is drawn. Installing it again keeps the one style.
    void aMenuBarReadsNoPictureWhenMade() {
        ApplicationStyle::install();
        QStyle* installed = QApplication::style();
        QVERIFY(dynamic_cast<ApplicationStyle*>(installed));
        ApplicationStyle::install();
        QCOMPARE(QApplication::style(), installed);
        QCOMPARE(loadedImagePlugins(), 0);
        QMenuBar bar;
        bar.addMenu(QStringLiteral("Menu"));
        QCOMPARE(loadedImagePlugins(), 0);
    }

    // The extension icons, read late, are the base style's own, for either direction; the others are
    // passed through.
    void iconsAreTheBaseStyles_data() {
        QTest::addColumn<int>("icon");
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::newRow("horizontal extension")
            << int(QStyle::SP_ToolBarHorizontalExtensionButton) << Qt::LeftToRight;
        QTest::newRow("horizontal extension, right to left")
            << int(QStyle::SP_ToolBarHorizontalExtensionButton) << Qt::RightToLeft;
        QTest::newRow("vertical extension")
            << int(QStyle::SP_ToolBarVerticalExtensionButton) << Qt::LeftToRight;
        QTest::newRow("another icon") << int(QStyle::SP_MessageBoxWarning) << Qt::LeftToRight;
    }
    void iconsAreTheBaseStyles() {
        QFETCH(int, icon);
        QFETCH(Qt::LayoutDirection, direction);
        const auto pixmap = QStyle::StandardPixmap(icon);
        ApplicationStyle style;
        const std::unique_ptr<QStyle> base(QStyleFactory::create(QStringLiteral("Fusion")));
        QWidget widget;
        widget.setLayoutDirection(direction);
        QStyleOption option;
        option.direction = direction;

        const QIcon late = style.standardIcon(pixmap, nullptr, &widget);
        QVERIFY(!late.isNull());
        const QImage expected = drawn(base->standardIcon(pixmap, &option, nullptr));
        QVERIFY(!expected.isNull());
        QCOMPARE(drawn(late), expected);
        // A copy draws the same.
        const QIcon copy = late;
        QCOMPARE(drawn(copy), expected);
    }

    // A menu bar too narrow for its menus shows the extension button with its arrow.
    void aNarrowMenuBarShowsTheArrow() {
        QApplication::setStyle(new ApplicationStyle);
        QMenuBar bar;
        for (const char* title : {"First menu", "Second menu", "Third menu", "Fourth menu"})
            bar.addMenu(QLatin1String(title));
        bar.resize(80, bar.sizeHint().height());
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        auto* extension = bar.findChild<QToolButton*>(QStringLiteral("qt_menubar_ext_button"));
        QVERIFY(extension);
        QTRY_VERIFY(extension->isVisible());
        QVERIFY(!extension->icon().pixmap(QSize(16, 16), 1.0).isNull());
    }
};

QTEST_MAIN(TestApplicationStyle)
#include "tst_ApplicationStyle.moc"
