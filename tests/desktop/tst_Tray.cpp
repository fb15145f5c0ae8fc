#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDir>
#include <QProcess>
#include <QRect>
#include <QStringList>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Runs xdotool on the test's X server; its output, trimmed.
QString xdotool(const QStringList& arguments) {
    QProcess tool;
    tool.start(QStringLiteral("xdotool"), arguments);
    if (!tool.waitForFinished(10000))
        return QString();
    return QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
}

} // namespace

// A small tray host on the test's own session bus: the watcher that tray icons register with, as a
// desktop's panel provides it. It only records the icons; the test clicks them through their bus
// interface, as a panel does.
class TrayWatcher : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ isHostRegistered)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ items)
public:
    bool isHostRegistered() const { return true; }
    int protocolVersion() const { return 0; }
    QStringList items() const { return m_items; }

    QStringList m_items;
    QString m_sender;

public slots:
    Q_SCRIPTABLE void RegisterStatusNotifierItem(const QString& service, const QDBusMessage& message) {
        m_items.append(service);
        m_sender = message.service();
    }
    Q_SCRIPTABLE void RegisterStatusNotifierHost(const QString&) {}
};

// The tray icon of the real program on an X server with a window manager, clicked as a tray host
// clicks it: its menu opens on a left and on a right click, beside the pointer, so that the second
// click of a double click picks nothing (Exit least of all).
class TestTray : public QObject {
    Q_OBJECT

    QTemporaryDir m_home;
    TrayWatcher m_watcher;
    QProcess m_program;
    QString m_mainWindow;

    // The program's shown windows: with the main window minimised, its menus.
    QStringList shownWindows() const {
        return xdotool({QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("--onlyvisible"),
                        QStringLiteral("--pid"), QString::number(m_program.processId()),
                        QStringLiteral("--class"), QStringLiteral(".")})
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    QRect geometry(const QString& window) const {
        QRect place;
        for (const QString& line :
             xdotool({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), window})
                 .split(QLatin1Char('\n'))) {
            const QString value = line.section(QLatin1Char('='), 1);
            if (line.startsWith(QLatin1String("X=")))
                place.moveLeft(value.toInt());
            else if (line.startsWith(QLatin1String("Y=")))
                place.moveTop(value.toInt());
            else if (line.startsWith(QLatin1String("WIDTH=")))
                place.setWidth(value.toInt());
            else if (line.startsWith(QLatin1String("HEIGHT=")))
                place.setHeight(value.toInt());
        }
        return place;
    }
    // Calls a method of the program's tray icon, as a tray host does for a click.
    bool click(const char* method) const {
        QDBusMessage call = QDBusMessage::createMethodCall(
            m_watcher.m_items.value(0), QStringLiteral("/StatusNotifierItem"),
            QStringLiteral("org.kde.StatusNotifierItem"), QLatin1String(method));
        call.setArguments({640, 400});
        return QDBusConnection::sessionBus().call(call).type() == QDBusMessage::ReplyMessage;
    }

private slots:
    void initTestCase() {
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected())
            QSKIP("no session bus for a tray host");
        QVERIFY(bus.registerObject(QStringLiteral("/StatusNotifierWatcher"), &m_watcher,
                                   QDBusConnection::ExportAllContents));
        QVERIFY(bus.registerService(QStringLiteral("org.kde.StatusNotifierWatcher")));

        QVERIFY(m_home.isValid());
        QVERIFY(QDir().mkpath(m_home.filePath(QStringLiteral("config/kestrel"))));
        QFile ini(m_home.filePath(QStringLiteral("config/kestrel/kestrel.ini")));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[Main]\r\nUsername=alice\r\nServer=example.org\r\n");
        ini.close();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* folder : {"config", "data", "state"}) {
            const QString path = m_home.filePath(QLatin1String(folder));
            QVERIFY(QDir().mkpath(path));
            environment.insert(QStringLiteral("XDG_%1_HOME").arg(QString::fromLatin1(folder).toUpper()),
                               path);
        }
        m_program.setProcessEnvironment(environment);
        m_program.start(QStringLiteral(KESTREL_PROGRAM), QStringList());
        QVERIFY(m_program.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(!shownWindows().isEmpty(), 20000);
        m_mainWindow = shownWindows().first();

        // Minimised, the window shows its tray icon, which registers with the host.
        xdotool({QStringLiteral("windowminimize"), m_mainWindow});
        QTRY_VERIFY_WITH_TIMEOUT(!m_watcher.m_items.isEmpty(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(shownWindows().isEmpty(), 10000);
        xdotool({QStringLiteral("mousemove"), QStringLiteral("640"), QStringLiteral("400")});
    }

    void cleanupTestCase() {
        if (m_program.state() == QProcess::NotRunning)
            return;
        m_program.terminate();
        QVERIFY(m_program.waitForFinished(20000));
    }

    // A left click (a tray's Activate) and a right click (its ContextMenu) open the menu off the pointer;
    // the second click of a double click, at the pointer, closes it and ends nothing.
    void clicksOpenTheMenuBesideThePointer_data() {
        QTest::addColumn<QString>("method");
        QTest::newRow("left click") << QStringLiteral("Activate");
        QTest::newRow("right click") << QStringLiteral("ContextMenu");
    }
    void clicksOpenTheMenuBesideThePointer() {
        QFETCH(QString, method);
        QVERIFY(click(qPrintable(method)));
        QTRY_VERIFY_WITH_TIMEOUT(!shownWindows().isEmpty(), 10000);
        const QRect menu = geometry(shownWindows().first());
        QVERIFY(menu.width() > 0 && menu.height() > 0);
        QVERIFY2(!menu.contains(QPoint(640, 400)), qPrintable(QStringLiteral("menu at %1,%2 %3x%4")
                                                                  .arg(menu.x())
                                                                  .arg(menu.y())
                                                                  .arg(menu.width())
                                                                  .arg(menu.height())));
        xdotool({QStringLiteral("click"), QStringLiteral("1")});
        QTRY_VERIFY_WITH_TIMEOUT(shownWindows().isEmpty(), 10000);
        QCOMPARE(m_program.state(), QProcess::Running);
    }
};

QTEST_GUILESS_MAIN(TestTray)
#include "tst_Tray.moc"
