#include "app/FontConfigLoader.h"
#include "app/Program.h"
#include "gui/MainWindow.h"
#include "platform/CommandLine.h"
#include "platform/DesktopNotifier.h"
#include "platform/ProgramIcon.h"
#include "platform/TerminationSignals.h"
#include "settings/ConfigFolder.h"

#include <QApplication>
#include <QSessionManager>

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

    // The font configuration loads on a second thread while the application sets itself up; the
    // window is the first to need it.
    FontConfigLoader fontConfig;
    QApplication app(argc, argv);
    QApplication::setWindowIcon(ProgramIcon::icon());
    QGuiApplication::setDesktopFileName(DesktopNotifier::desktopId());
    fontConfig.wait();
    MainWindow window;
    Program program(window, ConfigFolder::path());
    window.show();

    // A kill, Ctrl+C, a closed terminal or the desktop's logout close the window as its close box does:
    // the settings are saved and both connections end.
    TerminationSignals termination;
    QObject::connect(&termination, &TerminationSignals::received, &window, &QWidget::close);
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &window,
                     [&window](QSessionManager&) { window.close(); });
    return app.exec();
}
