/*
 * Checks the exact bytes TextOutput writes to a descriptor and when it agrees to use colours. The
 * written line is read back from a pipe and compared with the row's bytes. The choice of colours
 * is tried on a pipe and on a pseudo terminal, since the answer depends on the kind of descriptor.
 */
#include "app/TextOutput.h"
#include "base/Colours.h"
#include "client/ChatLines.h"

#include <QtTest>

#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace {
QByteArray readAvailable(int fd) {
    QByteArray bytes;
    char buffer[4096];
    // Needs a non-blocking descriptor: the write end is still open, so once the pipe is empty a
    // blocking read would wait forever instead of returning -1.
    for (ssize_t count; (count = ::read(fd, buffer, sizeof buffer)) > 0;)
        bytes.append(buffer, count);
    return bytes;
}
} // namespace

// The chat view's lines as standard output shows them: one line each, in UTF-8, plain or in ANSI
// colours, and never a second line out of one.
class TestTextOutput : public QObject {
    Q_OBJECT

private slots:
    void writesOneLineEach_data() {
        QTest::addColumn<bool>("colours");
        QTest::addColumn<QString>("stamp");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("written");
        QTest::newRow("plain") << false << QStringLiteral("[12:00:01] ") << QStringLiteral("<bob> hi")
                               << QByteArray("[12:00:01] <bob> hi\n");
        QTest::newRow("UTF-8") << false << QString() << QStringLiteral("grüß")
                               << QByteArray("gr\xc3\xbc\xc3\x9f\n");
        // The line feed and the escape character each become U+FFFD, in UTF-8 the bytes ef bf bd.
        // What is left of the sequence, "[2J", is then plain text to a terminal.
        QTest::newRow("a break inside stays in the line")
            << false << QString() << QStringLiteral("one\ntwo\x1b[2J")
            << QByteArray("one\xef\xbf\xbdtwo\xef\xbf\xbd[2J\n");
        QTest::newRow("a tab stays") << false << QString() << QStringLiteral("Idle for:\t1 seconds")
                                     << QByteArray("Idle for:\t1 seconds\n");
        // The stamp is in white, the text in its own red, and the reset comes before the line feed
        // so that no colour runs on into the next line.
        QTest::newRow("colours") << true << QStringLiteral("[12:00:01] ") << QStringLiteral("hi")
                                 << QByteArray(
                                        "\x1b[38;2;255;255;255m[12:00:01] \x1b[38;2;255;0;0mhi\x1b[0m\n");
    }

    void writesOneLineEach() {
        QFETCH(bool, colours);
        QFETCH(QString, stamp);
        QFETCH(QString, text);
        QFETCH(QByteArray, written);
        int pipe[2];
        QCOMPARE(::pipe2(pipe, O_CLOEXEC | O_NONBLOCK), 0);
        TextOutput output(pipe[1], colours);
        output.write({stamp, {{text, Colour::Red}}});
        // Read at once, with no event loop in between, so write must have handed over the whole
        // line before it returned.
        QCOMPARE(readAvailable(pipe[0]), written);
        ::close(pipe[0]);
        ::close(pipe[1]);
    }

    // --color asks for colours, which only a terminal gets.
    void coloursOnlyForATerminal() {
        int pipe[2];
        QCOMPARE(::pipe2(pipe, O_CLOEXEC), 0);
        QVERIFY(!TextOutput::wantsColours(pipe[1], true));
        QVERIFY(!TextOutput::wantsColours(pipe[1], false));
        ::close(pipe[0]);
        ::close(pipe[1]);

        // A pseudo terminal stands for a real one, so the test also works without a terminal. The
        // other side can be opened only after grantpt and unlockpt, and O_NOCTTY keeps it from
        // becoming the test's controlling terminal.
        const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        QVERIFY(master >= 0);
        QCOMPARE(::grantpt(master), 0);
        QCOMPARE(::unlockpt(master), 0);
        const int terminal = ::open(::ptsname(master), O_RDWR | O_NOCTTY | O_CLOEXEC);
        QVERIFY(terminal >= 0);
        QVERIFY(TextOutput::wantsColours(terminal, true));
        QVERIFY(!TextOutput::wantsColours(terminal, false));
        ::close(terminal);
        ::close(master);
    }
};

QTEST_GUILESS_MAIN(TestTextOutput)
#include "tst_TextOutput.moc"
