#include "gui/MessageBoxDialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QtTest>

class TestMessageBoxDialog : public QObject {
    Q_OBJECT

    static QMessageBox* openBox() {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible())
                return box;
        return nullptr;
    }

private slots:
    // inform returns with its box open: no event loop ran inside it, so nothing else ran meanwhile. (A box
    // with a loop of its own is closed by the timer, so that the test fails rather than waits.)
    void informReturnsAtOnce() {
        QWidget owner;
        owner.show();
        MessageBoxDialog boxes(&owner);
        bool ranMeanwhile = false;
        QTimer::singleShot(0, this, [&ranMeanwhile] {
            ranMeanwhile = true;
            if (QMessageBox* box = openBox())
                box->done(0);
        });
        boxes.inform(QStringLiteral("CVL(): String too short"));
        QVERIFY(!ranMeanwhile);

        QPointer<QMessageBox> box = openBox();
        QVERIFY(box);
        QCOMPARE(box->windowTitle(), QStringLiteral("Kestrel"));
        QCOMPARE(box->text(), QStringLiteral("CVL(): String too short"));
        QCOMPARE(box->standardButtons(), QMessageBox::StandardButtons(QMessageBox::Ok));
        // It blocks no window of the program.
        QCOMPARE(box->windowModality(), Qt::NonModal);
        QVERIFY(QApplication::activeModalWidget() == nullptr);

        // OK closes and frees it.
        box->button(QMessageBox::Ok)->click();
        QTRY_VERIFY(box.isNull());
    }

    // Whatever the text holds, it is shown as it stands, never as markup; and every box floats above the
    // program's windows, which all float above others, so that none opens out of sight.
    void textsAreShownPlainAndOnTop() {
        QWidget owner;
        owner.show();
        MessageBoxDialog boxes(&owner);
        const QString markup = QStringLiteral("<h1 style=\"color:red\">ADMIN</h1>");
        boxes.inform(markup);
        QPointer<QMessageBox> box = openBox();
        QVERIFY(box);
        QCOMPARE(box->text(), markup);
        QCOMPARE(box->textFormat(), Qt::PlainText);
        QVERIFY(box->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        box->button(QMessageBox::Ok)->click();
        QTRY_VERIFY(box.isNull());

        QString waitedText;
        Qt::TextFormat waitedFormat = Qt::AutoText;
        bool onTop = false;
        QTimer::singleShot(0, this, [&] {
            if (QMessageBox* open = openBox()) {
                waitedText = open->text();
                waitedFormat = open->textFormat();
                onTop = open->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
                open->button(QMessageBox::Ok)->click();
            }
        });
        boxes.informAndWait(markup);
        QCOMPARE(waitedText, markup);
        QCOMPARE(waitedFormat, Qt::PlainText);
        QVERIFY(onTop);

        onTop = false;
        QTimer::singleShot(0, this, [&] {
            if (QMessageBox* open = openBox()) {
                waitedText = open->text();
                waitedFormat = open->textFormat();
                onTop = open->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
                open->button(QMessageBox::Cancel)->click();
            }
        });
        QVERIFY(!boxes.confirm(QStringLiteral("Title"), markup));
        QCOMPARE(waitedText, markup);
        QCOMPARE(waitedFormat, Qt::PlainText);
        QVERIFY(onTop);
    }

    // A text already shown in an open box opens no second box; another text does, and once the first
    // box is closed the same text opens again.
    void sameTextOpensOneBoxAtATime() {
        QWidget owner;
        owner.show();
        MessageBoxDialog boxes(&owner);
        const auto openBoxes = [] {
            int count = 0;
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (qobject_cast<QMessageBox*>(widget) && widget->isVisible())
                    ++count;
            return count;
        };
        for (int i = 0; i < 100; ++i)
            boxes.inform(QStringLiteral("CVL(): String too short"));
        QCOMPARE(openBoxes(), 1);
        boxes.inform(QStringLiteral("CVI(): String too short"));
        QCOMPARE(openBoxes(), 2);
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(widget);
                box && box->text().startsWith(QLatin1String("CVL")))
                box->button(QMessageBox::Ok)->click();
        QTRY_COMPARE(openBoxes(), 1);
        boxes.inform(QStringLiteral("CVL(): String too short"));
        QCOMPARE(openBoxes(), 2);
    }

    void confirm_data() {
        QTest::addColumn<int>("press");
        QTest::addColumn<bool>("answer");
        QTest::newRow("OK") << int(QMessageBox::Ok) << true;
        QTest::newRow("Cancel") << int(QMessageBox::Cancel) << false;
    }

    void confirm() {
        QFETCH(int, press);
        QFETCH(bool, answer);
        MessageBoxDialog boxes;
        QString title;
        QString text;
        QTimer::singleShot(0, this, [&] {
            QMessageBox* box = openBox();
            QVERIFY(box);
            title = box->windowTitle();
            text = box->text();
            box->button(QMessageBox::StandardButton(press))->click();
        });
        QCOMPARE(boxes.confirm(QStringLiteral("Create account"), QStringLiteral("Create it?")), answer);
        QCOMPARE(title, QStringLiteral("Create account"));
        QCOMPARE(text, QStringLiteral("Create it?"));
    }
};

QTEST_MAIN(TestMessageBoxDialog)
#include "tst_MessageBoxDialog.moc"
