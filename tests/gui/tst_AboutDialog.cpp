/*
 * Builds the About dialog and checks what its user meets: the texts, colours, window flags, fixed
 * size, and closing by OK, Enter and Esc. Widgets are looked up by object name, so renaming one in
 * the dialog breaks these checks. Each test makes a dialog of its own and shares no state.
 */
#include "gui/AboutDialog.h"

#include <QLabel>
#include <QPushButton>
#include <QtTest>

class TestAboutDialog : public QObject {
    Q_OBJECT

    static QLabel* label(const AboutDialog& dialog, const char* name) {
        return dialog.findChild<QLabel*>(QLatin1String(name));
    }

private slots:
    void showsTheProgramsTexts() {
        AboutDialog dialog;
        dialog.show();
        QCOMPARE(dialog.windowTitle(), QStringLiteral("About kestrel"));
        QCOMPARE(label(dialog, "title")->text(), QStringLiteral("kestrel - Vorn"));
        QCOMPARE(label(dialog, "version")->text(), QStringLiteral("2.0 (build 239)"));
        QCOMPARE(label(dialog, "description")->text(),
                 QStringLiteral("Special thanks:\nTamsel - lots-o-help!"));
        QVERIFY(dialog.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        QVERIFY(dialog.windowFlags().testFlag(Qt::Tool));
        QVERIFY(!dialog.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
        for (const char* name : {"title", "version", "description"}) {
            const QLabel* text = label(dialog, name);
            // Plain text keeps a label from reading angle brackets as markup.
            QCOMPARE(text->textFormat(), Qt::PlainText);
            QCOMPARE(text->palette().color(QPalette::WindowText), QColor(Qt::white));
            QCOMPARE(text->palette().color(QPalette::Window), QColor(Qt::black));
        }
        QVERIFY(label(dialog, "title")->alignment().testFlag(Qt::AlignHCenter));
        QVERIFY(!label(dialog, "icon")->pixmap().isNull());
    }

    void hasItsSizeInTwips() {
        AboutDialog dialog;
        const int dpi = dialog.logicalDpiX();
        // 1440 twips make an inch, so at 96 dpi the size is 4695 * 96 / 1440 = 313 by 2565 * 96 /
        // 1440 = 171 pixels.
        QCOMPARE(dialog.size(), QSize(qRound(4695.0 * dpi / 1440), qRound(2565.0 * dpi / 1440)));
        // Equal limits mean that the user cannot resize it.
        QCOMPARE(dialog.minimumSize(), dialog.maximumSize());
    }

    void okEnterAndEscClose_data() {
        QTest::addColumn<int>("key");
        // Key 0 stands for a mouse click on the button; the other rows send their key to the
        // dialog.
        QTest::newRow("OK") << 0;
        QTest::newRow("Enter") << int(Qt::Key_Return);
        QTest::newRow("Esc") << int(Qt::Key_Escape);
    }
    void okEnterAndEscClose() {
        QFETCH(int, key);
        AboutDialog dialog;
        dialog.show();
        auto* ok = dialog.findChild<QPushButton*>(QStringLiteral("ok"));
        QCOMPARE(ok->text(), QStringLiteral("OK"));
        QVERIFY(ok->isDefault());
        if (key == 0)
            QTest::mouseClick(ok, Qt::LeftButton);
        else
            QTest::keyClick(&dialog, Qt::Key(key));
        QVERIFY(!dialog.isVisible());
    }
};

QTEST_MAIN(TestAboutDialog)
#include "tst_AboutDialog.moc"
