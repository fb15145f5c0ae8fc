/*
 * Starts the built program with one command line after another and checks its exit status, the
 * text on each output stream and that it left no file behind. The table gives the arguments and
 * the expected beginnings of both texts. Each row runs in a fresh home folder, whose contents are
 * listed by contentsOf before and after the run and compared. A separate test looks for the option
 * names inside the help text.
 */
#include <QtTest>

namespace {
// Every file and folder below `root`, relative to it.
QStringList contentsOf(const QString& root) {
    QStringList found;
    // Hidden and system entries are included, since a settings or cache file with a leading dot
    // would otherwise go unnoticed.
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        found << QDir(root).relativeFilePath(it.next());
    // QDirIterator promises no order, so two listings of the same folder compare equal only once
    // sorted.
    found.sort();
    return found;
}
} // namespace

// The real program's command line: --help and --version print and end at once, with no window (there
// is no display to open one on) and no file touched; a line it does not understand ends it with status 2.
class TestProgramCommandLine : public QObject {
    Q_OBJECT

private slots:
    void answersWithoutWindowOrFiles_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("output");
        QTest::addColumn<QString>("errorOutput");

        // Just the first line of the usage; the options printed behind it are left to
        // helpNamesItsOptions.
        const QString usage = QStringLiteral("Usage: kestrel [options]\n");
        const QString version = QStringLiteral("kestrel 2.0 (build 239)\n");
        QTest::newRow("--help") << QStringList{QStringLiteral("--help")} << 0 << usage << QString();
        QTest::newRow("-h") << QStringList{QStringLiteral("-h")} << 0 << usage << QString();
        QTest::newRow("--version") << QStringList{QStringLiteral("--version")} << 0 << version << QString();
        QTest::newRow("-v") << QStringList{QStringLiteral("-v")} << 0 << version << QString();
        // Qt's own options are let through to Qt.
        QTest::newRow("Qt's option first")
            << QStringList{QStringLiteral("-platform"), QStringLiteral("offscreen"),
                           QStringLiteral("--version")}
            << 0 << version << QString();
        // Errors go to standard error with the usage behind them, and standard output stays empty.
        // An unknown option is named without its dashes, while a missing value names the option as
        // it was typed.
        QTest::newRow("unknown option") << QStringList{QStringLiteral("--frobnicate")} << 2 << QString()
                                        << QStringLiteral("kestrel: Unknown option 'frobnicate'.\n") + usage;
        // The error wins over --help: status 2, and no usage on standard output.
        QTest::newRow("unknown beside --help")
            << QStringList{QStringLiteral("--help"), QStringLiteral("-x")} << 2 << QString()
            << QStringLiteral("kestrel: Unknown option 'x'.\n") + usage;
        QTest::newRow("value missing") << QStringList{QStringLiteral("-style")} << 2 << QString()
                                       << QStringLiteral("kestrel: Missing value after '-style'.\n") + usage;
        QTest::newRow("--config without its folder")
            << QStringList{QStringLiteral("--config")} << 2 << QString()
            << QStringLiteral("kestrel: Missing value after '--config'.\n") + usage;
        // An empty string is a value that was given, so this is told apart from the missing value
        // in the row above.
        QTest::newRow("--config with an empty folder")
            << QStringList{QStringLiteral("--headless"), QStringLiteral("--config"), QString()} << 2
            << QString() << QStringLiteral("kestrel: --config needs a folder.\n") + usage;
        QTest::newRow("argument") << QStringList{QStringLiteral("pvpgn.example.org")} << 2 << QString()
                                  << QStringLiteral("kestrel: takes no arguments, but was given "
                                                    "'pvpgn.example.org'.\n") +
                                         usage;
    }

    void answersWithoutWindowOrFiles() {
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QFETCH(QString, output);
        QFETCH(QString, errorOutput);

        QTemporaryDir home;
        QVERIFY(home.isValid());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* folder : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME",
                                   "XDG_STATE_HOME", "XDG_RUNTIME_DIR"}) {
            // All the folders lie below the temporary home, so a file written to any of them shows
            // up in the listing.
            const QString path = home.path() + QLatin1Char('/') + QLatin1String(folder);
            QVERIFY(QDir().mkpath(path));
            environment.insert(QLatin1String(folder), path);
        }
        // Qt may warn on standard error about a runtime folder that others can enter, which would
        // fail the rows that expect no error output.
        QVERIFY(QFile::setPermissions(home.path() + QStringLiteral("/XDG_RUNTIME_DIR"),
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        // A window would need this display, which does not exist: opening one ends the program at once.
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        environment.insert(QStringLiteral("DISPLAY"), QStringLiteral(":99999"));
        // A desktop session running the test must not lend the program its own display.
        environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        // Taken after the six folders are made, so they are in both listings and only what the
        // program adds or removes makes a difference. A change inside an existing file would not
        // show, but there is none at the start.
        const QStringList before = contentsOf(home.path());

        QProcess program;
        program.setProcessEnvironment(environment);
        // A file written under a relative path lands in the listed folder too.
        program.setWorkingDirectory(home.path());
        program.start(QStringLiteral(KESTREL_PROGRAM), arguments);
        // A program that stayed running, with a window open for example, fails here after 20
        // seconds.
        QVERIFY(program.waitForFinished(20000));

        // Checked before the exit code, which means nothing after a crash.
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        const QString out = QString::fromLocal8Bit(program.readAllStandardOutput());
        const QString err = QString::fromLocal8Bit(program.readAllStandardError());
        // Each text as expected, the usage with its options behind it.
        QVERIFY2(output.isEmpty() ? out.isEmpty() : out.startsWith(output), qPrintable(out));
        // An empty expectation demands silence. It needs its own case because startsWith with an
        // empty string is true for any text.
        QVERIFY2(errorOutput.isEmpty() ? err.isEmpty() : err.startsWith(errorOutput), qPrintable(err));
        QCOMPARE(program.exitCode(), status);
        QCOMPARE(contentsOf(home.path()), before);
    }

    void helpNamesItsOptions() {
        QProcess program;
        program.start(QStringLiteral(KESTREL_PROGRAM), {QStringLiteral("--help")});
        QVERIFY(program.waitForFinished(20000));
        const QString out = QString::fromLocal8Bit(program.readAllStandardOutput());
        // Searched for anywhere in the text, so the order and the descriptions of the options may
        // change freely.
        for (const QString& option :
             {QStringLiteral("-h, --help"), QStringLiteral("-v, --version"), QStringLiteral("--headless"),
              QStringLiteral("--color"), QStringLiteral("--config <dir>")})
            QVERIFY2(out.contains(option), qPrintable(out));
        // Qt's options are taken, not advertised.
        QVERIFY2(!out.contains(QLatin1String("platform")), qPrintable(out));
    }
};

QTEST_GUILESS_MAIN(TestProgramCommandLine)
#include "tst_ProgramCommandLine.moc"
