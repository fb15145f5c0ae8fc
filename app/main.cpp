#include "settings/ConfigFolder.h"
#include "gui/MainWindow.h"
#include "gui/ProgramIcon.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setWindowIcon(ProgramIcon::icon());
    MainWindow window(ConfigFolder::path());
    window.show();
    return app.exec();
}
