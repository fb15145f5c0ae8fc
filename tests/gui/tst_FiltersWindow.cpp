/*
 * Drives the filters window through its real widgets and compares the two lists, the file on disk
 * and the Filters object behind them. Each test starts from a fresh temporary folder holding the
 * same small file, which is loaded into Filters before the window is built on it. Edits made by
 * typing and clicking stay in the window until the ok button writes them to the file and to the
 * filter list. Other ways of closing drop them, while plain hiding keeps them.
 */
#include "gui/FiltersWindow.h"

#include "settings/Filters.h"
#include "support/FakeMessageBox.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

#include <memory>

namespace {

// Covers each kind of line the loader meets: marks in upper and lower case, an unknown mark and a
// line without a colon. Only four of the six lines reach the window: Bob and carol as accounts,
// spam and eggs as keywords.
const QByteArray StartFile("Bob:A\r\nspam:K\r\nodd:X\r\nno colon\r\ncarol:a\r\neggs:k\r\n");

// Reads from the top row down, so comparisons with the result check the order of the entries too.
QStringList texts(const QTreeWidget* list) {
    QStringList result;
    for (int row = 0; row < list->topLevelItemCount(); ++row)
        result.append(list->topLevelItem(row)->text(0));
    return result;
}

} // namespace

class TestFiltersWindow : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<Filters> filters;
    std::unique_ptr<FiltersWindow> window;

    QString filePath() const { return dir->filePath(QStringLiteral("Filters.txt")); }
    // Finds a list by its object name, which ties these tests to the names set in the window. The
    // result is null when no such list exists.
    QTreeWidget* list(const char* name) const { return window->findChild<QTreeWidget*>(QLatin1String(name)); }
    QLineEdit* textBox() const { return window->findChild<QLineEdit*>(QStringLiteral("text")); }
    // Returns nothing because QVERIFY2 leaves the function with a bare return when the button is
    // missing.
    void click(const char* name) const {
        QPushButton* button = window->findChild<QPushButton*>(QLatin1String(name));
        QVERIFY2(button != nullptr, name);
        QTest::mouseClick(button, Qt::LeftButton);
    }
    // Replaces the whole text, so nothing left from an earlier step, such as a name just added,
    // mixes with the new one.
    void type(const QString& text) const { textBox()->setText(text); }

