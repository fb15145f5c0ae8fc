#include "support/ScriptedServer.h"

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

namespace {

QByteArray dword(quint32 value) {
    QByteArray bytes(4, '\0');
    qToLittleEndian(value, bytes.data());
    return bytes;
}

// A talk event (0x0F, 0x05) from bob.
QByteArray talk(const QByteArray& text) {
    return ScriptedServer::chatFrame(0x0F, dword(0x05) + dword(0) + dword(0) + dword(0x0100007F) +
                                               dword(0xBAADF00D) + dword(0xBAADF00D) + "bob\0" + text + '\0');
}

// Runs xdotool on the test's X server; its output, trimmed.
QString xdotool(const QStringList& arguments) {
    QProcess tool;
    tool.start(QStringLiteral("xdotool"), arguments);
    if (!tool.waitForFinished(10000))
        return QString();
    return QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
}

void keys(const QStringList& names) {
    xdotool(QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("30")} + names);
}

void typeText(const QString& text) {
    xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), text});
}

} // namespace

// The real program on an X server with a window manager, typed at through the X server as a user
// types: the keys reach the widgets the X server and Qt deliver them to, not the ones a test picks.
class TestKeys : public QObject {
    Q_OBJECT

    QTemporaryDir m_home;
    ScriptedServer m_server;
    QProcess m_program;
    QByteArray m_log;
    QString m_mainWindow;

    QString settingsPath() const { return m_home.filePath(QStringLiteral("config/kestrel/kestrel.ini")); }
    QByteArray settingsText() const {
        QFile file(settingsPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // The program's shown windows whose title matches `title`.
    QStringList windows(const QString& title) const {
        return xdotool({QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("--onlyvisible"),
                        QStringLiteral("--pid"), QString::number(m_program.processId()),
                        QStringLiteral("--name"), title})
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    // Makes the window the active one, as a click on it would; false when the window manager does not.
    static bool activate(const QString& window) {
        return QTest::qWaitFor(
            [&] {
                xdotool({QStringLiteral("windowactivate"), window});
                return xdotool({QStringLiteral("getactivewindow")}) == window;
            },
            5000);
    }
    // Waits for a window of the program with that title, and makes it the active one.
    QString activeWindow(const QString& title) {
        QStringList found;
        const bool shown = QTest::qWaitFor(
            [&] {
                found = windows(title);
                return !found.isEmpty();
            },
            10000);
        return shown && activate(found.first()) ? found.first() : QString();
    }
    void activateMainWindow() { QVERIFY(activate(m_mainWindow)); }
    bool isShown(const QString& title) const { return !windows(title).isEmpty(); }

    // The upper left of the main window, where the chat view is and the input line is not.
    QImage chatArea() const {
        const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(m_mainWindow.toULongLong());
        return shot.copy(0, shot.height() / 8, shot.width() / 2, shot.height() * 3 / 8).toImage();
    }

    // Expects one chat line (0x0E) with exactly this text.
    void expectLine(const QByteArray& text) { m_server.expectChatMessage(0x0E, text + '\0'); }
    bool serverDone() const { return m_server.isDone() || !m_server.failure().isEmpty(); }

private slots:
    void initTestCase() {
        QVERIFY(m_home.isValid());
        QVERIFY2(m_server.isListening(), qPrintable(m_server.failure()));
        QVERIFY(QDir().mkpath(m_home.filePath(QStringLiteral("config/kestrel"))));
        QFile ini(settingsPath());
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[Main]\r\nUsername=alice\r\nPassword=secret\r\nServer=" + m_server.serverText().toUtf8() +
                  "\r\nHome=Test\r\n[Other]\r\nAutoBnet=yes\r\n");
        ini.close();

        // More lines than the chat view shows at once, the last one known.
        QByteArray lines;
        for (int i = 0; i < 80; ++i)
            lines += talk("line " + QByteArray::number(i));
        m_server.playLogon(0x01020304, "alice", "Test").send(lines + talk("last line"));

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* folder : {"config", "data", "state"}) {
            const QString path = m_home.filePath(QLatin1String(folder));
            QVERIFY(QDir().mkpath(path));
            environment.insert(QStringLiteral("XDG_%1_HOME").arg(QString::fromLatin1(folder).toUpper()),
                               path);
        }
        environment.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("kestrel.chatview.debug=true"));
        m_program.setProcessEnvironment(environment);
        connect(&m_program, &QProcess::readyReadStandardError, this,
                [this] { m_log += m_program.readAllStandardError(); });
        m_program.start(QStringLiteral(KESTREL_PROGRAM), QStringList());
        QVERIFY(m_program.waitForStarted());

        QTRY_VERIFY_WITH_TIMEOUT(serverDone(), 20000);
        QVERIFY2(m_server.failure().isEmpty(), qPrintable(m_server.failure()));
        QTRY_VERIFY_WITH_TIMEOUT(m_log.contains("last line"), 10000);
        m_mainWindow = activeWindow(QStringLiteral("."));
        QVERIFY(!m_mainWindow.isEmpty());
    }

