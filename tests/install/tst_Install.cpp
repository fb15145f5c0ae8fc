/*
 * Installs the build once into a temporary folder and then inspects the result, partly by reading
 * the files and partly by running programs on them. initTestCase() fills the folder that the test
 * functions read, so it has to succeed before they mean anything; they do not depend on each
 * other. External programs go through run(), which folds exit code, output and a failure to run
 * into one value. A last check lists the whole folder, so that a newly installed file has to be
 * allowed there.
 */
#include "support/TestFiles.h"

#include <QtTest>

namespace {
const QString DesktopId = QStringLiteral("org.kestrel.Kestrel");

struct Run {
    int status = -1;
    QString output;
};

// Starts the program and waits up to 60 seconds. A status of -1 stands for a program that did not
// start, crashed or ran out of time, with the reason in output, so comparing status with 0 covers
// these cases as well. Error output is merged in and shows up in the same text.
Run run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    Run result;
    // waitForFinished() also returns false when the program could not be started, so a missing
    // tool ends here and not with an exit code.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit) {
        result.output = program + QStringLiteral(" did not run: ") + process.errorString();
        return result;
    }
    result.status = process.exitCode();
    result.output = QString::fromLocal8Bit(process.readAll());
    return result;
}
} // namespace

// `cmake --install` into a folder of its own lays out the program, its desktop entry, its icon in every
// size and its AppStream metainfo, and the two files pass the desktop's validators.
class TestInstall : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QVERIFY(m_prefix.isValid());
        const Run install = run(QStringLiteral(KESTREL_CMAKE),
                                {QStringLiteral("--install"), QStringLiteral(KESTREL_BUILD_DIR),
                                 QStringLiteral("--prefix"), m_prefix.path()});
        // A failure here makes Qt Test skip the test functions, so an install that broke is
        // reported once, with cmake's own output.
        QVERIFY2(install.status == 0, qPrintable(install.output));
    }

    void installsTheProgram() {
        const QString program = m_prefix.filePath(QStringLiteral("bin/kestrel"));
        QVERIFY(QFileInfo(program).isExecutable());
        const Run version = run(program, {QStringLiteral("--version")});
        QCOMPARE(version.status, 0);
        // The whole output is compared, error output included, so a stray warning fails this too.
        // The version and build number here and the 2.0.239 release in installsValidMetainfo()
        // have to move together.
        QCOMPARE(version.output, QStringLiteral("kestrel 2.0 (build 239)\n"));
    }

    void installsAValidDesktopEntry() {
        const QString entry =
            m_prefix.filePath(QStringLiteral("share/applications/%1.desktop").arg(DesktopId));
        QVERIFY(QFile::exists(entry));
        const Run validation = run(QStringLiteral("desktop-file-validate"), {entry});
        // The validator can print warnings and still exit with 0, so its output has to be empty as
        // well.
        QVERIFY2(validation.status == 0 && validation.output.isEmpty(), qPrintable(validation.output));

        const QStringList lines = readText(entry).split(QLatin1Char('\n'));
        // Compares whole lines: Exec=kestrel with an argument after it would not match.
        QVERIFY(lines.contains(QStringLiteral("Exec=kestrel")));
        QVERIFY(lines.contains(QStringLiteral("Icon=") + DesktopId));
    }

    void installsValidMetainfo() {
        const QString metainfo =
            m_prefix.filePath(QStringLiteral("share/metainfo/%1.metainfo.xml").arg(DesktopId));
        QVERIFY(QFile::exists(metainfo));
        // With --no-net the validator does not look up the links in the file, so the result does
        // not depend on a network.
        const Run validation = run(QStringLiteral("appstreamcli"),
                                   {QStringLiteral("validate"), QStringLiteral("--no-net"), metainfo});
        QVERIFY2(validation.status == 0, qPrintable(validation.output));

        const QByteArray text = readFile(metainfo);
        QVERIFY(text.contains("<id>org.kestrel.Kestrel</id>"));
        QVERIFY(text.contains("<launchable type=\"desktop-id\">org.kestrel.Kestrel.desktop</launchable>"));
        QVERIFY(text.contains("<release version=\"2.0.239\""));
    }

    void installsTheIconInEverySize_data() {
        QTest::addColumn<int>("size");
        for (const int size : {16, 22, 24, 32, 48, 64, 128, 256, 512})
            QTest::addRow("%dx%d", size, size) << size;
    }

    void installsTheIconInEverySize() {
        QFETCH(int, size);
        // The size fills both places of %1: for 48 the path is
        // share/icons/hicolor/48x48/apps/org.kestrel.Kestrel.png.
        const QString file = m_prefix.filePath(
            QStringLiteral("share/icons/hicolor/%1x%1/apps/%2.png").arg(size).arg(DesktopId));
        QImage icon;
        // Naming the format makes the load fail for a file that is called .png but holds something
        // else.
        QVERIFY2(icon.load(file, "PNG"), qPrintable(file));
        QCOMPARE(icon.size(), QSize(size, size));
        QVERIFY(icon.hasAlphaChannel());
        // A round badge: its corner is clear, its middle drawn.
        QCOMPARE(qAlpha(icon.pixel(0, 0)), 0);
        QCOMPARE(qAlpha(icon.pixel(size / 2, size / 2)), 255);
    }

    // The user unit runs the installed program without a window, restarts it when it fails, and passes
    // systemd's own check (which also finds the program it names).
    void installsAVerifiedUserUnit() {
        const QString unit = m_prefix.filePath(QStringLiteral("lib/systemd/user/kestrel-headless.service"));
        QVERIFY(QFile::exists(unit));
        const QStringList lines = readText(unit).split(QLatin1Char('\n'));
        // The unit has to name the program by its full path under this prefix, so the prefix must
        // reach the file at install time. %E stays as it is: systemd replaces it with the user's
        // configuration folder when it loads the unit.
        QVERIFY2(lines.contains(QStringLiteral("ExecStart=") +
                                m_prefix.filePath(QStringLiteral("bin/kestrel")) +
                                QStringLiteral(" --headless --config %E/kestrel-headless")),
                 qPrintable(readText(unit)));
        QVERIFY(lines.contains(QStringLiteral("Restart=on-failure")));
        QVERIFY(lines.contains(QStringLiteral("StandardOutput=journal")));
        QVERIFY(QFile::exists(
            m_prefix.filePath(QStringLiteral("share/dbus-1/interfaces/org.kestrel.Kestrel1.xml"))));

        // The skip comes after the checks on the text, so those count even on a machine without
        // systemd-analyze.
        if (QStandardPaths::findExecutable(QStringLiteral("systemd-analyze")).isEmpty())
            QSKIP("systemd-analyze is not installed (scripts/install-deps installs it)");
        // The check needs nothing running: a runtime folder of the test's own is enough.
        const Run verify = run(QStringLiteral("systemd-analyze"),
                               {QStringLiteral("--user"), QStringLiteral("verify"), unit});
        // Only this one message, where the tool could not set itself up, becomes a skip; other
        // failures reach the check below.
        if (verify.status != 0 && verify.output.contains(QLatin1String("Failed to initialize manager")))
            QSKIP(qPrintable(QStringLiteral("systemd-analyze cannot run here: ") + verify.output.trimmed()));
        QVERIFY2(verify.status == 0 && verify.output.trimmed().isEmpty(), qPrintable(verify.output));
    }

    void installsNothingElse() {
        QStringList files;
        QDirIterator it(m_prefix.path(), QDir::Files, QDirIterator::Subdirectories);
        // Paths are made relative to the prefix so that they compare with the fixed names below.
        while (it.hasNext())
            files << QDir(m_prefix.path()).relativeFilePath(it.next());
        // Three folders are allowed as a whole and three files by exact path. A file put anywhere
        // else, such as a second program in bin, fails and is named in the message.
        for (const QString& file : files)
            QVERIFY2(file == QLatin1String("bin/kestrel") ||
                         file.startsWith(QLatin1String("share/applications/")) ||
                         file.startsWith(QLatin1String("share/metainfo/")) ||
                         file.startsWith(QLatin1String("share/icons/hicolor/")) ||
                         file == QLatin1String("share/dbus-1/interfaces/org.kestrel.Kestrel1.xml") ||
                         file == QLatin1String("lib/systemd/user/kestrel-headless.service"),
                     qPrintable(file));
    }

private:
    // Created with the test object and deleted with it, so one installed tree serves the whole
    // run.
    QTemporaryDir m_prefix;
};

// A QCoreApplication is enough, as QImage reads files without a display, so the test runs on a
// machine with no desktop.
QTEST_GUILESS_MAIN(TestInstall)
#include "tst_Install.moc"
