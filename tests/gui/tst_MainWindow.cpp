#include "app/Program.h"
#include "gui/MainWindow.h"

#include "bnet/Logon.h"
#include "chat/UserListModel.h"
#include "client/Client.h"
#include "gui/AboutDialog.h"
#include "gui/ChatView.h"
#include "gui/UserListView.h"
#include "net/Frame.h"
#include "platform/MainLayout.h"
#include "settings/ChatLog.h"
#include "support/ScriptedServer.h"
#include "support/TestFiles.h"
#include "tools/ProfileDisplay.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QMenu>
#include <QMessageBox>
#include <QScreen>
#include <QScrollBar>
#include <QSplitter>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTimer>
#include <QWindow>
#include <QtEndian>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

const QString NotConnected = QStringLiteral("Kestrel - [not connected] - version 2.0 (build 239)");

QString connectingCaption(const QString& server) {
    return QStringLiteral("Kestrel - [connecting to %1] - version 2.0 (build 239)").arg(server);
}

QString connectedCaption(const QString& server) {
    return QStringLiteral("Kestrel - [%1 as alice] - version 2.0 (build 239)").arg(server);
}
const QString SavingLine = QStringLiteral("Saving configs before exit..");

// The main window of the program as it runs, recording each caption with what was loaded when it was set.
// Most tests look at the window once it has started: by default it runs what waits for its first frame
// (the menus' items, the start-up) as soon as it is shown, as the program does a moment later.
class ProbeWindow : public MainWindow {
public:
    enum class Start { WhenShown, AfterFirstFrame };

    explicit ProbeWindow(const QString& folder, Start start = Start::WhenShown)
        : m_start(start)
        , m_program(*this, folder) {}

    struct Step {
        QString caption;
        QString server;
        qsizetype filters;
    };
    QList<Step> steps;

    void setCaption(const QString& caption) override {
        MainWindow::setCaption(caption);
        steps.append({caption, client().settings.server, client().filters().filterList.size()});
    }

    // The chat view, with the lines of this turn taken in.
    ChatView* chat() const {
        auto* view = findChild<ChatView*>(QStringLiteral("chatView"));
        view->layOut();
        return view;
    }
    QComboBox* input() const { return findChild<QComboBox*>(QStringLiteral("inputLine")); }
    QAction* action(const char* name) const { return findChild<QAction*>(QString::fromLatin1(name)); }
    UserListView* userList() const { return findChild<UserListView*>(QStringLiteral("userList")); }
    QMenu* userListMenu() const { return findChild<QMenu*>(QStringLiteral("userListMenu")); }

    // Right-clicks the user list's entry at `row` (below the last entry when there is none) and returns
    // whether its pop-up opened.
    bool rightClickUserList(int row) {
        UserListView* list = userList();
        const QModelIndex index = list->model()->index(row, 0);
        const QPoint at = index.isValid()
                              ? list->visualRect(index).center()
                              : QPoint(list->viewport()->width() / 2, list->viewport()->height() - 2);
        QTest::mouseClick(list->viewport(), Qt::RightButton, Qt::NoModifier, at);
        return userListMenu()->isVisible();
    }

protected:
    void showEvent(QShowEvent* event) override {
        MainWindow::showEvent(event);
        if (m_start == Start::WhenShown)
            finishStartUp();
    }

private:
    Start m_start;
    Program m_program;
};

// The pieces the chat view logs, "<colour> <text>".
QStringList* loggedPieces = nullptr;
QtMessageHandler previousHandler = nullptr;

void recordChatPieces(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (loggedPieces && qstrcmp(context.category, "kestrel.chatview") == 0) {
        loggedPieces->append(message);
        return;
    }
    previousHandler(type, context, message);
}

} // namespace

class TestMainWindow : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir;
    // The Server of the settings file: the scripted server's "address:port" where a test has one.
    QString serverText;

    QString iniPath() const { return dir->filePath(QStringLiteral("kestrel.ini")); }
    QString windowRecordPath() const { return dir->filePath(QStringLiteral("state/kestrel/window.ini")); }
    const QByteArray savedStateHome = qgetenv("XDG_STATE_HOME");
    const QByteArray savedDataHome = qgetenv("XDG_DATA_HOME");

    // Closes the window, answering every box it shows meanwhile; their texts.
    QStringList boxesShownWhileClosing(ProbeWindow& window) {
        QStringList shown;
        QTimer answerer;
        connect(&answerer, &QTimer::timeout, this, [&shown] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                shown.append(box->text());
                box->button(QMessageBox::Ok)->click();
            }
        });
        answerer.start(20);
        window.close();
        return shown;
    }

    // A window record as the program keeps it, of a window at `place`.
    static QByteArray windowRecord(const QByteArray& geometry) {
        return "[Window]\r\nGeometry=" + geometry.toBase64() + "\r\n";
    }
    static QByteArray geometryOf(const QRect& place) {
        QWidget widget;
        widget.setGeometry(place);
        return widget.saveGeometry();
    }
    static bool hasTheDesignedPlace(const QWidget& window) {
        const QSize designed = MainLayout(window.logicalDpiX(), window.logicalDpiY()).designedWindowSize();
        const QRect screen = window.screen()->availableGeometry();
        return window.size() == designed && qAbs(window.geometry().center().x() - screen.center().x()) <= 1 &&
               qAbs(window.geometry().center().y() - screen.center().y()) <= 1;
    }

    void writeSettings(const QString& autoBnet, const QString& idleUse = QStringLiteral("False")) {
        const QString ini = QStringLiteral("[Main]\r\nUsername=alice\r\nPassword=Secret1\r\nServer=%1\r\n"
                                           "Home=Test\r\n[Idle]\r\nUse=%2\r\n[Other]\r\nAutoBnet=%3\r\n")
                                .arg(serverText, idleUse, autoBnet);
        QVERIFY(writeFile(iniPath(), ini.toUtf8()));
        QVERIFY(writeFile(dir->filePath(QStringLiteral("Filters.txt")), "spammer:A\r\nspam:K\r\n"));
    }