    void cleanupTestCase() {
        if (m_program.state() == QProcess::NotRunning)
            return;
        m_program.terminate();
        QVERIFY(m_program.waitForFinished(20000));
        QCOMPARE(m_program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(m_program.exitCode(), 0);
    }

    // Up steps to older lines, Down back to newer ones; Enter sends the line shown.
    void upAndDownStepThroughTheHistory() {
        activateMainWindow();
        expectLine("one");
        expectLine("two");
        expectLine("one");
        expectLine("two");
        typeText(QStringLiteral("one"));
        keys({QStringLiteral("Return")});
        typeText(QStringLiteral("two"));
        keys(
            {QStringLiteral("Return"), QStringLiteral("Up"), QStringLiteral("Up"), QStringLiteral("Return")});
        // Newest first: one, two, one.
        keys({QStringLiteral("Up"), QStringLiteral("Up"), QStringLiteral("Up"), QStringLiteral("Down"),
              QStringLiteral("Return")});
        QTRY_VERIFY_WITH_TIMEOUT(serverDone(), 10000);
        QVERIFY2(m_server.failure().isEmpty(), qPrintable(m_server.failure()));
    }

    // Page Up and Page Down scroll the chat view and leave the input line as it is.
    void pageKeysScrollTheChatView() {
        activateMainWindow();
        const QImage newest = chatArea();
        QVERIFY(!newest.isNull());
        keys({QStringLiteral("Prior")});
        QTRY_VERIFY_WITH_TIMEOUT(chatArea() != newest, 10000);
        keys({QStringLiteral("Next")});
        QTRY_VERIFY_WITH_TIMEOUT(chatArea() == newest, 10000);

        expectLine("three");
        typeText(QStringLiteral("three"));
        keys({QStringLiteral("Return")});
        QTRY_VERIFY_WITH_TIMEOUT(serverDone(), 10000);
        QVERIFY2(m_server.failure().isEmpty(), qPrintable(m_server.failure()));
    }

    // Enter in the profile window's boxes is Set; Esc closes it.
    void enterSetsTheOwnProfile() {
        activateMainWindow();
        // The reply carries the request's counts and id; then Set is to send what was typed.
        m_server.expectChatMessage(0x26).call([this] {
            m_server.sendChatMessage(0x26, m_server.received().last().mid(4, 12) + QByteArray("m\0"
                                                                                              "20\0"
                                                                                              "Oslo\0"
                                                                                              "hi\0",
                                                                                              13));
            m_server.expectChatMessage(0x27, [](const QByteArray& write) {
                return write.contains(QByteArray("Oslo\0", 5)) && write.contains('x')
                           ? QString()
                           : QStringLiteral("not the typed profile");
            });
        });
        typeText(QStringLiteral("/profile alice"));
        keys({QStringLiteral("Return")});
        QVERIFY(!activeWindow(QStringLiteral("profile")).isEmpty());
        typeText(QStringLiteral("x"));
        keys({QStringLiteral("Return")});
        QTRY_VERIFY_WITH_TIMEOUT(serverDone(), 10000);
        QVERIFY2(m_server.failure().isEmpty(), qPrintable(m_server.failure()));
        QVERIFY(isShown(QStringLiteral("profile")));
        keys({QStringLiteral("Escape")});
        QTRY_VERIFY_WITH_TIMEOUT(!isShown(QStringLiteral("profile")), 10000);
    }

    // Enter in the channel list's box adds the name, which can then be joined; Esc hides the window.
    void enterAddsToTheChannelList() {
        activateMainWindow();
        const qsizetype shown = windows(QStringLiteral(".*")).size();
        xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), m_mainWindow, QStringLiteral("100"),
                 QStringLiteral("150"), QStringLiteral("click"), QStringLiteral("3")});
        // The pop-up is up when the program shows one window more.
        QTRY_VERIFY_WITH_TIMEOUT(windows(QStringLiteral(".*")).size() > shown, 10000);
        // The chat view's pop-up, from its end: Clear Buffer, Filters, List Channels.
        keys({QStringLiteral("Up"), QStringLiteral("Up"), QStringLiteral("Up"), QStringLiteral("Return")});
        const QString channels = activeWindow(QStringLiteral("^Channels$"));
        QVERIFY(!channels.isEmpty());
        expectLine("/join Op Mine");
        // From the list to the box; then a click on the list's first entry, and from the list to Join.
        keys({QStringLiteral("Tab")});
        typeText(QStringLiteral("Op Mine"));
        keys({QStringLiteral("Return")});
        xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), channels, QStringLiteral("40"),
                 QStringLiteral("40"), QStringLiteral("click"), QStringLiteral("1")});
        keys({QStringLiteral("Tab"), QStringLiteral("Tab"), QStringLiteral("Tab"), QStringLiteral("Tab"),
              QStringLiteral("space")});
        QTRY_VERIFY_WITH_TIMEOUT(serverDone(), 10000);
        QVERIFY2(m_server.failure().isEmpty(), qPrintable(m_server.failure()));
        keys({QStringLiteral("Escape")});
        QTRY_VERIFY_WITH_TIMEOUT(!isShown(QStringLiteral("^Channels$")), 10000);
    }

    // Enter in Configure > Setup Battle.net saves what was typed; Esc leaves the settings as they were.
    void enterSavesTheSetup() {
        const auto openSetup = [this] {
            activateMainWindow();
            keys({QStringLiteral("alt+c"), QStringLiteral("Return")});
            return !activeWindow(QStringLiteral("^Configure")).isEmpty();
        };
        QVERIFY(openSetup());
        keys({QStringLiteral("ctrl+a")});
        typeText(QStringLiteral("carol"));
        keys({QStringLiteral("Return")});
        QTRY_VERIFY_WITH_TIMEOUT(settingsText().contains("Username=carol\r\n"), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!isShown(QStringLiteral("^Configure")), 10000);

        QVERIFY(openSetup());
        keys({QStringLiteral("ctrl+a")});
        typeText(QStringLiteral("dave"));
        keys({QStringLiteral("Escape")});
        QTRY_VERIFY_WITH_TIMEOUT(!isShown(QStringLiteral("^Configure")), 10000);

        // Opened again it shows the settings; the server box, two steps on, is changed and saved.
        QVERIFY(openSetup());
        keys({QStringLiteral("Tab"), QStringLiteral("Tab"), QStringLiteral("ctrl+a")});
        typeText(QStringLiteral("example.org"));
        keys({QStringLiteral("Return")});
        QTRY_VERIFY_WITH_TIMEOUT(settingsText().contains("Server=example.org\r\n"), 10000);
        QVERIFY(settingsText().contains("Username=carol\r\n"));
    }
};

QTEST_MAIN(TestKeys)
#include "tst_Keys.moc"
