/*
 * Feeds StandardInput from a pipe in place of the real standard input and collects what it
 * signals. The rows differ in how the bytes are cut into writes and how lines end; closing the
 * write end plays the end of the input. A second test compares the descriptor's flags before,
 * during and after the object's life.
 */
#include "app/StandardInput.h"

#include <QtTest>

#include <fcntl.h>
#include <unistd.h>

// Standard input read as the input line: whole lines from a pipe, without blocking the event loop, and
// the end of the input ends the reading only.
class TestStandardInput : public QObject {
    Q_OBJECT

private slots:
    void readsWholeLines_data() {
        QTest::addColumn<QList<QByteArray>>("writes");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("one line") << QList<QByteArray>{"hello\n"} << QStringList{QStringLiteral("hello")};
        QTest::newRow("two in one write")
            << QList<QByteArray>{"one\ntwo\n"} << QStringList{QStringLiteral("one"), QStringLiteral("two")};
        // Three writes and a single line feed make one line, so the beginnings have to be kept
        // until the end of the line arrives.
        QTest::newRow("a line in pieces")
            << QList<QByteArray>{"hel", "lo ", "all\n"} << QStringList{QStringLiteral("hello all")};
        QTest::newRow("CR LF") << QList<QByteArray>{"/w bob hi\r\n"}
                               << QStringList{QStringLiteral("/w bob hi")};
        QTest::newRow("UTF-8") << QList<QByteArray>{"gr\xc3\xbc\xc3\x9f dich\n"}
                               << QStringList{QStringLiteral("grüß dich")};
        QTest::newRow("empty line kept")
            << QList<QByteArray>{"\nx\n"} << QStringList{QString(), QStringLiteral("x")};
        // "last" has no line feed and can be delivered only when the write end is closed.
        QTest::newRow("last line without end")
            << QList<QByteArray>{"first\nlast"}
            << QStringList{QStringLiteral("first"), QStringLiteral("last")};
    }

    void readsWholeLines() {
        QFETCH(QList<QByteArray>, writes);
        QFETCH(QStringList, lines);
        int pipe[2];
        QCOMPARE(::pipe2(pipe, O_CLOEXEC), 0);
        StandardInput input(pipe[0]);
        QVERIFY(input.isOpen());
        QStringList read;
        bool closed = false;
        connect(&input, &StandardInput::lineEntered, this, [&read](const QString& line) { read << line; });
        connect(&input, &StandardInput::closed, this, [&closed] { closed = true; });
        for (const QByteArray& bytes : writes) {
            QCOMPARE(::write(pipe[1], bytes.constData(), size_t(bytes.size())), ssize_t(bytes.size()));
            // Gives the object a chance to read after each write. Without it the pieces could
            // gather in the pipe and be read as one.
            QCoreApplication::processEvents();
        }
        ::close(pipe[1]);
        QTRY_VERIFY_WITH_TIMEOUT(closed, 10000);
        // Compared only after closed has arrived, so a last line without its end must have been
        // signalled by then.
        QCOMPARE(read, lines);
        QVERIFY(!input.isOpen());
        ::close(pipe[0]);
    }

    // The descriptor is read without blocking while the object lives and given back its flags after.
    void givesTheDescriptorBackAsItWas() {
        int pipe[2];
        QCOMPARE(::pipe2(pipe, O_CLOEXEC), 0);
        // The pipe is made without O_NONBLOCK, so the flag seen inside the block must come from
        // the object.
        const int before = ::fcntl(pipe[0], F_GETFL);
        {
            StandardInput input(pipe[0]);
            QVERIFY(::fcntl(pipe[0], F_GETFL) & O_NONBLOCK);
        }
        QCOMPARE(::fcntl(pipe[0], F_GETFL), before);
        ::close(pipe[0]);
        ::close(pipe[1]);
    }
};

QTEST_GUILESS_MAIN(TestStandardInput)
#include "tst_StandardInput.moc"
