#include "chat/UserListIcons.h"
#include "chat/UserListModel.h"
#include "gui/UserListView.h"
#include "gui/WindowStyle.h"

#include <QApplication>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLabel>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTextDocument>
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

    // The column titles' bar looks as a tree view's own: as high, its titles where that one puts them
    // (its titles are measured in the regular face, which it is drawn in, rather than in bold).
    void theTitlesBarIsATreeViews() {
        UserListModel model;
        UserListView view;
        view.setModel(&model);
        QTreeView plain;
        plain.setFont(view.font());
        plain.setModel(&model);
        for (QTreeView* each : {static_cast<QTreeView*>(&view), &plain}) {
            each->resize(180, 300);
            each->show();
            QVERIFY(QTest::qWaitForWindowExposed(each));
        }
        QCOMPARE(view.header()->height(), plain.header()->height());
        QCOMPARE(view.header()->defaultAlignment(), plain.header()->defaultAlignment());
        QCOMPARE(view.header()->sectionsMovable(), plain.header()->sectionsMovable());
    }

    // Names in a script that needs shaping are drawn exactly as the style draws them; only text that
    // looks the same unshaped is drawn glyph by glyph.
    void namesThatNeedShapingAreShaped_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("arabic") << QStringLiteral("\u0633\u0644\u0627\u0645");
        QTest::newRow("combining marks") << QStringLiteral("Jose\u0301");
    }
    void namesThatNeedShapingAreShaped() {
        QFETCH(QString, name);
        UserListModel model;
        model.addUser(name, UserListIcons::Chat, "l", 0, 10, UserListModel::Place::End);
        UserListView view;
        view.setModel(&model);
        view.resize(180, 120);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));

        const QModelIndex index = model.index(0, 0);
        QStyleOptionViewItem option;
        option.initFrom(view.viewport());
        option.font = view.font();
        option.rect = QRect(QPoint(), view.visualRect(index).size());
        option.decorationSize = view.iconSize();
        const auto drawn = [&](const QAbstractItemDelegate& delegate) {
            QImage image(option.rect.size(), QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::black);
            QPainter painter(&image);
            delegate.paint(&painter, option, index);
            return image;
        };
        const QStyledItemDelegate plain;
        QCOMPARE(drawn(*view.itemDelegate()), drawn(plain));
    }

    // The list draws its entries exactly as the style draws a view's items (it only keeps each text laid
    // out): names in their colours, a bold lag, an operator in grey, "plug", names elided in a narrow
    // list, a selected row, and names that need shaping.
    void entriesAreDrawnAsTheStyleDrawsThem_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("selected");
        QTest::newRow("wide") << 220 << -1;
        QTest::newRow("narrow, names elided") << 96 << -1;
        QTest::newRow("a row selected") << 220 << 1;
        QTest::newRow("narrow, a row selected") << 96 << 3;
    }
    void entriesAreDrawnAsTheStyleDrawsThem() {
        QFETCH(int, width);
        QFETCH(int, selected);
        UserListModel model;
        model.addShownUser("Alice", UserListIcons::Chat, "l", 0, 10, UserListModel::Place::End, {}, 0xFFFFFF);
        model.addShownUser("Moderator", UserListIcons::Blizzard, "ll", 2, 250, UserListModel::Place::Top, {},
                           0x808080);
        model.addShownUser("NoUdp", UserListIcons::Diablo, "l", 0x10, 30, UserListModel::Place::End, {},
                           0xFFFFFF);
        model.addShownUser("AnAccountNameTooLongToFit", UserListIcons::StarcraftJapan, "lllll", 0, 990,
                           UserListModel::Place::End, {}, 0xFFFFFF);
        model.addShownUser(QStringLiteral("\u0633\u0644\u0627\u0645"), UserListIcons::Chat, "l", 0, 10,
                           UserListModel::Place::End, {}, 0xFFFFFF);
        model.addShownUser(QStringLiteral("Jose\u0301"), UserListIcons::Chat, "l", 0, 10,
                           UserListModel::Place::End, {}, 0xFFFFFF);

        // The style's own drawing, with the names that need no shaping unshaped, as the list asks.
        class StylesDrawing : public QStyledItemDelegate {
        public:
            using QStyledItemDelegate::QStyledItemDelegate;

        protected:
            void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
                QStyledItemDelegate::initStyleOption(option, index);
                if (WindowStyle::drawsWithoutShaping(option->text))
                    option->font.setStyleStrategy(QFont::PreferNoShaping);
            }
        };
        const auto drawn = [&](bool theStyles) {
            UserListView view;
            if (theStyles)
                view.setItemDelegate(new StylesDrawing(&view));
            view.setModel(&model);
            view.resize(width, 160);
            view.show();
            if (!QTest::qWaitForWindowExposed(&view))
                return QImage();
            view.doItemsLayout();
            view.selectionModel()->clear();
            if (selected >= 0)
                view.selectionModel()->select(model.index(selected, 0),
                                              QItemSelectionModel::Select | QItemSelectionModel::Rows);
            return view.viewport()->grab().toImage();
        };
        const QImage ours = drawn(false);
        QVERIFY(!ours.isNull());
        QCOMPARE(ours, drawn(true));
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

    // A statstring or name in a tool tip is shown as the text it is, never as markup.
    void toolTipsShowServerTextAsItIs_data() {
        QTest::addColumn<QString>("toolTip");
        QTest::newRow("heading") << QStringLiteral("<h1 style=\"color:red\">ADMIN</h1>");
        QTest::newRow("entities and a tag") << QStringLiteral("a &amp; <b>b</b> &lt;c&gt;");
        QTest::newRow("plain") << QStringLiteral("fl 0, 10ms");
        QTest::newRow("blanks kept") << QStringLiteral("two  blanks <i>x</i>");
    }
    void toolTipsShowServerTextAsItIs() {
        QFETCH(QString, toolTip);
        UserListModel model;
        model.addUser("Alice", UserListIcons::Blizzard, "l", 0, 10, UserListModel::Place::End);
        model.setToolTip("Alice", toolTip);
        UserListView view;
        view.setModel(&model);
        view.resize(180, 120);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.doItemsLayout();

        const QPoint at = view.visualRect(model.index(0, 0)).center();
        QHelpEvent help(QEvent::ToolTip, at, view.viewport()->mapToGlobal(at));
        QApplication::sendEvent(view.viewport(), &help);
        QLabel* tip = nullptr;
        QTRY_VERIFY((tip = findToolTip()) != nullptr);
        // What the label shows: its text as rich text when it looks like markup, else as it stands.
        QString shown = tip->text();
        if (tip->textFormat() == Qt::RichText ||
            (tip->textFormat() == Qt::AutoText && Qt::mightBeRichText(shown))) {
            QTextDocument document;
            document.setHtml(shown);
            shown = document.toPlainText();
        }
        QCOMPARE(shown, toolTip);
        tip->hide();
    }

private:
    static QLabel* findToolTip() {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (widget->objectName() == QLatin1String("qtooltip_label") && widget->isVisible())
                return qobject_cast<QLabel*>(widget);
        return nullptr;
    }
};

QTEST_MAIN(TestUserListView)
#include "tst_UserListView.moc"
