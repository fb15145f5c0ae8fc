#include "gui/MainWindow.h"

#include "bnet/Logon.h"
#include "client/Client.h"
#include "gui/ChatView.h"
#include "gui/UserListView.h"
#include "support/ScriptedServer.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QTimer>
#include <QtEndian>
#include <QtTest>

#include <memory>

namespace {

const QString Server = QStringLiteral("127.0.0.30");
const QString NotConnected = QStringLiteral("Kestrel - [not connected] - version 2.0 (build 239)");
const QString Connecting = QStringLiteral("Kestrel - [connecting to 127.0.0.30] - version 2.0 (build 239)");
const QString Connected = QStringLiteral("Kestrel - [127.0.0.30 as alice] - version 2.0 (build 239)");
const QString SavingLine = QStringLiteral("Saving configs before exit..");

bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray readFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray("<unreadable>");
    return file.readAll();
}

// The main window, recording each caption with what was loaded when it was set.
class ProbeWindow : public MainWindow {
public:
    using MainWindow::MainWindow;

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

    ChatView* chat() const { return findChild<ChatView*>(QStringLiteral("chatView")); }
    QComboBox* input() const { return findChild<QComboBox*>(QStringLiteral("inputLine")); }
    QAction* action(const char* name) const { return findChild<QAction*>(QString::fromLatin1(name)); }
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

    QString iniPath() const { return dir->filePath(QStringLiteral("kestrel.ini")); }

    void writeSettings(const QString& autoBnet, const QString& idleUse = QStringLiteral("False")) {
        const QString ini = QStringLiteral("[Main]\r\nUsername=alice\r\nPassword=Secret1\r\nServer=%1\r\n"
                                           "Home=Test\r\n[Idle]\r\nUse=%2\r\n[Other]\r\nAutoBnet=%3\r\n")
                                .arg(Server, idleUse, autoBnet);
        QVERIFY(writeFile(iniPath(), ini.toUtf8()));
        QVERIFY(writeFile(dir->filePath(QStringLiteral("Filters.txt")), "spammer:A\r\nspam:K\r\n"));
    }

private slots:
    void initTestCase() { previousHandler = qInstallMessageHandler(recordChatPieces); }

    void cleanupTestCase() { qInstallMessageHandler(previousHandler); }

    void init() {
        dir = std::make_unique<QTemporaryDir>();
        QVERIFY(dir->isValid());
    }

    void cleanup() {
        QLoggingCategory::setFilterRules(QString());
        loggedPieces = nullptr;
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
        ScriptedServer server{QHostAddress(Server)};
        QVERIFY2(server.isListening(), qPrintable(server.failure()));
        server.expect(QByteArray(1, '\x01')).expectChatMessage(0x50);
        writeSettings(autoBnet);

        ProbeWindow window(dir->path());
        window.client().shared.joinLeaveNotices = 0;
        QCOMPARE(window.windowTitle(), QStringLiteral("Kestrel"));
        QVERIFY(!window.windowIcon().isNull());
        window.show();

        QCOMPARE(window.client().shared.joinLeaveNotices, quint16(1));
        QVERIFY(window.steps.size() >= 1);
        QCOMPARE(window.steps.at(0).caption, NotConnected);
        QCOMPARE(window.steps.at(0).server, Server);
        QCOMPARE(window.steps.at(0).filters, 0);
        QCOMPARE(window.client().filters().filterList.size(), 2);
        if (!connects) {
            QCOMPARE(window.steps.size(), 1);
            QCOMPARE(window.windowTitle(), NotConnected);
            QCOMPARE(window.client().chatSocket().state(), int(Socket::Closed));
            return;
        }
        QCOMPARE(window.steps.size(), 2);
        QCOMPARE(window.steps.at(1).caption, Connecting);
        QCOMPARE(window.steps.at(1).filters, 2);
        QTRY_VERIFY2(server.isDone() || !server.failure().isEmpty(), qPrintable(server.failure()));
        QVERIFY2(server.failure().isEmpty(), qPrintable(server.failure()));
        QCOMPARE(server.received().first(), QByteArray(1, '\x01'));
    }

