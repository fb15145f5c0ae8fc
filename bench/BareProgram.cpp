// A bare Qt program, for bench_ProgramStart to compare Kestrel with: a QMainWindow holding a
// QPlainTextEdit, 600 x 400 pixels, until it is ended.
#include <QApplication>
#include <QMainWindow>
#include <QPlainTextEdit>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QMainWindow window;
    window.setCentralWidget(new QPlainTextEdit);
    window.resize(600, 400);
    window.show();
    return QApplication::exec();
}
