/*
 * Drives the tray icon's state machine with scripted events and compares the action it asks for
 * after each one. Events and actions are written as short words: play() turns an event word into a
 * call, name() turns the returned Action back into a word, and the lists are compared as a whole.
 * TrayIconState returns what to do, so no real tray or window is needed. The placing of the menu
 * is a separate static calculation, checked with plain rectangles.
 */
#include "platform/TrayIconState.h"

#include <QtTest>

namespace {

using Action = TrayIconState::Action;
using Click = TrayIconState::Click;

// A value outside the four cases becomes "?", which no expected list contains, so it fails the
// comparison instead of passing as "-".
QString name(Action action) {
    switch (action) {
    case Action::None:
        return QStringLiteral("-");
    case Action::AddIcon:
        return QStringLiteral("add");
    case Action::RemoveIcon:
        return QStringLiteral("remove");
    case Action::ShowMenu:
        return QStringLiteral("menu");
    }
    return QStringLiteral("?");
}

// Plays one event: "min" and "normal" are window state changes, "close" the window closing, the others
// clicks on the icon.
Action play(TrayIconState& tray, const QString& event, bool trayAvailable) {
    if (event == QLatin1String("min"))
        return tray.windowStateChanged(true, trayAvailable);
    if (event == QLatin1String("normal"))
        return tray.windowStateChanged(false, trayAvailable);
    // Neither closing nor a click is told whether a tray is available: their result rests on
    // whether an icon was added before.
    if (event == QLatin1String("close"))
        return tray.closing();
    if (event == QLatin1String("left"))
        return tray.iconClicked(Click::Left);
    if (event == QLatin1String("right"))
        return tray.iconClicked(Click::Right);
    if (event == QLatin1String("double"))
        return tray.iconClicked(Click::Double);
    if (event == QLatin1String("middle"))
        return tray.iconClicked(Click::Middle);
    // Takes "other" and also any word not known above, so a misspelt event in a table plays as a
    // click without effect.
    return tray.iconClicked(Click::Other);
}

} // namespace

class TestTrayIconState : public QObject {
    Q_OBJECT

private slots:
    void events_data() {
        QTest::addColumn<bool>("trayAvailable");
        QTest::addColumn<QStringList>("events");
        QTest::addColumn<QStringList>("actions");
        QTest::addColumn<bool>("shownAtEnd");

        // One word per event, parted by single spaces; a doubled space would make an empty word
        // and so an extra event.
        const auto list = [](const char* text) {
            return QString::fromLatin1(text).split(QLatin1Char(' '));
        };
        QTest::newRow("minimise adds one icon") << true << list("min") << list("add") << true;
        QTest::newRow("restore removes it") << true << list("min normal") << list("add remove") << false;
        // Window state changes can repeat, so adding depends on whether the icon is already there:
        // the second "min" gives "-".
        QTest::newRow("a second minimise adds no second icon")
            << true << list("min min") << list("add -") << true;
        QTest::newRow("normal without an icon removes nothing")
            << true << list("normal") << list("-") << false;
        QTest::newRow("closing while minimised removes it")
            << true << list("min close") << list("add remove") << false;
        // The icon is already gone after "normal", so closing must not ask for its removal a
        // second time.
        QTest::newRow("closing while normal has nothing to remove")
            << true << list("min normal close") << list("add remove -") << false;
        QTest::newRow("left click opens the menu") << true << list("min left") << list("add menu") << true;
        QTest::newRow("right click opens the menu") << true << list("min right") << list("add menu") << true;
        // A double click must never reach the menu's items: the first click opens it away from the
        // pointer, the double click itself does nothing.
        QTest::newRow("double and middle clicks do nothing")
            << true << list("min double middle other") << list("add - - -") << true;
        QTest::newRow("minimise again after a restore")
            << true << list("min normal min") << list("add remove add") << true;
        // With no icon added, the events that follow find nothing to remove and no menu to open,
        // so each gives "-".
        QTest::newRow("no tray: minimise adds nothing") << false << list("min") << list("-") << false;
        QTest::newRow("no tray: clicks, restore and close do nothing")
            << false << list("min left normal close") << list("- - - -") << false;
    }

    void events() {
        QFETCH(bool, trayAvailable);
        QFETCH(QStringList, events);
        QFETCH(QStringList, actions);
        QFETCH(bool, shownAtEnd);

        // One object lives through the whole row, as each action depends on the events before it.
        TrayIconState tray;
        QStringList played;
        for (const QString& event : events)
            played.append(name(play(tray, event, trayAvailable)));
        QCOMPARE(played, actions);
        // The state must agree with the actions: shown exactly if the last add was not followed by
        // a remove.
        QCOMPARE(tray.iconShown(), shownAtEnd);
    }

    // The menu opens beside the pointer, never under it, and on the screen.
    void menuPlace_data() {
        // For a menu of 120 x 60 the place is 4 pixels right of and below the pointer, and each
        // direction flips by itself where there is no room. At x 1270, 1270 + 4 + 120 passes the
        // edge at 1280, so the menu goes to 1270 - 4 - 120 = 1146. At y 5 there is room below, so
        // the top right row keeps 5 + 4 = 9.
        QTest::addColumn<QPoint>("pointer");
        QTest::addColumn<QRect>("screen");
        QTest::addColumn<QPoint>("place");
        const QRect screen(0, 0, 1280, 800);
        QTest::newRow("room below and right") << QPoint(100, 100) << screen << QPoint(104, 104);
        QTest::newRow("a tray in the bottom right corner")
            << QPoint(1270, 795) << screen << QPoint(1146, 731);
        QTest::newRow("a tray at the top right") << QPoint(1270, 5) << screen << QPoint(1146, 9);
        // Edges count from the screen's own origin: 1300 + 4 fits on a screen that begins at 1280,
        // while 790 flips to 790 - 4 - 60 = 726.
        QTest::newRow("a second screen")
            << QPoint(1300, 790) << QRect(1280, 0, 1024, 800) << QPoint(1304, 726);
    }
    void menuPlace() {
        QFETCH(QPoint, pointer);
        QFETCH(QRect, screen);
        QFETCH(QPoint, place);
        const QSize size(120, 60);
        const QPoint got = TrayIconState::menuPlace(pointer, size, screen);
        QCOMPARE(got, place);
        // Holds for each row besides the exact place, so a new row with a wrong expected point is
        // caught as well.
        QVERIFY(!QRect(got, size).contains(pointer));
        QVERIFY(screen.contains(QRect(got, size)));
    }

    // A tray that appears while the window is minimised: the next state change adds the icon.
    void trayAppearingLater() {
        TrayIconState tray;
        QCOMPARE(tray.windowStateChanged(true, false), Action::None);
        QCOMPARE(tray.iconClicked(Click::Left), Action::None);
        // The window was minimised before this call too, so the icon depends on its own absence
        // and not on a change from normal to minimised.
        QCOMPARE(tray.windowStateChanged(true, true), Action::AddIcon);
        QCOMPARE(tray.iconClicked(Click::Left), Action::ShowMenu);
    }
};

QTEST_GUILESS_MAIN(TestTrayIconState)
#include "tst_TrayIconState.moc"