    // The program on its own, from the settings file to the home channel, then a line typed and sent.
    void logsOnAtStartAndSendsTypedLines() {
        ScriptedServer server{QHostAddress(Server)};
        QVERIFY2(server.isListening(), qPrintable(server.failure()));
        server.playLogon(0x1234ABCD, "alice", "Test");
        writeSettings(QStringLiteral("yes"));

        ProbeWindow window(dir->path());
        window.show();
        QTRY_VERIFY2(server.isDone() || !server.failure().isEmpty(), qPrintable(server.failure()));
        QVERIFY2(server.failure().isEmpty(), qPrintable(server.failure()));
        QCOMPARE(window.windowTitle(), Connected);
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
        const auto* away = window.findChild<QTimer*>(QStringLiteral("awayTimer"));
        const auto* idle = window.findChild<QTimer*>(QStringLiteral("idleTimer"));
        QVERIFY(away && idle);
        QVERIFY(!away->isActive());
        window.show();
        QVERIFY(away->isActive());
        QCOMPARE(away->interval(), 45000);
        QCOMPARE(idle->isActive(), idleRuns);
        QCOMPARE(idle->interval(), 1000);
        window.close();
        QVERIFY(!away->isActive());
        QVERIFY(!idle->isActive());
    }

    // The window's outer size and the client area below the menu bar give the places (96 dpi: 15 twips
    // to a pixel).
    void resizePlaces_data() {
        QTest::addColumn<QSize>("size");
        QTest::newRow("designed") << QSize(794, 517);
        QTest::newRow("wide and tall") << QSize(1280, 900);
        QTest::newRow("small") << QSize(260, 120);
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
        const auto place = [&window](const char* name) {
            return window.findChild<QWidget*>(QString::fromLatin1(name))->geometry();
        };
        QCOMPARE(place("chatView"), QRect(8, 0, qMax(0, outer.width() - 215), qMax(0, outer.height() - 80)));
        QCOMPARE(place("inputLine"), QRect(8, client - 27, qMax(0, outer.width() - 23), 21));
        QCOMPARE(place("channelBox"), QRect(outer.width() - 200, 0, 185, 19));
        QCOMPARE(place("userList"), QRect(outer.width() - 200, 24, 185, qMax(0, outer.height() - 105)));
    }

    void controls() {
        writeSettings(QStringLiteral("no"));
        ProbeWindow window(dir->path());
        window.show();
        auto* channelBox = window.findChild<QLineEdit*>(QStringLiteral("channelBox"));
        QVERIFY(channelBox && !channelBox->isEnabled());
        QCOMPARE(channelBox->alignment(), Qt::AlignCenter);
        QCOMPARE(window.input()->font().family(), QStringLiteral("Tahoma"));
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
        ScriptedServer server{QHostAddress(Server)};
        QVERIFY2(server.isListening(), qPrintable(server.failure()));
        server.expect(QByteArray(1, '\x01')).expectChatMessage(0x50);
        writeSettings(QStringLiteral("no"));
        ProbeWindow window(dir->path());
        window.show();
        QCOMPARE(server.connectionCount(), 0);
        QAction* connectBnet = window.action("connectAction");
        QVERIFY(connectBnet);
        QCOMPARE(connectBnet->text(), QStringLiteral("Connect to Battle.net"));
        connectBnet->trigger();
        QCOMPARE(window.windowTitle(), Connecting);
        QTRY_VERIFY2(server.isDone() || !server.failure().isEmpty(), qPrintable(server.failure()));
        QVERIFY2(server.failure().isEmpty(), qPrintable(server.failure()));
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
                                    QLatin1Char('.')});
        QVERIFY(savingLineFirst);
        QVERIFY(!window.isVisible());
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
        QTest::qWait(50);
        QVERIFY(!boxShown);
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
};

QTEST_MAIN(TestMainWindow)
#include "tst_MainWindow.moc"
