#include "chat/UserListIcons.h"
#include "chat/UserListModel.h"
#include "gui/UserListView.h"

#include <QHeaderView>
#include <QtTest>

namespace {

bool Contains(const QImage& image, QRgb colour) {
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if ((image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF))
                return true;
        }
    }
    return false;
}

} // namespace

class TestUserListView : public QObject {
    Q_OBJECT
private slots:
    void userColumnTakesTheWidth() {
        UserListModel model;
        UserListView view;
        view.setModel(&model);
        view.resize(180, 300);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QCOMPARE(view.header()->sectionSize(1), UserListView::LagColumnWidth);
        QCOMPARE(view.header()->sectionSize(0) + view.header()->sectionSize(1), view.viewport()->width());

        view.resize(260, 300);
        QTRY_COMPARE(view.header()->sectionSize(0) + view.header()->sectionSize(1), view.viewport()->width());
        QCOMPARE(view.header()->sectionSize(1), UserListView::LagColumnWidth);
    }

    // The model hands its pictures over as images; the view must paint them.
    void rowsShowTheirPictures() {
        UserListModel model;
        model.addUser("Alice", UserListIcons::Blizzard, "l", 0, 10, UserListModel::Place::End);
        model.showLag("Alice", 0, 10);
        UserListView view;
        view.setModel(&model);
        view.resize(180, 120);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.doItemsLayout();
        view.selectionModel()->clear(); // an unselected row, so the picture is painted as it is

        const QRect row = view.visualRect(model.index(0, 0));
        QVERIFY(row.height() >= UserListIcons::Height);
        const QImage shown = view.viewport()->grab(row).toImage();
        const QImage badge = UserListIcons::image(UserListIcons::Blizzard);
        QVERIFY(Contains(shown, badge.pixel(UserListIcons::Width / 2, 1)));
        QCOMPARE(view.iconSize(), QSize(UserListIcons::Width, UserListIcons::Height));

        // Black behind the rows.
        const QImage empty =
            view.viewport()->grab(QRect(0, view.viewport()->height() - 10, 20, 10)).toImage();
        QCOMPARE(empty.pixel(5, 5) & 0xFFFFFF, 0u);
    }
};

QTEST_MAIN(TestUserListView)
#include "tst_UserListView.moc"
