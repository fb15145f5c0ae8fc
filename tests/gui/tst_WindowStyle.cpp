/*
 * Checks the palette and password helpers of WindowStyle on real widgets. A table of widget kinds
 * and text colours feeds one test that paints a widget, disables and shows it, then reads its
 * palette back group by group. Two smaller tests cover the default text colour and a password box
 * that is painted first and masked second. Each test builds its own widgets, so no state passes
 * between them.
 */
#include "gui/WindowStyle.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStyle>
#include <QtTest>

#include <memory>

namespace {

// The palette keeps separate colours for each of these groups, so a colour set for one alone would
// show wrongly once the widget lost focus or was disabled.
constexpr QPalette::ColorGroup Groups[] = {QPalette::Active, QPalette::Inactive, QPalette::Disabled};

} // namespace

class TestWindowStyle : public QObject {
    Q_OBJECT
private slots:
    void blackInEveryState_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QColor>("text");
        QTest::addColumn<bool>("control");
        QTest::newRow("line edit") << QStringLiteral("line edit") << QColor(Qt::white) << true;
        QTest::newRow("combo box") << QStringLiteral("combo box") << QColor(Qt::white) << true;
        QTest::newRow("label") << QStringLiteral("label") << QColor(Qt::white) << true;
        // The row's name is only a label: the kind stays "line edit", so this repeats the first
        // row with another text colour.
        QTest::newRow("button-face text")
            << QStringLiteral("line edit") << WindowStyle::buttonFaceText() << true;
        QTest::newRow("view") << QStringLiteral("view") << WindowStyle::buttonFaceText() << false;
    }
    void blackInEveryState() {
        QFETCH(QString, kind);
        QFETCH(QColor, text);
        QFETCH(bool, control);
        // The pointer frees the widget even when a failed QCOMPARE returns early. A kind that
        // matches no branch, such as "view", becomes a QPlainTextEdit.
        std::unique_ptr<QWidget> widget;
        if (kind == QLatin1String("line edit"))
            widget = std::make_unique<QLineEdit>();
        else if (kind == QLatin1String("combo box"))
            widget = std::make_unique<QComboBox>();
        else if (kind == QLatin1String("label"))
            widget = std::make_unique<QLabel>();
        else
            widget = std::make_unique<QPlainTextEdit>();
        // Taken before painting, as the view row compares its Button colours with these.
        const QPalette before = widget->palette();
        WindowStyle::paintOnBlack(widget.get(), text);
        widget->setEnabled(false);
        // Showing polishes the widget, so the palette read next includes whatever the style
        // changes then.
        widget->show();
        const QPalette colours = widget->palette();
        for (const QPalette::ColorGroup group : Groups) {
            QCOMPARE(colours.color(group, QPalette::Base), QColor(Qt::black));
            QCOMPARE(colours.color(group, QPalette::Window), QColor(Qt::black));
            QCOMPARE(colours.color(group, QPalette::Text), text);
            if (control) {
                QCOMPARE(colours.color(group, QPalette::WindowText), text);
                QCOMPARE(colours.color(group, QPalette::Button), QColor(Qt::black));
                QCOMPARE(colours.color(group, QPalette::ButtonText), text);
            } else {
                // A view's scroll bars keep the style's colours.
                QCOMPARE(colours.color(group, QPalette::Button), before.color(group, QPalette::Button));
            }
        }
    }

    void theTextIsWhiteUnlessSaid() {
        QLineEdit box;
        WindowStyle::paintOnBlack(&box);
        QCOMPARE(box.palette().color(QPalette::Text), QColor(Qt::white));
    }

    // A password box shows a star for each character, and keeps the colours it was given.
    void aPasswordShowsAsStars() {
        QLineEdit box;
        WindowStyle::paintOnBlack(&box, WindowStyle::buttonFaceText());
        WindowStyle::hidePassword(&box);
        box.setText(QStringLiteral("secret"));
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        QCOMPARE(box.echoMode(), QLineEdit::Password);
        QCOMPARE(box.style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, &box), int('*'));
        // Six characters in "secret" give six stars.
        QCOMPARE(box.displayText(), QStringLiteral("******"));
        QCOMPARE(box.palette().color(QPalette::Base), QColor(Qt::black));
        QCOMPARE(box.palette().color(QPalette::Text), WindowStyle::buttonFaceText());
    }
};

QTEST_MAIN(TestWindowStyle)
#include "tst_WindowStyle.moc"
