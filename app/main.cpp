#include "app/FontConfigLoader.h"
#include "app/HeadlessProgram.h"
#include "app/Program.h"
#include "gui/MainWindow.h"
#include "platform/CommandLine.h"
#include "platform/DesktopNotifier.h"
#include "platform/ProgramIcon.h"
#include "platform/TerminationSignals.h"
#include "settings/ChatLog.h"
#include "settings/ConfigFolder.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QSessionManager>

#include <unistd.h>

namespace {

struct Folders {
    QString settings;
    QString chatLogs;
};

// --config DIR keeps everything of one bot in DIR, its chat logs too, so that bots on one machine keep
// apart; without it the usual folders.
Folders foldersFor(const CommandLine::Outcome& commandLine) {
    if (commandLine.configFolder.isEmpty())
        return {ConfigFolder::path(), ChatLog::defaultFolder()};
    const QString folder = QDir::cleanPath(QDir::current().absoluteFilePath(commandLine.configFolder));
    return {folder, folder + QStringLiteral("/logs")};
}

// No widget, no display: a QCoreApplication and the text front on standard input and output.
int runHeadless(int argc, char* argv[], const CommandLine::Outcome& commandLine) {
    QCoreApplication app(argc, argv);
    const Folders folders = foldersFor(commandLine);
    HeadlessProgram program(
        {folders.settings, folders.chatLogs, commandLine.colour, STDIN_FILENO, STDOUT_FILENO});
    // A kill, Ctrl+C or a closed terminal save and end, as the window's close does.
    TerminationSignals termination;
    QObject::connect(&termination, &TerminationSignals::received, &app, [&program] {
        program.closeDown();
        QCoreApplication::quit();
    });
    program.startUp();
    const int status = app.exec();
    program.closeDown();
    return status;
}

} // namespace

int main(int argc, char* argv[]) {
    // Read first: --help and --version need no display and touch no file.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    const CommandLine::Outcome commandLine = CommandLine::parse(arguments);
    if (commandLine.action == CommandLine::Action::Exit) {
        commandLine.print();
        return commandLine.exitStatus;
    }
    if (commandLine.headless)
        return runHeadless(argc, argv, commandLine);

    // The font configuration loads on a second thread while the application sets itself up; the
    // window is the first to need it.
    FontConfigLoader fontConfig;
    QApplication app(argc, argv);
    QApplication::setWindowIcon(ProgramIcon::icon());
    QGuiApplication::setDesktopFileName(DesktopNotifier::desktopId());
    fontConfig.wait();
    const Folders folders = foldersFor(commandLine);
    MainWindow window;
    Program program(window, folders.settings, folders.chatLogs);
    window.show();

    // A kill, Ctrl+C, a closed terminal or the desktop's logout close the window as its close box does:
    // the settings are saved and both connections end.
    TerminationSignals termination;
    QObject::connect(&termination, &TerminationSignals::received, &window, &QWidget::close);
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &window,
                     [&window](QSessionManager&) { window.close(); });
    return app.exec();
}
