#include "app/Program.h"
#include "client/KestrelBus.h"
#include "gui/MainWindow.h"
#include "support/TestFiles.h"

#include <QDBusConnectionInterface>
#include <QTemporaryDir>
#include <QtTest>

// The program and its window join the session bus only once the window's first frame is on the
// screen: connecting waits for the bus, and nothing before the first frame may wait.
// One case per process: the program's connection is the process's own session bus connection.
class TestProgramBus : public QObject {
    Q_OBJECT

    // The connections on the bus, this test's watcher among them.
    static int connections(const QDBusConnection& watcher) {
        const QStringList names = watcher.interface()->registeredServiceNames().value();
        return int(std::count_if(names.begin(), names.end(),
                                 [](const QString& name) { return name.startsWith(QLatin1Char(':')); }));
    }

private slots:
    void joinsTheBusAfterTheFirstFrame() {
        const QDBusConnection watcher =
            QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("watcher"));
        QVERIFY2(watcher.isConnected(), "no session bus");
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        qputenv("XDG_STATE_HOME", QFile::encodeName(dir.filePath(QStringLiteral("state"))));
        qputenv("XDG_DATA_HOME", QFile::encodeName(dir.filePath(QStringLiteral("data"))));
        QVERIFY(writeFile(dir.filePath(QStringLiteral("kestrel.ini")),
                          "[Main]\r\nUsername=alice\r\nServer=127.0.0.1\r\nHome=Test\r\n"
                          "[Other]\r\nAutoBnet=no\r\n"));
        const int before = connections(watcher);

        MainWindow window;
        Program program(window, dir.path(), dir.filePath(QStringLiteral("logs")));
        QCoreApplication::processEvents();
        QCOMPARE(connections(watcher), before);
        QVERIFY(!watcher.interface()->isServiceRegistered(KestrelBus::BaseName));

        window.show();
        QTRY_VERIFY_WITH_TIMEOUT(watcher.interface()->isServiceRegistered(KestrelBus::BaseName), 10000);
        QCOMPARE(connections(watcher), before + 1);
    }
};

QTEST_MAIN(TestProgramBus)
#include "tst_ProgramBus.moc"
