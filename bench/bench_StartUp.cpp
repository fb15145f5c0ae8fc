// Start-up to the shown window: the real main window against a bare Qt main window, each in a process
// of its own started from here, from the start of the process to the window shown (the best of several
// runs, taken in turns).

#include "gui/ApplicationStyle.h"
#include "gui/MainWindow.h"
#include "platform/MainLayout.h"
#include "platform/ProgramIcon.h"
#include "settings/ConfigFolder.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <cstdio>

namespace {

// Says "shown" on stdout once the window's first expose has been handled (Qt paints the window while it
// handles that event) and ends the event loop.
class ExposeWatch : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const auto* window = qobject_cast<QWindow*>(watched);
        if (event->type() == QEvent::Expose && window && !m_told) {
            m_told = true;
            QMetaObject::invokeMethod(
                this,
                [] {
                    std::printf("shown\n");
                    std::fflush(stdout);
                    QCoreApplication::quit();
                },
                Qt::QueuedConnection);
        }
        return false;
    }

private:
    bool m_told = false;
};

// In the child: shows the window and ends once it is on the screen. QTest's waiting sleeps 10 ms between
// looks, too coarse for this measure, so the expose event itself is watched.
// "kestrel" is the real main window; "bare" a QMainWindow holding a QPlainTextEdit, 600 x 400 pixels;
// "bare-sized" the same at the size Kestrel's window first opens in, so that only the content differs.
int showWindow(const QString& which) {
    std::unique_ptr<QWidget> window;
    if (which == QLatin1String("kestrel")) {
        QApplication::setStyle(new ApplicationStyle);
        QApplication::setWindowIcon(ProgramIcon::icon());
        window = std::make_unique<MainWindow>(ConfigFolder::path());
    } else {
        auto bare = std::make_unique<QMainWindow>();
        bare->setCentralWidget(new QPlainTextEdit);
        if (which == QLatin1String("bare-sized"))
            bare->resize(MainLayout(bare->logicalDpiX(), bare->logicalDpiY()).designedWindowSize());
        else
            bare->resize(600, 400);
        window = std::move(bare);
    }
    ExposeWatch watch;
    qApp->installEventFilter(&watch);
    window->show();
    QTimer::singleShot(10000, qApp, [] { QCoreApplication::exit(1); });
    return QApplication::exec();
}

// Milliseconds from starting a child to its "shown", or -1 when it never says so.
double startMs(const QString& which) {
    QProcess child;
    QElapsedTimer clock;
    clock.start();
    child.start(QCoreApplication::applicationFilePath(), {which});
    if (!child.waitForReadyRead(10000))
        return -1;
    const double elapsed = clock.nsecsElapsed() / 1e6;
    child.waitForFinished(10000);
    return elapsed;
}

// A settings file as Kestrel writes it for a user who has set it up; the password is protected at the
// first run's save.
const char SettledSettings[] = "[Main]\r\nUsername=alice\r\nPassword=secret\r\nServer=127.0.0.1\r\n"
                               "Home=Diablo II\r\n[Idle]\r\nUse=True\r\nType=1\r\nMessage=/me is away\r\n"
                               "[Other]\r\nLagPlugIcon=\r\nAutoRealm=\r\nAutoBnet=\r\nAutoClear=\r\n"
                               "TalksMessage=\r\nFontSize=\r\nAccountManager=\r\n[AutoChar]\r\n"
                               "AutoChar=\r\nRealm=\r\nCharName=\r\n[Kestrel]\r\nReconnect=yes\r\n"
                               "SendPacing=yes\r\nNotify=yes\r\n[Log]\r\nEnabled=yes\r\nTalk=yes\r\n"
                               "Emote=yes\r\nWhispers=yes\r\nJoinLeave=no\r\nInfo=no\r\nPagers=no\r\n"
                               "Pager1=\r\nPager2=\r\n";

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
        qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc == 2) {
        QApplication app(argc, argv);
        return showWindow(QString::fromLatin1(argv[1]));
    }
    QCoreApplication app(argc, argv);
    // The children share a settings folder of their own, as a user's second start finds it: the settings
    // saved, the window's place kept (by the first run, which the best of the runs leaves out). Nothing
    // connects: AutoBnet is off.
    QTemporaryDir home;
    if (!home.isValid() || !QDir().mkpath(home.filePath(QStringLiteral("kestrel"))))
        return 1;
    qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
    qputenv("XDG_STATE_HOME", home.path().toUtf8());
    QFile settings(home.filePath(QStringLiteral("kestrel/kestrel.ini")));
    if (!settings.open(QIODevice::WriteOnly) || settings.write(SettledSettings) < 0 || !settings.flush())
        return 1;
    settings.close();
    // The three take turns, so that a busy moment of the machine weighs on all alike; the best of each
    // counts.
    const QStringList windows = {QStringLiteral("bare"), QStringLiteral("bare-sized"),
                                 QStringLiteral("kestrel")};
    constexpr int Runs = 30;
    QList<double> best(windows.size(), 1e9);
    for (int run = 0; run < Runs; ++run) {
        for (qsizetype i = 0; i < windows.size(); ++i) {
            const double ms = startMs(windows.at(i));
            if (ms < 0) {
                std::fprintf(stderr, "the %s window was never shown\n", qPrintable(windows.at(i)));
                return 1;
            }
            best[i] = std::min(best.at(i), ms);
        }
    }
    std::printf(
        "start-up to the shown window: bare Qt window %.1f ms, at Kestrel's size %.1f ms, Kestrel %.1f "
        "ms (%.2fx, %.2fx)\n",
        best.at(0), best.at(1), best.at(2), best.at(2) / best.at(0), best.at(2) / best.at(1));
    return 0;
}
