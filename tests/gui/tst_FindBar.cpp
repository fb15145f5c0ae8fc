#include "gui/FindBar.h"

#include "base/Colours.h"
#include "gui/ChatView.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// A chat view with its find bar, shown and active, keys going through the window as typed keys do.
struct Window {
    QWidget window;
    ChatView* view = new ChatView(&window);
    FindBar* bar = new FindBar(*view, &window);

    Window() {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(view);
        layout->addWidget(bar);
        window.resize(500, 300);
        window.show();
        window.activateWindow();
        if (!QTest::qWaitForWindowActive(&window))
            qWarning("window not active");
    }
    void type(const QString& text) {
        for (const QChar c : text)
            QTest::keyClick(window.windowHandle(), c.toLatin1());
    }
    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(window.windowHandle(), key, modifiers);
    }
    QString count() const { return bar->findChild<QLabel*>(QStringLiteral("findCount"))->text(); }
    // The blocks in sight, first and last.
    std::pair<int, int> inSight() const {
        const int top = view->cursorForPosition(QPoint(5, 2)).block().blockNumber();
        const int bottom =
            view->cursorForPosition(QPoint(5, view->viewport()->height() - 2)).block().blockNumber();
        return {top, bottom};
    }
};

void fill(ChatView& view, int lines, int needleAt) {
    for (int i = 0; i < lines; ++i)
        view.addChatText(
            QStringLiteral("<bob> "), Colour::Yellow,
            (i == needleAt ? QStringLiteral("the Needle is here %1\r\n") : QStringLiteral("hay %1\r\n"))
                .arg(i),
            Colour::White);
}

} // namespace

class TestFindBar : public QObject {
    Q_OBJECT
private slots:
    // On a 10,000-line view, a word 5,000 lines up is found as it is typed and brought into sight,
    // highlighted; the highlights handed to the view are the ones in sight only.
    void findsAWordFarUp() {
        Window shown;
        fill(*shown.view, 10000, 5000);
        QVERIFY(shown.view->isFollowing());
        shown.bar->open();
        QVERIFY(shown.bar->isVisible());
        QTRY_VERIFY(shown.bar->findChild<QLineEdit*>(QStringLiteral("findText"))->hasFocus());
        shown.type(QStringLiteral("needle"));
        QCOMPARE(shown.count(), QStringLiteral("1 of 1"));
        const auto [top, bottom] = shown.inSight();
        QVERIFY2(top <= 5000 && 5000 <= bottom, qPrintable(QStringLiteral("%1 to %2").arg(top).arg(bottom)));
        QVERIFY(!shown.view->isFollowing());
        const QList<QTextEdit::ExtraSelection> marks = shown.view->extraSelections();
        QCOMPARE(marks.size(), 1);
        QCOMPARE(marks.first().cursor.selectedText(), QStringLiteral("Needle"));
        QCOMPARE(marks.first().format.background().color(), FindBar::currentBackground());

        // A word on every line: only those in sight are highlighted.
        QTest::keyClick(shown.window.windowHandle(), Qt::Key_A, Qt::ControlModifier);
        shown.type(QStringLiteral("hay"));
        QCOMPARE(shown.count(), QStringLiteral("1 of 9999"));
        const int highlighted = int(shown.view->extraSelections().size());
        QVERIFY2(highlighted > 0 && highlighted < 100, qPrintable(QString::number(highlighted)));
    }

    // Enter goes up to older matches, Shift+Enter down, wrapping around; the case switch narrows the
    // matches; Esc closes the bar and takes the highlights away.
    void stepsAndCloses() {
        Window shown;
        fill(*shown.view, 300, 10);
        shown.view->addChatText(QStringLiteral("<carol> NEEDLE again\r\n"), Colour::White);
        shown.bar->open();
        shown.type(QStringLiteral("needle"));
        QCOMPARE(shown.count(), QStringLiteral("1 of 2"));
        shown.key(Qt::Key_Return);
        QCOMPARE(shown.count(), QStringLiteral("2 of 2"));
        QVERIFY(shown.inSight().first <= 10);
        shown.key(Qt::Key_Return);
        QCOMPARE(shown.count(), QStringLiteral("1 of 2"));
        shown.key(Qt::Key_Return, Qt::ShiftModifier);
        QCOMPARE(shown.count(), QStringLiteral("2 of 2"));

        shown.bar->findChild<QCheckBox*>(QStringLiteral("findCase"))->setChecked(true);
        QCOMPARE(shown.count(), QStringLiteral("No matches"));
        shown.bar->findChild<QCheckBox*>(QStringLiteral("findCase"))->setChecked(false);
        QCOMPARE(shown.count(), QStringLiteral("1 of 2"));

        // New lines join the count, the match shown stays.
        shown.key(Qt::Key_Return);
        shown.view->addChatText(QStringLiteral("<dave> a needle\r\n"), Colour::White);
        QTRY_COMPARE(shown.count(), QStringLiteral("3 of 3"));

        QSignalSpy changes(shown.bar, &FindBar::visibilityChanged);
        shown.key(Qt::Key_Escape);
        QVERIFY(shown.bar->isHidden());
        QCOMPARE(changes.size(), 1);
        QVERIFY(shown.view->extraSelections().isEmpty());
    }

    void anEmptyTextFindsNothing() {
        Window shown;
        fill(*shown.view, 10, -1);
        shown.bar->open();
        QCOMPARE(shown.count(), QString());
        shown.type(QStringLiteral("zebra"));
        QCOMPARE(shown.count(), QStringLiteral("No matches"));
        shown.key(Qt::Key_Return);
        QCOMPARE(shown.count(), QStringLiteral("No matches"));
        QVERIFY(shown.view->extraSelections().isEmpty());
    }

    // However narrow the window leaves the bar, every control shows whole and none covers another: the
    // case switch and the count go to a second row where one row does not fit.
    void everyControlShowsWhole_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("rows");
        QTest::newRow("wide") << 600 << 1;
        QTest::newRow("narrow") << 240 << 2;
        QTest::newRow("narrowest") << 120 << 2;
    }
    void everyControlShowsWhole() {
        QFETCH(int, width);
        QFETCH(int, rows);
        Window shown;
        shown.bar->open();
        shown.type(QStringLiteral("zebra"));
        shown.window.resize(width, 300);
        const QList<QWidget*> controls =
            shown.bar->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
        QCOMPARE(controls.size(), 6);
        // What is wrong with the bar as it is laid out now; empty once it is right.
        const auto fault = [&]() -> QString {
            if (shown.bar->width() > shown.window.width())
                return QStringLiteral("the bar is wider than the window");
            int shownRows = 1;
            for (const QWidget* control : controls) {
                const QString name = control->objectName();
                if (!shown.bar->rect().contains(control->geometry()))
                    return name + QLatin1String(" is cut off");
                const bool text = qobject_cast<const QLineEdit*>(control);
                if (text ? control->width() < shown.bar->fontMetrics().averageCharWidth() * 5
                         : control->width() < control->sizeHint().width())
                    return name + QLatin1String(" is too narrow");
                for (const QWidget* other : controls) {
                    if (control != other && control->geometry().intersects(other->geometry()))
                        return name + QLatin1String(" covers ") + other->objectName();
                    if (other->geometry().top() > control->geometry().bottom())
                        shownRows = 2;
                }
            }
            return shownRows == rows ? QString() : QStringLiteral("%1 rows").arg(shownRows);
        };
        QTRY_COMPARE(fault(), QString());
    }
};

QTEST_MAIN(TestFindBar)
#include "tst_FindBar.moc"