private slots:
    // Qt Test runs this before every test function and again for every data row, so no row sees
    // the edits of another. The file has to be written before loadFilters() reads it, and the
    // filters loaded before the window shows them.
    void init() {
        dir = std::make_unique<QTemporaryDir>();
        QVERIFY(writeFile(filePath(), StartFile));
        filters = std::make_unique<Filters>(dir->path());
        filters->loadFilters();
        window = std::make_unique<FiltersWindow>(*filters);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }

    // Takes things down in the reverse order of init(): the window works on the filters, and the
    // filters on a file in the folder, which is deleted with its QTemporaryDir.
    void cleanup() {
        window.reset();
        filters.reset();
        dir.reset();
    }

    void looksAsDesigned() {
        QCOMPARE(window->windowTitle(), QStringLiteral("Filters"));
        const Qt::WindowFlags flags = window->windowFlags();
        QVERIFY(flags.testFlag(Qt::Tool));
        QVERIFY(flags.testFlag(Qt::WindowStaysOnTopHint));
        QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
        QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
        // Equal smallest and largest sizes mean the user cannot resize the window.
        QCOMPARE(window->minimumSize(), window->maximumSize());
        QCOMPARE(window->font().family(), QStringLiteral("Tahoma"));
        QCOMPARE(window->font().pointSizeF(), 8.25);
        QCOMPARE(textBox()->palette().color(QPalette::Base), QColor(Qt::black));

        for (const char* name : {"accounts", "keywords"}) {
            QTreeWidget* view = list(name);
            QVERIFY2(view != nullptr, name);
            QCOMPARE(view->columnCount(), 1);
            QCOMPARE(view->headerItem()->text(0), QStringLiteral("Name"));
            // Row 0 exists in both lists only because the start file has an entry of each kind:
            // Bob and spam.
            QVERIFY(!view->topLevelItem(0)->icon(0).isNull());
        }
        QStringList labels;
        for (const QLabel* label : window->findChildren<QLabel*>())
            labels.append(label->text());
        QVERIFY(labels.contains(QStringLiteral("Filtered accounts")));
        QVERIFY(labels.contains(QStringLiteral("Filtered keywords")));
        QVERIFY(labels.contains(QStringLiteral("Add or remove a specific account, or keyword to be "
                                               "permanently ignored. Wildcards are assumed.")));

        const QList<QPair<const char*, QString>> buttons{{"addAccount", "Add account"},
                                                         {"removeAccount", "Rem account"},
                                                         {"addKeyword", "Add keyword"},
                                                         {"removeKeyword", "Rem keyword"},
                                                         {"ok", "&Close"}};
        for (const auto& [name, caption] : buttons) {
            QPushButton* button = window->findChild<QPushButton*>(QLatin1String(name));
            QVERIFY2(button != nullptr, name);
            QCOMPARE(button->text(), caption);
        }
    }

    // Esc closes without saving, Alt+C is Close (saving), also over a main window whose menu bar takes
    // Alt+C for itself.
    void keysCloseTheWindow_data() {
        // The flag picks the key to press and is also the expected outcome: true means the added
        // account must be in the file afterwards.
        QTest::addColumn<bool>("altC");
        QTest::newRow("Esc") << false;
        QTest::newRow("Alt+C") << true;
    }
    void keysCloseTheWindow() {
        QFETCH(bool, altC);
        // The window from init() has no parent, so it is removed and another is made over a main
        // window, whose menu competes for the same Alt+C.
        window.reset();
        QMainWindow main;
        main.menuBar()->addMenu(QStringLiteral("&Configure"))->addAction(QStringLiteral("Setup"));
        main.show();
        // The main window owns this one and deletes it at the end. The checks below still read it
        // after it has closed, so closing must not destroy it.
        auto* filtersWindow = new FiltersWindow(*filters, &main);
        filtersWindow->show();
        filtersWindow->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(filtersWindow));
        auto* box = filtersWindow->findChild<QLineEdit*>(QStringLiteral("text"));
        box->setText(QStringLiteral("new"));
        QTest::mouseClick(filtersWindow->findChild<QPushButton*>(QStringLiteral("addAccount")),
                          Qt::LeftButton);
        // The keys go to the text box, as when a user closes the window straight after typing.
        box->setFocus();
        if (altC)
            QTest::keyClick(box, Qt::Key_C, Qt::AltModifier);
        else
            QTest::keyClick(box, Qt::Key_Escape);
        QVERIFY(!filtersWindow->isVisible());
        QCOMPARE(readFile(filePath()).contains("new:A"), altC);
    }

    // The mark's letter case does not matter here: carol:a is listed with the accounts and eggs:k
    // with the keywords, in file order.
    void loadShowsEntriesByKind() {
        QCOMPARE(texts(list("accounts")), (QStringList{"Bob", "carol"}));
        QCOMPARE(texts(list("keywords")), (QStringList{"spam", "eggs"}));
    }

    void addAndRemove_data() {
        QTest::addColumn<QByteArray>("listName");
        QTest::addColumn<QByteArray>("add");
        QTest::addColumn<QByteArray>("remove");
        QTest::addColumn<QStringList>("start");
        QTest::newRow("accounts") << QByteArray("accounts") << QByteArray("addAccount")
                                  << QByteArray("removeAccount") << QStringList{"Bob", "carol"};
        QTest::newRow("keywords") << QByteArray("keywords") << QByteArray("addKeyword")
                                  << QByteArray("removeKeyword") << QStringList{"spam", "eggs"};
    }
    // Runs the same steps on either list. With accounts the rows go from Bob, carol to Bob, carol,
    // BOB, new one, and end as carol, BOB, new one.
    void addAndRemove() {
        QFETCH(QByteArray, listName);
        QFETCH(QByteArray, add);
        QFETCH(QByteArray, remove);
        QFETCH(QStringList, start);
        QTreeWidget* view = list(listName.constData());
        const QString first = start.first();

        // An empty text adds no row.
        type(QString());
        click(add.constData());
        QCOMPARE(texts(view), start);

        type(first); // already there: nothing
        click(add.constData());
        QCOMPARE(texts(view), start);

        type(first.toUpper()); // another letter case is another text
        click(add.constData());
        QCOMPARE(texts(view), start + QStringList{first.toUpper()});

        type(QStringLiteral("new one"));
        click(add.constData());
        QCOMPARE(texts(view), start + QStringList({first.toUpper(), "new one"}));

        // Removing a text that is not listed changes nothing: the two starting rows and the two
        // added ones make 4.
        type(QStringLiteral("not there"));
        click(remove.constData());
        QCOMPARE(texts(view).size(), 4);

        type(QString());
        click(remove.constData());
        QCOMPARE(texts(view).size(), 4);

        // Removal matches the exact letter case, so Bob goes and BOB stays.
        type(first);
        click(remove.constData());
        QCOMPARE(texts(view), (QStringList{start.at(1), first.toUpper(), "new one"}));

        // The other list is untouched.
        QTreeWidget* other = list(listName == "accounts" ? "keywords" : "accounts");
        QCOMPARE(texts(other).size(), 2);
    }

    void clickCopiesItemText() {
        for (const char* name : {"accounts", "keywords"}) {
            QTreeWidget* view = list(name);
            // Row 1 is carol in one list and eggs in the other, so each click has to change the
            // text box.
            QTreeWidgetItem* item = view->topLevelItem(1);
            // An item view takes mouse events on its viewport, and visualItemRect() gives the
            // row's place in those coordinates.
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualItemRect(item).center());
            QCOMPARE(textBox()->text(), item->text(0));
        }
    }

    void closeRewritesFileAndReloads() {
        type(QStringLiteral("Dave*"));
        click("addAccount");
        type(QStringLiteral("spam"));
        click("removeKeyword");
        type(QStringLiteral("q:b"));
        click("addAccount");
        click("ok");

        QVERIFY(!window->isVisible());
        // Accounts are written first, then keywords, with upper-case marks, so carol:a comes back
        // as carol:A. The lines odd:X and no colon, which no list showed, are gone.
        QCOMPARE(readFile(filePath()), QByteArray("Bob:A\r\ncarol:A\r\nDave*:A\r\nq:b:A\r\neggs:K\r\n"));
        QCOMPARE(filters->filterList, (QStringList{"Bob:A", "carol:A", "Dave*:A", "q:b:A", "eggs:K"}));
        // Dave* matches davey, so the star works as a wildcard and letter case is ignored. The
        // changed list is in force without a call to loadFilters() here.
        QVERIFY(filters->isFiltered(QStringLiteral("davey"), QStringLiteral("hi")));
        QVERIFY(!filters->isFiltered(QStringLiteral("x"), QStringLiteral("spam")));

        // Shown again, it loads afresh: the entry with a colon is shown as it was added, and the next
        // Close keeps it.
        QVERIFY(filters->isFiltered(QStringLiteral("Q:B"), QStringLiteral("hi")));
        // The name runs up to the last colon: q:b:A filters the account q:b and not q.
        QVERIFY(!filters->isFiltered(QStringLiteral("q"), QStringLiteral("hi")));
        window->show();
        QCOMPARE(texts(list("accounts")), (QStringList{"Bob", "carol", "Dave*", "q:b"}));
        QCOMPARE(texts(list("keywords")), QStringList{"eggs"});
        click("ok");
        QCOMPARE(readFile(filePath()), QByteArray("Bob:A\r\ncarol:A\r\nDave*:A\r\nq:b:A\r\neggs:K\r\n"));
    }

    void closeWithEmptyListsLeavesEmptyFile() {
        for (const char* text : {"Bob", "carol"}) {
            type(QLatin1String(text));
            click("removeAccount");
        }
        for (const char* text : {"spam", "eggs"}) {
            type(QLatin1String(text));
            click("removeKeyword");
        }
        click("ok");
        // With both lists empty the file is still there but holds no bytes, not even a line end.
        QCOMPARE(readFile(filePath()), QByteArray());
        QCOMPARE(filters->filterList, QStringList{});
    }

    void closeBoxKeepsFileAndList() {
        const QStringList before = filters->filterList;
        type(QStringLiteral("Dave"));
        click("addAccount");
        type(QStringLiteral("Bob"));
        click("removeAccount");
        // close() takes the path of the title bar's close box, not that of the ok button.
        QVERIFY(window->close());

        QVERIFY(!window->isVisible());
        // The file matches byte for byte, including the lines the window does not show, so it was
        // not rewritten.
        QCOMPARE(readFile(filePath()), StartFile);
        QCOMPARE(filters->filterList, before);

        // The edits are forgotten: shown again, it shows the filters as they are.
        window->show();
        QCOMPARE(texts(list("accounts")), (QStringList{"Bob", "carol"}));
    }

    void hidingKeepsEdits() {
        type(QStringLiteral("Dave"));
        click("addAccount");
        // Unlike close(), hide() does not end the editing, so the next show must not reload the
        // lists over Dave.
        window->hide();
        window->show();
        QCOMPARE(texts(list("accounts")), (QStringList{"Bob", "carol", "Dave"}));
    }

    void failedSaveKeepsWindowAndEdits() {
        // Declared before the window that points to it, so it outlives that window.
        FakeMessageBox messages;
        FiltersWindow failing(*filters, nullptr, &messages);
        failing.show();
        QVERIFY(QFile::remove(filePath()));
        // A folder now has the file's name, so the file cannot be opened for writing and the save
        // fails. The window was shown before this, with its lists already filled.
        QVERIFY(QDir(dir->path()).mkdir(QStringLiteral("Filters.txt")));
        const QStringList before = filters->filterList;

        failing.findChild<QLineEdit*>(QStringLiteral("text"))->setText(QStringLiteral("Dave"));
        QTest::mouseClick(failing.findChild<QPushButton*>(QStringLiteral("addAccount")), Qt::LeftButton);
        QTest::mouseClick(failing.findChild<QPushButton*>(QStringLiteral("ok")), Qt::LeftButton);

        QVERIFY(failing.isVisible());
        QCOMPARE(texts(failing.findChild<QTreeWidget*>(QStringLiteral("accounts"))),
                 (QStringList{"Bob", "carol", "Dave"}));
        // The list in force changes only when the save succeeds, and the user gets exactly one
        // message about the failure.
        QCOMPARE(filters->filterList, before);
        QCOMPARE(messages.informed.size(), 1);
    }

    void emptyFileOpensWithEmptyLists() {
        // The old window goes first, so the new one is built on filters already reloaded from the
        // emptied file.
        window.reset();
        QFile::resize(filePath(), 0);
        filters->loadFilters();
        window = std::make_unique<FiltersWindow>(*filters);
        window->show();
        QCOMPARE(list("accounts")->topLevelItemCount(), 0);
        QCOMPARE(list("keywords")->topLevelItemCount(), 0);
    }
};

QTEST_MAIN(TestFiltersWindow)
#include "tst_FiltersWindow.moc"