private slots:
    void initTestCase() { previousHandler = qInstallMessageHandler(recordChatPieces); }

    void cleanupTestCase() { qInstallMessageHandler(previousHandler); }

    void init() {
        dir = std::make_unique<QTemporaryDir>();
        QVERIFY(dir->isValid());
        serverText.clear();
        // The window's record and the password key of this test alone.
        qputenv("XDG_STATE_HOME", QFile::encodeName(dir->filePath(QStringLiteral("state"))));
        qputenv("XDG_DATA_HOME", QFile::encodeName(dir->filePath(QStringLiteral("data"))));
    }

    void cleanup() {
        QLoggingCategory::setFilterRules(QString());
        loggedPieces = nullptr;
        qputenv("XDG_STATE_HOME", savedStateHome);
        qputenv("XDG_DATA_HOME", savedDataHome);
    }

    // Settings first (the not-connected caption comes with them, before any filter is there), then the
    // filters, then the connect when AutoBnet is exactly "yes".
    void startUpOrder_data() {
        QTest::addColumn<QString>("autoBnet");
        QTest::addColumn<bool>("connects");
        QTest::newRow("yes") << QStringLiteral("yes") << true;
        QTest::newRow("Yes") << QStringLiteral("Yes") << false;
        QTest::newRow("empty") << QString() << false;
    }

    void startUpOrder() {
        QFETCH(QString, autoBnet);
        QFETCH(bool, connects);
        ScriptedServer server;
        QVERIFY2(server.isListening(), qPrintable(server.failure()));
        serverText = server.serverText();
        server.expect(QByteArray(1, '\x01')).expectChatMessage(0x50);
        writeSettings(autoBnet);

        ProbeWindow window(dir->path(), ProbeWindow::Start::AfterFirstFrame);
        window.client().shared.joinLeaveNotices = false;
        QCOMPARE(window.windowTitle(), QStringLiteral("Kestrel"));
        QVERIFY(!window.windowIcon().isNull());
        window.show();
        // The session starts once the window's first frame is on the screen, not while it shows.
        QCOMPARE(window.windowTitle(), QStringLiteral("Kestrel"));
        QVERIFY(window.steps.isEmpty());
        QVERIFY(!window.client().shared.joinLeaveNotices);

        QTRY_VERIFY_WITH_TIMEOUT(window.client().shared.joinLeaveNotices, 10000);
        QVERIFY(window.steps.size() >= 1);
        QCOMPARE(window.steps.at(0).caption, NotConnected);
        QCOMPARE(window.steps.at(0).server, serverText);
        QCOMPARE(window.steps.at(0).filters, 0);
        QCOMPARE(window.client().filters().filterList.size(), 2);
        if (!connects) {
            QCOMPARE(window.steps.size(), 1);
            QCOMPARE(window.windowTitle(), NotConnected);
            QVERIFY(!window.client().chatSocket().isConnected());
            return;
        }
        QCOMPARE(window.steps.size(), 2);
        QCOMPARE(window.steps.at(1).caption, connectingCaption(serverText));
        QCOMPARE(window.steps.at(1).filters, 2);
        QTRY_VERIFY2(server.isDone() || !server.failure().isEmpty(), qPrintable(server.failure()));
        QVERIFY2(server.failure().isEmpty(), qPrintable(server.failure()));
        QCOMPARE(server.received().first(), QByteArray(1, '\x01'));
    }

    // What the first frame does not show is made right after it, once: the menus' items, Ctrl+Q among
    // them, and the start-up. Showing the window again, or a menu asking for its items, makes nothing
    // twice.
    void theRestComesOnceRightAfterTheFirstFrame() {
        writeSettings(QStringLiteral("no"));
        ProbeWindow window(dir->path(), ProbeWindow::Start::AfterFirstFrame);
        auto* bot = window.findChild<QMenu*>(QStringLiteral("botMenu"));
        QVERIFY(bot);
        window.show();
        QVERIFY(bot->actions().isEmpty());
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QTRY_VERIFY_WITH_TIMEOUT(window.action("exitAction"), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(window.steps.size(), 1, 10000);
        const qsizetype items = bot->actions().size();
        QCOMPARE(items, 7);
        const qsizetype lines = window.chat()->document()->blockCount();

        window.hide();
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        emit bot->aboutToShow();
        window.finishStartUp();
        QCOMPARE(bot->actions().size(), items);
        QCOMPARE(window.findChildren<QMenu*>(QStringLiteral("optionsMenu")).size(), 1);
        QCOMPARE(window.steps.size(), 1);
        QCOMPARE(window.chat()->document()->blockCount(), lines);

        // Ctrl+Q, made with the items, is Exit.
        QTest::keyClick(&window, Qt::Key_Q, Qt::ControlModifier);
        QTRY_VERIFY_WITH_TIMEOUT(!window.isVisible(), 10000);
    }

    // The profile window is made when the session first uses it, and only once.
    void theProfileWindowIsMadeWhenFirstUsed() {
        writeSettings(QStringLiteral("no"));
        ProbeWindow window(dir->path());
        window.show();
        ProfileDisplay& profile = window.profileDisplay();
        QVERIFY(!profile.isLoaded());
        QVERIFY(!window.findChild<QDialog*>(QStringLiteral("ProfileWindow")));
        profile.load(QStringLiteral("bob"), false);
        QVERIFY(profile.isLoaded());
        QCOMPARE(profile.name(), QStringLiteral("bob"));
        profile.showWindow();
        QCOMPARE(window.findChildren<QDialog*>(QStringLiteral("ProfileWindow")).size(), 1);
        QVERIFY(window.findChild<QDialog*>(QStringLiteral("ProfileWindow"))->isVisible());
    }

    // A window closed before its first frame (at once after show()) starts first and then saves: the
    // settings file keeps what the user set, rather than the defaults of settings never loaded.
    void closedBeforeTheFirstFrameKeepsTheSettings() {
        writeSettings(QStringLiteral("no"));
        {
            ProbeWindow window(dir->path(), ProbeWindow::Start::AfterFirstFrame);
            window.show();
            QVERIFY(window.steps.isEmpty());
            QVERIFY(boxesShownWhileClosing(window).isEmpty());
        }
        const QByteArray saved = readFile(iniPath());
        QVERIFY2(saved.contains("Username=alice\r\n"), saved.constData());
        QVERIFY2(saved.contains("Home=Test\r\n"), saved.constData());
    }

    // The lines the start prints (the home channel's earlier lines here) come before anything of the
    // connection, also when the start waits for the first frame.
    void theStartsLinesComeBeforeTheServers() {
        ScriptedServer server;
        QVERIFY2(server.isListening(), qPrintable(server.failure()));
        serverText = server.serverText();
        server.playLogon(0x1234ABCD, "alice", "Test");
        writeSettings(QStringLiteral("yes"));
        QVERIFY(writeFile(iniPath(), readFile(iniPath()) + "[Log]\r\nEnabled=yes\r\nTalk=yes\r\n"));
        const QString logs = ChatLog::defaultFolder() + QLatin1Char('/') + ChatLog::safePart(serverText) +
                             QStringLiteral("/Test/");
        QVERIFY(QDir().mkpath(logs));
        QVERIFY(writeFile(logs + QStringLiteral("2024-01-01.log"), "[10:00:00] <bob> an earlier line\n"));

        ProbeWindow window(dir->path(), ProbeWindow::Start::AfterFirstFrame);
        window.show();
        QTRY_VERIFY2(server.isDone() || !server.failure().isEmpty(), qPrintable(server.failure()));
        QVERIFY2(server.failure().isEmpty(), qPrintable(server.failure()));
        QTRY_VERIFY_WITH_TIMEOUT(
            window.chat()->toPlainText().contains(QStringLiteral("Battle.net login accepted.")), 10000);
        const QString chat = window.chat()->toPlainText();
        const qsizetype earlier = chat.indexOf(QStringLiteral("<bob> an earlier line"));
        const qsizetype connected = chat.indexOf(QStringLiteral("Connected to Battle.net!"));
        const qsizetype accepted = chat.indexOf(QStringLiteral("Battle.net login accepted."));
        QVERIFY2(earlier >= 0 && earlier < connected && connected < accepted, qPrintable(chat));
        QCOMPARE(chat.count(QStringLiteral("<bob> an earlier line")), 1);
    }

    // The program on its own, from the settings file to the home channel, then a line typed and sent.
    void logsOnAtStartAndSendsTypedLines() {
        ScriptedServer server;
        QVERIFY2(server.isListening(), qPrintable(server.failure()));
        serverText = server.serverText();
        server.playLogon(0x1234ABCD, "alice", "Test");
        writeSettings(QStringLiteral("yes"));

        ProbeWindow window(dir->path());
        window.show();
        QTRY_VERIFY2(server.isDone() || !server.failure().isEmpty(), qPrintable(server.failure()));
        QVERIFY2(server.failure().isEmpty(), qPrintable(server.failure()));
        QCOMPARE(window.windowTitle(), connectedCaption(serverText));
        const QString chat = window.chat()->toPlainText();
        QVERIFY2(chat.contains(QStringLiteral("Connected to Battle.net!")), qPrintable(chat));
        QVERIFY2(chat.contains(QStringLiteral("Battle.net login accepted.")), qPrintable(chat));

        server.expectChatMessage(0x0E, QByteArray("hello there\0", 12));
        const qint64 before = window.client().shared.lastActivityTime;
        QTest::keyClicks(window.input()->lineEdit(), QStringLiteral("hello there"));
        QTest::keyClick(window.input()->lineEdit(), Qt::Key_Return);
        QTRY_VERIFY2(server.isDone() || !server.failure().isEmpty(), qPrintable(server.failure()));
        QVERIFY2(server.failure().isEmpty(), qPrintable(server.failure()));
        QCOMPARE(window.input()->currentText(), QString());
        QVERIFY(window.client().shared.lastActivityTime >= before);
        QVERIFY(window.chat()->toPlainText().contains(QStringLiteral("] <alice> hello there")));
    }

    void emptyLineSendsNothing() {
        writeSettings(QStringLiteral("no"));
        ProbeWindow window(dir->path());
        window.show();
        QTest::keyClick(window.input()->lineEdit(), Qt::Key_Return);
        QCOMPARE(window.client().shared.lastActivityTime, qint64(0));
    }

    void timers_data() {
        QTest::addColumn<QString>("idleUse");
        QTest::addColumn<bool>("idleRuns");
        QTest::newRow("idle on") << QStringLiteral("True") << true;
        QTest::newRow("idle off") << QStringLiteral("False") << false;
    }

    void timers() {
        QFETCH(QString, idleUse);
        QFETCH(bool, idleRuns);
        writeSettings(QStringLiteral("no"), idleUse);
        ProbeWindow window(dir->path());
        const IdleAway& idleAway = window.client().idleAway();
        QVERIFY(!idleAway.awayTimerRunning());
        window.show();
        QVERIFY(idleAway.awayTimerRunning());
        QCOMPARE(idleAway.idleTimerRunning(), idleRuns);
        window.close();
        QVERIFY(!idleAway.awayTimerRunning());
        QVERIFY(!idleAway.idleTimerRunning());
    }

    // The window's outer size and the client area below the menu bar give the places (96 dpi: 15 twips
    // to a pixel).
    void resizePlaces_data() {
        QTest::addColumn<QSize>("size");
        QTest::newRow("designed") << QSize(794, 517);
        QTest::newRow("wide and tall") << QSize(1280, 900);
        QTest::newRow("smallest") << QSize(320, 240);
    }

    void resizePlaces() {
        QFETCH(QSize, size);
        writeSettings(QStringLiteral("no"));
        ProbeWindow window(dir->path());
        if (window.logicalDpiX() != 96 || window.logicalDpiY() != 96)
            QSKIP("the places below are for 96 dpi");
        window.show();
        window.resize(size);
        QTRY_COMPARE(window.size(), size);

        const QSize outer = window.frameGeometry().size();
        const int client = window.centralWidget()->height();
        QVERIFY(client < size.height()); // the menu bar is not part of it
        // Each control's place in the client area.
        const auto place = [&window](const char* name) {
            const QWidget* control = window.findChild<QWidget*>(QString::fromLatin1(name));
            return QRect(control->mapTo(window.centralWidget(), QPoint()), control->size());
        };
        QTRY_COMPARE(place("chatView"), QRect(8, 0, outer.width() - 215, outer.height() - 80));
        QCOMPARE(place("inputLine"), QRect(8, client - 27, outer.width() - 23, 21));
        QCOMPARE(place("channelBox"), QRect(outer.width() - 200, 0, 185, 19));
        QCOMPARE(place("userList"), QRect(outer.width() - 200, 24, 185, outer.height() - 104));
        // None overlaps the input line.
        QVERIFY(place("chatView").bottom() < place("inputLine").top());
        QVERIFY(place("userList").bottom() < place("inputLine").top());
    }

    // The window is never made smaller than its controls need.
    void minimumSize() {
        writeSettings(QStringLiteral("no"));
        ProbeWindow window(dir->path());
        if (window.logicalDpiX() != 96 || window.logicalDpiY() != 96)
            QSKIP("the size below is for 96 dpi");
        QCOMPARE(window.minimumSize(), QSize(320, 240));
        window.show();
        window.resize(200, 100);
        QTRY_COMPARE(window.size(), QSize(320, 240));
    }

    // The user list's column can be widened, and keeps its width with the window's size and place.
    void theSplitterIsKeptWithTheWindow() {
        writeSettings(QStringLiteral("no"));
        auto* window = new ProbeWindow(dir->path());
        window->show();
        window->resize(700, 500);
        auto* split = window->findChild<QSplitter*>(QStringLiteral("chatSplitter"));
        QVERIFY(split);
        QTRY_COMPARE(split->sizes().value(1), 185);
        split->setSizes({split->sizes().value(0) - 65, 250});
        QCOMPARE(split->sizes().value(1), 250);
        window->close();
        delete window;
        ProbeWindow next(dir->path());
        next.show();
        auto* again = next.findChild<QSplitter*>(QStringLiteral("chatSplitter"));
        QTRY_COMPARE(again->sizes().value(1), 250);
        // The column keeps its width when the window grows.
        next.resize(900, 500);
        QTRY_COMPARE(next.width(), 900);
        QCOMPARE(again->sizes().value(1), 250);
    }

    void controls() {
        writeSettings(QStringLiteral("no"));
        ProbeWindow window(dir->path());
        window.show();
        auto* channelBox = window.findChild<QLineEdit*>(QStringLiteral("channelBox"));
        QVERIFY(channelBox && !channelBox->isEnabled());
        QCOMPARE(channelBox->alignment(), Qt::AlignCenter);
        for (const QWidget* control :
             {static_cast<QWidget*>(window.input()), static_cast<QWidget*>(channelBox)}) {
            QCOMPARE(control->font().family(), QStringLiteral("Tahoma"));
            QCOMPARE(control->font().pointSizeF(), 8.25);
        }
        for (const char* name : {"chatView", "inputLine", "channelBox", "userList"})
            QVERIFY2(!window.findChild<QWidget*>(QLatin1String(name))->accessibleName().isEmpty(), name);
        QCOMPARE(window.input()->palette().color(QPalette::Base), QColor(Qt::black));
        QCOMPARE(window.input()->palette().color(QPalette::Text), QColor(Qt::white));
        QVERIFY(window.input()->isEditable());

        auto* users = window.findChild<UserListView*>(QStringLiteral("userList"));
        QVERIFY(users);
        QCOMPARE(users->model(), &window.client().userList());
        window.client().userList().updateChannelBox(QStringLiteral("Test"), 3);
        QCOMPARE(channelBox->text(), QStringLiteral("Test [3]"));
    }

    void clearBuffersEmptiesTheInputLine() {
        writeSettings(QStringLiteral("no"));
        ProbeWindow window(dir->path());
        window.show();
        window.input()->addItems({QStringLiteral("one"), QStringLiteral("two")});
        window.input()->setEditText(QStringLiteral("typing"));
        window.chat()->clearBuffers();
        QCOMPARE(window.input()->count(), 0);
        QCOMPARE(window.input()->currentText(), QString());
    }

    void connectMenuConnects() {
        ScriptedServer server;
        QVERIFY2(server.isListening(), qPrintable(server.failure()));
        serverText = server.serverText();
        server.expect(QByteArray(1, '\x01')).expectChatMessage(0x50);
        writeSettings(QStringLiteral("no"));
        ProbeWindow window(dir->path());
        window.show();
        QCOMPARE(server.connectionCount(), 0);
        QAction* connectBnet = window.action("connectAction");
        QVERIFY(connectBnet);
        QCOMPARE(connectBnet->text(), QStringLiteral("Connect to Battle.net"));
        connectBnet->trigger();
        QCOMPARE(window.windowTitle(), connectingCaption(serverText));
        QTRY_VERIFY2(server.isDone() || !server.failure().isEmpty(), qPrintable(server.failure()));
        QVERIFY2(server.failure().isEmpty(), qPrintable(server.failure()));
    }

    // Every item of the user list's pop-up that sends a command, on the selected entry's account name; with
    // no entry selected they send nothing.
    void userListItemsSendTheirCommands_data() {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QByteArray>("line");
        QTest::newRow("Whois") << "whoisAction" << QByteArray("/whois *bob");
        QTest::newRow("Ban") << "banAction" << QByteArray("/ban *bob");
        QTest::newRow("Kick") << "kickAction" << QByteArray("/kick *bob");
        QTest::newRow("Designate") << "designateAction" << QByteArray("/designate *bob");
        QTest::newRow("Squelch") << "squelchAction" << QByteArray("/squelch *bob");
        QTest::newRow("Unsquelch") << "unsquelchAction" << QByteArray("/unsquelch *bob");
        QTest::newRow("FriendList Add") << "friendAddAction" << QByteArray("/f a bob");
        QTest::newRow("FriendList Remove") << "friendRemoveAction" << QByteArray("/f r bob");
        QTest::newRow("FriendList List") << "friendListAction" << QByteArray("/f l");
        QTest::newRow("Stats Starcraft") << "statsStarcraftAction" << QByteArray("/stats bob STAR");
        QTest::newRow("Stats Brood War") << "statsBroodWarAction" << QByteArray("/stats bob SEXP");
        QTest::newRow("Stats Warcraft II") << "statsWarcraftIIAction" << QByteArray("/stats bob W2BN");
        QTest::newRow("Stats Warcraft III") << "statsWarcraftIIIAction" << QByteArray("/stats bob WAR3");
    }
    void userListItemsSendTheirCommands() {
        QFETCH(QString, item);
        QFETCH(QByteArray, line);
        ScriptedServer server;
        QVERIFY2(server.isListening(), qPrintable(server.failure()));
        serverText = server.serverText();
        // bob is shown in the channel.
        const QByteArray showBob = ScriptedServer::dword(1) + ScriptedServer::dword(0) +
                                   ScriptedServer::dword(20) + QByteArray(12, '\0') +
                                   QByteArray("bob\0PX2D\0", 9);
        server.playLogon(1, "alice", "Test").sendChatMessage(0x0F, showBob);
        writeSettings(QStringLiteral("yes"));
        ProbeWindow window(dir->path());
        window.show();
        QTRY_VERIFY2(server.isDone() || !server.failure().isEmpty(), qPrintable(server.failure()));
        QTRY_COMPARE(window.client().userList().count(), qsizetype(1));

        // Nothing selected: nothing sent.
        QVERIFY(window.rightClickUserList(-1));
        window.action(qPrintable(item))->trigger();
        window.userListMenu()->hide();
        QVERIFY(window.rightClickUserList(0));
        server.expectChatMessage(0x0E, line + QByteArray(1, '\0'));
        window.action(qPrintable(item))->trigger();
        window.userListMenu()->hide();
        QTRY_VERIFY2(server.isDone() || !server.failure().isEmpty(), qPrintable(server.failure()));
        QVERIFY2(server.failure().isEmpty(), qPrintable(server.failure()));
    }

    // The pop-up acts on the account right-clicked when it opened, whatever the list does while it is
    // open: the user leaving (the selection then moves on to the next entry), or another entry selected.
    void userListItemsActOnTheAccountTheMenuOpenedFor_data() {
        QTest::addColumn<bool>("bobLeaves");
        QTest::newRow("the user leaves") << true;
        QTest::newRow("another entry is selected") << false;
    }
    void userListItemsActOnTheAccountTheMenuOpenedFor() {
        QFETCH(bool, bobLeaves);
        ScriptedServer server;
        QVERIFY2(server.isListening(), qPrintable(server.failure()));
        serverText = server.serverText();
        const auto event = [](quint32 id, const QByteArray& name) {
            return ScriptedServer::dword(id) + ScriptedServer::dword(0) + ScriptedServer::dword(20) +
                   QByteArray(12, '\0') + name + QByteArray(1, '\0') + QByteArray("PX2D\0", 5);
        };
        server.playLogon(1, "alice", "Test")
            .sendChatMessage(0x0F, event(1, "bob"))
            .sendChatMessage(0x0F, event(1, "erin"));
        writeSettings(QStringLiteral("yes"));
        ProbeWindow window(dir->path());
        window.show();
        QTRY_VERIFY2(server.isDone() || !server.failure().isEmpty(), qPrintable(server.failure()));
        QTRY_COMPARE(window.client().userList().count(), qsizetype(2));

        QVERIFY(window.rightClickUserList(0));
        UserListView* list = window.userList();
        if (bobLeaves) {
            server.sendChatMessage(0x0F, event(3, "bob"));
            QTRY_COMPARE(window.client().userList().count(), qsizetype(1));
        } else {
            list->setCurrentIndex(list->model()->index(1, 0));
        }
        QCOMPARE(list->currentIndex().data(UserListModel::NameRole).toString(), QStringLiteral("erin"));
        QVERIFY(window.userListMenu()->isVisible());
        server.expectChatMessage(0x0E, QByteArray("/kick *bob\0", 11))
            .expectChatMessage(0x0E, QByteArray("/stats bob STAR\0", 16));
        window.action("kickAction")->trigger();
        window.action("statsStarcraftAction")->trigger();
        window.userListMenu()->hide();
        QTRY_VERIFY2(server.isDone() || !server.failure().isEmpty(), qPrintable(server.failure()));
        QVERIFY2(server.failure().isEmpty(), qPrintable(server.failure()));
    }

    // The user list's Profile item asks for the selected account's profile, the answer shows in the
    // profile window, and its Set button sends our own profile back.
    void aProfileShowsAndIsSet() {
        ScriptedServer server;
        QVERIFY2(server.isListening(), qPrintable(server.failure()));
        serverText = server.serverText();
        const QByteArray showAlice = ScriptedServer::dword(1) + ScriptedServer::dword(0) +
                                     ScriptedServer::dword(20) + QByteArray(12, '\0') +
                                     QByteArray("alice\0PX2D\0", 11);
        server.playLogon(1, "alice", "Test").sendChatMessage(0x0F, showAlice);
        writeSettings(QStringLiteral("yes"));
        ProbeWindow window(dir->path());
        window.show();
        QTRY_VERIFY2(server.isDone() || !server.failure().isEmpty(), qPrintable(server.failure()));
        QTRY_COMPARE(window.client().userList().count(), qsizetype(1));

        // The reply gives back the request's id, as a server does.
        server.expectChatMessage(0x26).call([&server] {
            server.sendChatMessage(0x26, ScriptedServer::dword(1) + ScriptedServer::dword(4) +
                                             server.received().last().mid(12, 4) +
                                             QByteArray("female\0"
                                                        "30\0"
                                                        "Paris\0"
                                                        "Hi\0",
                                                        19));
        });
        QVERIFY(window.rightClickUserList(0));
        window.action("profileAction")->trigger();
        window.userListMenu()->hide();
        QTRY_VERIFY2(server.isDone() || !server.failure().isEmpty(), qPrintable(server.failure()));
        auto* profile = window.findChild<QDialog*>(QStringLiteral("ProfileWindow"));
        QVERIFY(profile);
        QTRY_VERIFY(profile->isVisible());
        QCOMPARE(profile->findChild<QLineEdit*>(QStringLiteral("sex"))->text(), QStringLiteral("female"));
        QCOMPARE(profile->findChild<QLineEdit*>(QStringLiteral("location"))->text(), QStringLiteral("Paris"));

        server.expectChatMessage(0x27);
        auto* set = profile->findChild<QAbstractButton*>(QStringLiteral("set"));
        QVERIFY(set && set->isEnabled());
        set->click();
        QTRY_VERIFY2(server.isDone() || !server.failure().isEmpty(), qPrintable(server.failure()));
        QVERIFY2(server.failure().isEmpty(), qPrintable(server.failure()));
    }

    void menuItemsAct() {
        ScriptedServer server;
        QVERIFY2(server.isListening(), qPrintable(server.failure()));
        serverText = server.serverText();
        server.playLogon(1, "alice", "Test");
        writeSettings(QStringLiteral("yes"));
        ProbeWindow window(dir->path());
        window.show();
        QTRY_VERIFY2(server.isDone() || !server.failure().isEmpty(), qPrintable(server.failure()));

        // Get News: 0x46 with a zero timestamp; Connect to MCP: the realm list.
        server.expectChatMessage(0x46, ScriptedServer::dword(0))
            .expectChatMessage(0x34,
                               ScriptedServer::dword(0) + ScriptedServer::dword(0) + QByteArray(1, '\0'));
        window.action("newsAction")->trigger();
        window.action("connectRealmAction")->trigger();
        QTRY_VERIFY2(server.isDone() || !server.failure().isEmpty(), qPrintable(server.failure()));
        QVERIFY2(server.failure().isEmpty(), qPrintable(server.failure()));

        // The windows open.
        const QList<std::pair<const char*, const char*>> windows = {
            {"setupAction", "ConfigureDialog"},
            {"listChannelsAction", "ChannelListWindow"},
            {"filtersAction", "FiltersWindow"},
            {"aboutAction", "AboutDialog"}};
        for (const auto& [item, type] : windows) {
            window.action(item)->trigger();
            const auto shown = window.findChildren<QWidget*>();
            QVERIFY2(std::any_of(shown.begin(), shown.end(),
                                 [type = type](QWidget* w) {
                                     return w->isVisible() &&
                                            qstrcmp(w->metaObject()->className(), type) == 0;
                                 }),
                     type);
        }

        // Font size: the setting changes and the view is cleared on the way.
        window.action("fontSize10Action")->trigger();
        QCOMPARE(window.client().settings.fontSize, std::optional<double>(10));

        // Disconnect: the caption and a red line, also when nothing is open any more.
        for (int i = 0; i < 2; ++i) {
            window.action("disconnectAction")->trigger();
            QCOMPARE(window.windowTitle(), NotConnected);
            QVERIFY(!window.client().chatSocket().isConnected());
            QVERIFY(window.chat()->toPlainText().trimmed().endsWith(
                QStringLiteral("] Disconnect from Battle.net.")));
        }
    }

    // Every box whose name or password goes to a server takes what a message can carry.
    void nameAndPasswordBoxesTakeWhatAFrameCarries_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("box");
        const std::pair<const char*, QStringList> boxes[] = {
            {"configure", {"username", "password", "homeChannel", "realm", "charName"}},
            {"accountManager", {"account", "password", "passwordConfirm"}},
            {"realmWindow", {"newCharacterName"}},
            {"ProfileWindow", {"sex", "age", "location"}},
            {"channelList", {"addChannel"}},
        };
        for (const auto& [window, names] : boxes)
            for (const QString& box : names)
                QTest::addRow("%s %s", window, qPrintable(box)) << QString::fromLatin1(window) << box;
    }
    void nameAndPasswordBoxesTakeWhatAFrameCarries() {
        QFETCH(QString, window);
        QFETCH(QString, box);
        writeSettings(QStringLiteral("no"));
        ProbeWindow main(dir->path());
        main.show();
        main.action("setupAction")->trigger();
        main.action("listChannelsAction")->trigger();
        main.showAccountManager();
        main.showRealmWindow();
        main.profileDisplay().showWindow();
        auto* shown = main.findChild<QWidget*>(window);
        QVERIFY(shown);
        auto* control = shown->findChild<QWidget*>(box);
        QVERIFY(control);
        auto* combo = qobject_cast<QComboBox*>(control);
        auto* line = combo ? combo->lineEdit() : qobject_cast<QLineEdit*>(control);
        QVERIFY(line);
        QCOMPARE(line->maxLength(), Frame::LongestTypedText);
    }

    // While a box of the program is open, the Bot menu still answers the keyboard, whether the box or the
    // main window has the focus, and Connect connects; the box stays open.
    void connectFromTheKeyboardWithABoxOpen_data() {
        QTest::addColumn<bool>("mainWindowActive");
        QTest::newRow("keys in the box") << false;
        QTest::newRow("keys in the main window") << true;
    }
    void connectFromTheKeyboardWithABoxOpen() {
        QFETCH(bool, mainWindowActive);
        ScriptedServer server;
        QVERIFY2(server.isListening(), qPrintable(server.failure()));
        serverText = server.serverText();
        server.expect(QByteArray(1, '\x01')).expectChatMessage(0x50);
        writeSettings(QStringLiteral("no"));
        ProbeWindow window(dir->path());
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        window.messageBox().inform(QStringLiteral("CVL(): String too short"));
        auto* box = window.findChild<QMessageBox*>();
        QVERIFY(box);
        QVERIFY(QTest::qWaitForWindowActive(box));
        if (mainWindowActive) {
            window.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&window));
        }
        QVERIFY(QGuiApplication::focusWindow());
        QTest::keyClick(QGuiApplication::focusWindow(), Qt::Key_B, Qt::AltModifier);
        auto* bot = window.findChild<QMenu*>(QStringLiteral("botMenu"));
        QTRY_VERIFY(bot->isVisible());
        QCOMPARE(bot->activeAction(), window.action("connectAction"));
        QTest::keyClick(bot->windowHandle(), Qt::Key_Return);
        QTRY_VERIFY2(server.isDone() || !server.failure().isEmpty(), qPrintable(server.failure()));
        QVERIFY2(server.failure().isEmpty(), qPrintable(server.failure()));
        QVERIFY(box->isVisible());
    }

    // Whisper, from the user list's pop-up or a double click on the user, starts "/w <name> " in the input
    // line; with no user selected the pop-up's items are there but disabled.
    void whisperStartsInTheInputLine_data() {
        QTest::addColumn<bool>("doubleClick");
        QTest::newRow("pop-up") << false;
        QTest::newRow("double click") << true;
    }
    void whisperStartsInTheInputLine() {
        QFETCH(bool, doubleClick);
        writeSettings(QStringLiteral("no"));
        ProbeWindow window(dir->path());
        window.show();
        window.client().userList().addUser(QStringLiteral("bob"), 0, QString(), 0, 0,
                                           UserListModel::Place::End);
        QVERIFY(window.rightClickUserList(-1));
        for (const char* item : {"whisperAction", "whoisAction", "kickAction"})
            QVERIFY2(!window.action(item)->isEnabled(), item);
        // Items with nothing to do show disabled.
        QVERIFY(!window.action("recordDataAction")->isEnabled());
        QVERIFY(!window.action("errorLogAction")->isEnabled());
        window.userListMenu()->hide();
        if (doubleClick) {
            // A double click as the mouse makes it: a click, then the second press.
            UserListView* list = window.userList();
            const QPoint at = list->visualRect(list->model()->index(0, 0)).center();
            QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, at);
            QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        } else {
            QVERIFY(window.rightClickUserList(0));
            QVERIFY(window.action("whisperAction")->isEnabled());
            window.action("whisperAction")->trigger();
            window.userListMenu()->hide();
        }
        QCOMPARE(window.input()->currentText(), QStringLiteral("/w bob "));
    }

    // A first start, with no settings file, says in one grey line where the server and the account are
    // set; a start with both set says nothing of it.
    void theFirstStartSaysWhereToSetUp_data() {
        QTest::addColumn<bool>("firstStart");
        QTest::newRow("first start") << true;
        QTest::newRow("set up") << false;
    }
    void theFirstStartSaysWhereToSetUp() {
        QFETCH(bool, firstStart);
        if (!firstStart) {
            serverText = QStringLiteral("chat.example.net");
            writeSettings(QStringLiteral("no"));
        }
        ProbeWindow window(dir->path());
        window.show();
        const QString hint = QStringLiteral("Set the server and the account in Configure > Setup Battle.net, "
                                            "then connect with Bot > Connect to Battle.net.");
        QCOMPARE(window.chat()->toPlainText().contains(hint), firstStart);
        if (firstStart)
            QCOMPARE(window.chat()->toPlainText().count(hint), 1);
    }

    // Text drawn straight on the dark area around the controls (the find bar's labels and its count) is
    // readable there whatever the desktop's colours, enabled or not.
    void textOnTheAreaIsReadable_data() {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light desktop") << false;
        QTest::newRow("dark desktop") << true;
    }
    void textOnTheAreaIsReadable() {
        QFETCH(bool, dark);
        const QPalette before = QGuiApplication::palette();
        QPalette desktop = before;
        desktop.setColor(QPalette::WindowText, dark ? QColor(0x42, 0x42, 0x45) : Qt::black);
        QApplication::setPalette(desktop);
        writeSettings(QStringLiteral("no"));
        ProbeWindow window(dir->path());
        window.show();
        const auto luminance = [](const QColor& colour) {
            const auto channel = [](double c) {
                return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
            };
            return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) +
                   0.0722 * channel(colour.blueF());
        };
        auto* bar = window.findChild<QWidget*>(QStringLiteral("findBar"));
        QVERIFY(bar);
        const QPalette shown = bar->palette();
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Disabled}) {
            const double text = luminance(shown.color(group, QPalette::WindowText));
            const double back = luminance(shown.color(group, QPalette::Window));
            const double contrast = (qMax(text, back) + 0.05) / (qMin(text, back) + 0.05);
            QVERIFY2(contrast >= 4.5, qPrintable(QString::number(contrast)));
        }
        QApplication::setPalette(before);
    }

    // The web page is given when the program is built; this build has none, so its item is hidden.
    void theWebsiteItemShowsOnlyWithAnAddress() {
        writeSettings(QStringLiteral("no"));
        ProbeWindow window(dir->path());
        window.finishStartUp();
        QCOMPARE(window.action("websiteAction")->isVisible(), !AboutDialog::websiteAddress().isEmpty());
        QVERIFY(AboutDialog::websiteAddress().isEmpty());
        QVERIFY(!AboutDialog::openWebsite());
    }

    // The chat view's pop-up copies the selection, selects everything and copies the link under the
    // pointer; Copy waits for a selection and Copy Link Address shows over a link only.
    void theChatViewCopies() {
        writeSettings(QStringLiteral("no"));
        ProbeWindow window(dir->path());
        window.show();
        ChatView* chat = window.chat();
        chat->addChatText(QStringLiteral("see https://example.org/x now\r\n"), 0xFFFFFF);
        // Where the link is drawn is known once the turn's lines are laid out.
        chat->layOut();
        auto* menu = window.findChild<QMenu*>(QStringLiteral("optionsMenu"));
        const auto rightClick = [&](const QPoint& at) {
            QTest::mouseClick(chat->viewport(), Qt::RightButton, Qt::NoModifier, at);
            return menu->isVisible();
        };
        QTextCursor onLink(chat->document());
        onLink.setPosition(int(chat->toPlainText().indexOf(QStringLiteral("example"))) + 2);
        QVERIFY(rightClick(chat->cursorRect(onLink).center()));
        QVERIFY(window.action("copyLinkAction")->isVisible());
        QVERIFY(!window.action("copyAction")->isEnabled());
        window.action("copyLinkAction")->trigger();
        menu->hide();
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("https://example.org/x"));

        window.action("selectAllAction")->trigger();
        QVERIFY(rightClick(QPoint(chat->viewport()->width() / 2, chat->viewport()->height() - 4)));
        QVERIFY(!window.action("copyLinkAction")->isVisible());
        QVERIFY(window.action("copyAction")->isEnabled());
        window.action("copyAction")->trigger();
        menu->hide();
        QVERIFY(
            QGuiApplication::clipboard()->text().contains(QStringLiteral("see https://example.org/x now")));
    }

    void keysOfTheInputLineAndTheChatView() {
        writeSettings(QStringLiteral("no"));
        ProbeWindow window(dir->path());
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        for (int i = 0; i < 200; ++i)
            window.chat()->addChatText(QStringLiteral("line %1\r\n").arg(i), 0xFFFFFF);
        QScrollBar* bar = window.chat()->verticalScrollBar();
        QTRY_VERIFY(bar->maximum() > 0);
        bar->setValue(bar->maximum());
        // Keys go to the combo box, the line edit's focus proxy, as the X server delivers them.
        QCOMPARE(window.input()->lineEdit()->focusProxy(), window.input());
        QTest::keyClick(window.input(), Qt::Key_PageUp);
        QVERIFY(bar->value() < bar->maximum());
        QTest::keyClick(window.input(), Qt::Key_PageDown);
        QCOMPARE(bar->value(), bar->maximum());
        bar->setValue(0);
        QTest::keyClick(window.chat(), Qt::Key_End, Qt::ControlModifier);
        QCOMPARE(bar->value(), bar->maximum());

        // Up and Down step through what was entered, newest first.
        for (const char* line : {"/jln on", "/jln off"}) {
            QTest::keyClicks(window.input(), QString::fromLatin1(line));
            QTest::keyClick(window.input(), Qt::Key_Return);
        }
        QCOMPARE(window.input()->count(), 2);
        // What is typed is not completed from the history.
        QTest::keyClicks(window.input(), QStringLiteral("/jln of"));
        QCOMPARE(window.input()->currentText(), QStringLiteral("/jln of"));
        window.input()->clearEditText();
        QTest::keyClick(window.input(), Qt::Key_Up);
        QCOMPARE(window.input()->currentText(), QStringLiteral("/jln off"));
        QTest::keyClick(window.input(), Qt::Key_Up);
        QCOMPARE(window.input()->currentText(), QStringLiteral("/jln on"));
        QTest::keyClick(window.input(), Qt::Key_Down);
        QCOMPARE(window.input()->currentText(), QStringLiteral("/jln off"));
        QTest::keyClick(window.input(), Qt::Key_Down);
        QCOMPARE(window.input()->currentText(), QString());
        QTest::keyClick(window.input(), Qt::Key_Down);
        QCOMPARE(window.input()->currentText(), QString());
        QVERIFY(window.input()->lineEdit()->hasFocus() || !QGuiApplication::focusWindow());
        // The drop-down, made when first opened, lists them newest first.
        window.input()->showPopup();
        QTRY_VERIFY(window.input()->view()->isVisible());
        QCOMPARE(window.input()->view()->model()->rowCount(), 2);
        QCOMPARE(window.input()->view()->model()->index(0, 0).data().toString(), QStringLiteral("/jln off"));
        QCOMPARE(window.input()->view()->font().family(), QStringLiteral("Tahoma"));
        window.input()->hidePopup();

        // Ctrl+Q is Exit, and the window's size comes back in the next run.
        window.resize(700, 500);
        QTest::keyClick(window.input(), Qt::Key_Q, Qt::ControlModifier);
        QVERIFY(!window.isVisible());
        ProbeWindow next(dir->path());
        QCOMPARE(next.size(), QSize(700, 500));
    }

    // Every road out saves the settings and says so once, in the notice colour.
    void closing_data() {
        QTest::addColumn<QString>("road");
        QTest::newRow("close box") << QStringLiteral("close");
        QTest::newRow("Bot menu Exit") << QStringLiteral("exitAction");
        QTest::newRow("tray menu Exit") << QStringLiteral("trayExitAction");
    }

    void closing() {
        QFETCH(QString, road);
        writeSettings(QStringLiteral("no"));
        ProbeWindow window(dir->path());
        window.show();
        window.client().settings.home = QStringLiteral("Elsewhere");

        QStringList pieces;
        loggedPieces = &pieces;
        QLoggingCategory::setFilterRules(QStringLiteral("kestrel.chatview.debug=true"));
        if (road == QLatin1String("close")) {
            QVERIFY(window.close());
        } else {
            QAction* exit = window.action(road.toLatin1().constData());
            QVERIFY(exit);
            QCOMPARE(exit->text(), QStringLiteral("Exit"));
            exit->trigger();
        }
        QVERIFY(!window.isVisible());
        QVERIFY2(readFile(iniPath()).contains("Home=Elsewhere"), readFile(iniPath()).constData());
        QVERIFY(pieces.contains(QStringLiteral("80000000 Saving configs before exit..\\r\\n")));

        // A second close does not run the sequence again.
        window.client().settings.home = QStringLiteral("Third");
        window.show();
        QVERIFY(window.close());
        QVERIFY(readFile(iniPath()).contains("Home=Elsewhere"));
        QCOMPARE(window.chat()->toPlainText().count(SavingLine), 1);
    }

    // A size of the Font Size menu sizes the view and clears it; it is saved at exit and is the view's size
    // at the next start.
    void theFontSizeMenuSizeIsKept_data() {
        QTest::addColumn<int>("points");
        QTest::newRow("8") << 8;
        QTest::newRow("10") << 10;
        QTest::newRow("12") << 12;
    }
    void theFontSizeMenuSizeIsKept() {
        QFETCH(int, points);
        writeSettings(QStringLiteral("no"));
        {
            ProbeWindow window(dir->path());
            window.show();
            window.input()->setEditText(QStringLiteral("typed"));
            window.action(QStringLiteral("fontSize%1Action").arg(points).toLatin1().constData())->trigger();
            QCOMPARE(window.chat()->font().pointSizeF(), double(points));
            QVERIFY(window.input()->currentText().isEmpty());
            QVERIFY(window.close());
        }
        QVERIFY2(readFile(iniPath()).contains("\r\nFontSize=" + QByteArray::number(points) + "\r\n"),
                 readFile(iniPath()).constData());
        ProbeWindow next(dir->path());
        next.show();
        QCOMPARE(next.chat()->font().pointSizeF(), double(points));
    }

    // The chat view keeps as many lines as the settings say, 10,000 when they say nothing.
    void theScrollbackComesFromTheSettings_data() {
        QTest::addColumn<QByteArray>("section");
        QTest::addColumn<int>("lines");
        QTest::newRow("not set") << QByteArray() << 10000;
        QTest::newRow("set") << QByteArray("[Kestrel]\r\nScrollback=250\r\n") << 250;
        QTest::newRow("every line") << QByteArray("[Kestrel]\r\nScrollback=0\r\n") << 0;
    }
    void theScrollbackComesFromTheSettings() {
        QFETCH(QByteArray, section);
        QFETCH(int, lines);
        writeSettings(QStringLiteral("no"));
        QVERIFY(writeFile(iniPath(), readFile(iniPath()) + section));
        ProbeWindow window(dir->path());
        window.show();
        QCOMPARE(window.chat()->scrollback(), lines);
    }

    // A save that fails at exit is shown in a message box that names the file, before the program ends.
    void aFailedSaveAtExitIsShown() {
        writeSettings(QStringLiteral("no"));
        ProbeWindow window(dir->path());
        window.show();
        // A folder in the settings file's place: nothing can be written there.
        QVERIFY(QFile::remove(iniPath()));
        QVERIFY(QDir().mkdir(iniPath()));

        QStringList shown;
        bool savingLineFirst = false;
        QTimer closer;
        connect(&closer, &QTimer::timeout, this, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                shown.append(box->text());
                savingLineFirst = window.chat()->toPlainText().contains(SavingLine);
                box->button(QMessageBox::Ok)->click();
            }
        });
        closer.start(20);
        QVERIFY(window.close());
        closer.stop();
        QCOMPARE(shown, QStringList{QStringLiteral("The settings could not be saved to ") + iniPath() +
                                    QStringLiteral(" (not a regular file).")});
        QVERIFY(savingLineFirst);
        QVERIFY(!window.isVisible());
    }

    // Only the password could not be protected: the box at exit says so, and not that the settings
    // were lost, which they were not.
    void aPasswordNotSavedAtExitIsToldAsSuch() {
        writeSettings(QStringLiteral("no"));
        const QString keys = dir->filePath(QStringLiteral("data/kestrel"));
        QVERIFY(QDir().mkpath(keys));
        QVERIFY(writeFile(keys + QStringLiteral("/password.key"), "damaged"));
        ProbeWindow window(dir->path());
        window.show();
        window.client().settings.home = QStringLiteral("Elsewhere");
        QCOMPARE(boxesShownWhileClosing(window),
                 QStringList{
                     QStringLiteral("The password could not be protected with the key in ") + keys +
                     QStringLiteral("/password.key, so it was not saved; the other settings were saved.")});
        QVERIFY(readFile(iniPath()).contains("Home=Elsewhere"));
    }

    // The window's size and place are kept from one run to the next.
    void theWindowsPlaceIsKept() {
        writeSettings(QStringLiteral("no"));
        const QRect place(60, 70, 700, 450);
        {
            ProbeWindow window(dir->path());
            window.show();
            window.setGeometry(place);
            QTRY_COMPARE(window.geometry(), place);
            QCOMPARE(boxesShownWhileClosing(window), QStringList());
        }
        QVERIFY(readFile(windowRecordPath()).startsWith("[Window]\r\nGeometry="));
        ProbeWindow again(dir->path());
        QCOMPARE(again.geometry(), place);
    }

    // A record that makes no usable window gives the designed size, centred on the screen.
    void aDamagedWindowRecordGivesTheDesignedPlace_data() {
        QTest::addColumn<QByteArray>("record");
        const QByteArray good = geometryOf(QRect(40, 50, 640, 400));
        QTest::newRow("cut short") << windowRecord(good.left(48));
        QTest::newRow("cut in the size") << windowRecord(good.left(60));
        QTest::newRow("smaller than the least") << windowRecord(geometryOf(QRect(40, 50, 200, 100)));
        QTest::newRow("not a record") << windowRecord("not a window's geometry");
        QTest::newRow("not base64") << QByteArray("[Window]\r\nGeometry=%%%\r\n");
        QTest::newRow("empty") << QByteArray();
    }
    void aDamagedWindowRecordGivesTheDesignedPlace() {
        QFETCH(QByteArray, record);
        writeSettings(QStringLiteral("no"));
        QVERIFY(QDir().mkpath(QFileInfo(windowRecordPath()).absolutePath()));
        QVERIFY(writeFile(windowRecordPath(), record));
        ProbeWindow window(dir->path());
        QVERIFY2(hasTheDesignedPlace(window), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                             .arg(window.x())
                                                             .arg(window.y())
                                                             .arg(window.width())
                                                             .arg(window.height())));
        window.show();
        QVERIFY(!window.isMaximized());
    }

    // A FIFO in place of any file the start reads neither stops the start nor is waited for; the files
    // that matter are told as red lines.
    void aFifoInPlaceOfAFileDoesNotHang_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("told");
        QTest::newRow("kestrel.ini") << "kestrel.ini"
                                     << "The settings could not be read from %1 (not a regular file).";
        QTest::newRow("Filters.txt") << "Filters.txt"
                                     << "The filters could not be read from %1 (not a regular file).";
        QTest::newRow("window.ini") << "state/kestrel/window.ini" << QString();
    }
    void aFifoInPlaceOfAFileDoesNotHang() {
        QFETCH(QString, file);
        QFETCH(QString, told);
        writeSettings(QStringLiteral("no"));
        const QString path = dir->filePath(file);
        QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
        QFile::remove(path);
        QVERIFY(putInTheWay(path, InTheWay::Fifo));
        ProbeWindow window(dir->path());
        window.show();
        QCOMPARE(window.windowTitle(), NotConnected);
        const QString chat = window.chat()->toPlainText();
        QVERIFY2(told.isEmpty() ? !chat.contains(QStringLiteral("could not")) : chat.contains(told.arg(path)),
                 qPrintable(chat));
        QCOMPARE(boxesShownWhileClosing(window).size(), file == QLatin1String("kestrel.ini") ? 1 : 0);
    }

    // A save that succeeds shows no box.
    void aGoodSaveAtExitShowsNoBox() {
        writeSettings(QStringLiteral("no"));
        ProbeWindow window(dir->path());
        window.show();
        bool boxShown = false;
        QTimer watcher;
        connect(&watcher, &QTimer::timeout, this, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                boxShown = true;
                box->button(QMessageBox::Ok)->click();
            }
        });
        watcher.start(20);
        QVERIFY(window.close());
        // A box is made within close(): one that waits runs its loop there, one that does not stays open.
        QVERIFY(!boxShown);
        const QWidgetList windows = QApplication::topLevelWidgets();
        QVERIFY(std::none_of(windows.begin(), windows.end(), [](const QWidget* widget) {
            return qobject_cast<const QMessageBox*>(widget) && widget->isVisible();
        }));
    }

    // Offscreen there is no tray: minimising just minimises, and Restore brings the window back.
    void minimiseWithoutTray() {
        if (QSystemTrayIcon::isSystemTrayAvailable())
            QSKIP("this desktop has a tray");
        writeSettings(QStringLiteral("no"));
        ProbeWindow window(dir->path());
        window.show();
        window.showMinimized();
        QTRY_VERIFY(window.isMinimized());
        QVERIFY(window.findChildren<QSystemTrayIcon*>().isEmpty());
        QAction* restore = window.action("restoreAction");
        QVERIFY(restore);
        QCOMPARE(restore->text(), QStringLiteral("Restore"));
        restore->trigger();
        QTRY_VERIFY(!window.isMinimized());
        QVERIFY(window.isVisible());
    }

    // Keys through the window, as typed: Tab completes the name before the cursor, cycling on, and
    // Shift+Tab goes back; on an empty input line Tab moves the focus on. Ctrl+F opens the find bar
    // under the chat view, Esc closes it; Ctrl+M goes to the marker line.
    void keysCompleteNamesFindAndGoToTheMarker() {
        writeSettings(QStringLiteral("no"));
        ProbeWindow window(dir->path());
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QWindow* keys = window.windowHandle();
        for (const char* name : {"alice", "bob", "carol", "Bobby"})
            window.client().userList().addUser(QLatin1String(name), 1, QString(), 0, 0,
                                               UserListModel::Place::End);
        QLineEdit* line = window.input()->lineEdit();
        QTRY_VERIFY(line->hasFocus());

        QTest::keyClick(keys, Qt::Key_Tab);
        QTRY_VERIFY(!line->hasFocus());
        line->setFocus();
        QTRY_VERIFY(line->hasFocus());
        QTest::keyClick(keys, 'b');
        QTest::keyClick(keys, 'o');
        QTest::keyClick(keys, Qt::Key_Tab);
        QCOMPARE(line->text(), QStringLiteral("bob, "));
        QCOMPARE(line->cursorPosition(), 5);
        QTest::keyClick(keys, Qt::Key_Tab);
        QCOMPARE(line->text(), QStringLiteral("Bobby, "));
        QTest::keyClick(keys, Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(line->text(), QStringLiteral("bob, "));
        QTest::keyClick(keys, 'z');
        QTest::keyClick(keys, Qt::Key_Tab);
        QCOMPARE(line->text(), QStringLiteral("bob, z"));
        QVERIFY(line->hasFocus());

        ChatView* chat = window.chat();
        for (int i = 0; i < 300; ++i)
            chat->addChatText(QStringLiteral("line %1\r\n").arg(i), 0xFFFFFF);
        chat->moveReadMarker();
        for (int i = 0; i < 300; ++i)
            chat->addChatText(QStringLiteral("later %1\r\n").arg(i), 0xFFFFFF);
        QScrollBar* bar = chat->verticalScrollBar();
        QTRY_COMPARE(bar->value(), bar->maximum());
        QTest::keyClick(keys, Qt::Key_M, Qt::ControlModifier);
        QVERIFY(bar->value() < bar->maximum());
        QVERIFY(!chat->isFollowing());

        auto* findBar = window.findChild<QWidget*>(QStringLiteral("findBar"));
        QVERIFY(findBar->isHidden());
        const int fullHeight = chat->height();
        QTest::keyClick(keys, Qt::Key_F, Qt::ControlModifier);
        QVERIFY(findBar->isVisible());
        QTRY_VERIFY(findBar->findChild<QLineEdit*>(QStringLiteral("findText"))->hasFocus());
        QVERIFY(chat->height() < fullHeight);
        QCOMPARE(findBar->geometry().top(), chat->geometry().bottom() + 1);
        for (const char c : QByteArray("line 150"))
            QTest::keyClick(keys, c);
        QCOMPARE(findBar->findChild<QLabel*>(QStringLiteral("findCount"))->text(), QStringLiteral("1 of 1"));
        QTest::keyClick(keys, Qt::Key_Escape);
        QVERIFY(findBar->isHidden());
        QCOMPARE(chat->height(), fullHeight);
        QTRY_VERIFY(line->hasFocus());
    }

    // A mention is drawn on the highlight background; while the window is behind, the caption counts it.
    void aMentionIsHighlightedAndCounted() {
        writeSettings(QStringLiteral("no"));
        ProbeWindow window(dir->path());
        window.show();
        const QString caption = window.windowTitle();
        window.client().setWindowActive(false);
        const auto talk = [](const QByteArray& user, const QByteArray& text) {
            return ScriptedServer::chatFrame(0x0F, ScriptedServer::dword(0x05) + QByteArray(20, '\0') + user +
                                                       QByteArray(1, '\0') + text + QByteArray(1, '\0'));
        };
        window.client().chatEvents().handle(talk("bob", "hi all"));
        window.client().chatEvents().handle(talk("bob", "alice, game?"));
        window.client().chatEvents().handle(talk("carol", "later"));
        QCOMPARE(window.windowTitle(), QStringLiteral("(1) ") + caption);
        QStringList highlighted;
        for (QTextBlock block = window.chat()->document()->begin(); block.isValid(); block = block.next()) {
            if (block.blockFormat().background().color() == ChatView::highlightBackground())
                highlighted.append(block.text().mid(block.text().indexOf(QLatin1Char('<'))));
        }
        QCOMPARE(highlighted, QStringList{"<bob> alice, game?"});
        window.client().setWindowActive(true);
        QCOMPARE(window.windowTitle(), caption);
    }
};

QTEST_MAIN(TestMainWindow)
#include "tst_MainWindow.moc"
