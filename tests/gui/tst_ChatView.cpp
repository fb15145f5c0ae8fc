#include "base/Colours.h"
#include "chat/AutoClear.h"
#include "gui/ChatView.h"

#include <QDesktopServices>
#include <QGlyphRun>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTextBlock>
#include <QTextLayout>
#include <QtTest>

namespace {
const QRegularExpression TimeStamp(QStringLiteral("\\[([01]\\d|2[0-3]):[0-5]\\d:[0-5]\\d\\] "));

// The view's text with "\r\n" between lines and "<#rrggbb>" wherever the text colour changes; every
// time stamp (which must have the form "[hh:mm:ss] ") is written "[ts] ". Text outside the pieces of
// its line shows as "<none>". The turn's lines are taken in first.
QString shown(ChatView& view) {
    view.layOut();
    QString text;
    QString current;
    const auto colourTag = [&](const QString& name) {
        if (name != current)
            text += QLatin1Char('<') + name + QLatin1Char('>');
        current = name;
    };
    for (QTextBlock block = view.document()->begin(); block.isValid(); block = block.next()) {
        if (block != view.document()->begin())
            text += QLatin1String("\r\n");
        const QString line = block.text();
        int done = 0;
        for (const QTextLayout::FormatRange& piece : ChatLineLayout::colours(block)) {
            if (piece.start > done) {
                colourTag(QStringLiteral("none"));
                text += line.mid(done, piece.start - done);
            }
            colourTag(piece.format.foreground().color().name());
            text += line.mid(piece.start, piece.length);
            done = piece.start + piece.length;
        }
        if (done < line.size()) {
            colourTag(QStringLiteral("none"));
            text += line.mid(done);
        }
    }
    return text.replace(TimeStamp, QStringLiteral("[ts] "));
}

QString tag(quint32 colour) {
    return QLatin1Char('<') + Colour::toQColor(colour).name() + QLatin1Char('>');
}

const QString White = tag(Colour::White);
const QString Red = tag(Colour::Red);
const QString Green = tag(Colour::Green);
const QString Yellow = tag(Colour::Yellow);
const QString Notice = tag(Colour::Notice);
const QString ClearedNotice =
    White + QLatin1String("[ts] ") + Notice + QLatin1String("Every buffer cleared.\r\n");

// Messages of the chat view's logging category, caught while a Capture lives.
QStringList* capturedLog = nullptr;
QtMessageHandler previousHandler = nullptr;

void captureChatViewLog(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (qstrcmp(context.category, "kestrel.chatview") == 0 && type == QtDebugMsg)
        capturedLog->append(message);
    else if (previousHandler)
        previousHandler(type, context, message);
}

struct LogCapture {
    QStringList messages;
    explicit LogCapture(bool switchedOn) {
        capturedLog = &messages;
        previousHandler = qInstallMessageHandler(captureChatViewLog);
        if (switchedOn)
            QLoggingCategory::setFilterRules(QStringLiteral("kestrel.chatview.debug=true"));
    }
    ~LogCapture() {
        QLoggingCategory::setFilterRules(QString());
        qInstallMessageHandler(previousHandler);
        capturedLog = nullptr;
    }
};

// A shown view with room for a few lines only, so that a little text makes it scroll.
struct ShownView {
    ChatView view;
    ShownView() {
        view.resize(300, 120);
        view.show();
        if (!QTest::qWaitForWindowExposed(&view))
            qWarning("chat view not exposed");
    }
};

// Counts the drawings of a widget.
class PaintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

// Marks that the event loop has come to it.
class Marker : public QObject {
public:
    bool reached = false;
    bool event(QEvent* event) override {
        if (event->type() != QEvent::User)
            return QObject::event(event);
        reached = true;
        return true;
    }
};

// Runs the event loop until the view has drawn everything it was asked to. Qt asks for a drawing with
// an event posted at low priority; drawing lays out the lines in sight, which can move the scroll bar
// and ask for another. A marker posted at the same priority comes after every request made before it:
// once one is reached with no drawing on the way, nothing is left to draw.
bool drawnToTheEnd(ChatView& view) {
    PaintCounter counter;
    view.viewport()->installEventFilter(&counter);
    for (int round = 0; round < 1000; ++round) {
        const int paints = counter.paints;
        Marker marker;
        QCoreApplication::postEvent(&marker, new QEvent(QEvent::User), Qt::LowEventPriority);
        if (!QTest::qWaitFor([&marker] { return marker.reached; }, 10000))
            return false;
        if (counter.paints == paints)
            return true;
    }
    return false;
}

void addLines(ChatView& view, int count) {
    for (int i = 0; i < count; ++i)
        view.addChatText(QStringLiteral("<bob> "), Colour::Yellow, QStringLiteral("line %1\r\n").arg(i),
                         Colour::White);
}
} // namespace

// Takes the address that QDesktopServices would hand the desktop.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void open(const QUrl& url) { opened.append(url); }
};

class TestChatView : public QObject {
    Q_OBJECT
private slots:
    void looksLikeTheChatView() {
        ChatView view;
        QCOMPARE(view.objectName(), QStringLiteral("chatView"));
        QVERIFY(view.isReadOnly());
        QCOMPARE(view.palette().color(QPalette::Base), QColor(Qt::black));
        QCOMPARE(view.font().family(), QStringLiteral("Tahoma"));
        QCOMPARE(view.font().pointSizeF(), 8.25);
        QCOMPARE(view.lineWrapMode(), QPlainTextEdit::WidgetWidth);
        QCOMPARE(view.length(), 0);
    }

    void addChatText_data() {
        QTest::addColumn<QString>("text1");
        QTest::addColumn<quint32>("colour1");
        QTest::addColumn<QString>("text2");
        QTest::addColumn<quint32>("colour2");
        QTest::addColumn<QString>("expected");
        QTest::newRow("first text only") << QStringLiteral("hello\r\n") << Colour::Red << QString()
                                         << Colour::Green << White + "[ts] " + Red + "hello\r\n";
        QTest::newRow("both texts on one line")
            << QStringLiteral("<alice> ") << Colour::Yellow << QStringLiteral("hi there\r\n") << Colour::Green
            << White + "[ts] " + Yellow + "<alice> " + Green + "hi there\r\n";
        QTest::newRow("system colour resolved") << QStringLiteral("Notice\r\n") << Colour::Notice << QString()
                                                << quint32(0) << White + "[ts] " + Notice + "Notice\r\n";
        QTest::newRow("empty first text") << QString() << Colour::Red << QStringLiteral("x\r\n")
                                          << Colour::Green << White + "[ts] " + Green + "x\r\n";
        QTest::newRow("a piece of several lines")
            << QStringLiteral("one\r\ntwo\r\n") << Colour::Red << QString() << quint32(0)
            << White + "[ts] " + Red + "one\r\ntwo\r\n";
    }
    void addChatText() {
        QFETCH(QString, text1);
        QFETCH(quint32, colour1);
        QFETCH(QString, text2);
        QFETCH(quint32, colour2);
        QFETCH(QString, expected);
        ChatView view;
        view.addChatText(text1, colour1, text2, colour2);
        QCOMPARE(shown(view), expected);
        QCOMPARE(view.length(), 11 + text1.size() + text2.size());
    }

    void timeStampIsTheLocalTime() {
        ChatView view;
        const QTime before = QTime::currentTime();
        view.addChatText(QStringLiteral("x"), Colour::Red);
        const QTime after = QTime::currentTime();
        view.layOut();
        const QString text = view.toPlainText();
        const QRegularExpressionMatch match = TimeStamp.match(text);
        QVERIFY2(match.hasMatch() && match.capturedStart() == 0, qPrintable(text));
        const QTime stamped = QTime::fromString(text.mid(1, 8), QStringLiteral("hh:mm:ss"));
        if (after < before)
            QSKIP("midnight passed");
        QVERIFY2(stamped >= QTime(before.hour(), before.minute(), before.second()) && stamped <= after,
                 qPrintable(text));
    }

    void openLineIsContinuedByTheNextLine() {
        ChatView view;
        view.addChatText(QStringLiteral("no end"), Colour::Red);
        view.addChatText(QStringLiteral("next\r\n"), Colour::Green);
        QCOMPARE(shown(view), White + "[ts] " + Red + "no end" + White + "[ts] " + Green + "next\r\n");
    }

    void appendChatTextContinuesTheLineInMoreColours() {
        ChatView view;
        view.addChatText(QStringLiteral("<From: "), Colour::Yellow, QStringLiteral("bob"), Colour::Green);
        view.appendChatText(QStringLiteral("> "), Colour::Yellow, QStringLiteral("psst\r\n"), Colour::Red);
        view.appendChatText(QStringLiteral("more"), Colour::Notice);
        QCOMPARE(shown(view), White + "[ts] " + Yellow + "<From: " + Green + "bob" + Yellow + "> " + Red +
                                  "psst\r\n" + Notice + "more");
        QCOMPARE(view.length(), 11 + 7 + 3 + 2 + 6 + 4);
    }

    void clearBuffers_data() {
        QTest::addColumn<int>("lines");
        QTest::newRow("empty view") << 0;
        QTest::newRow("view with text") << 30;
    }
    void clearBuffers() {
        QFETCH(int, lines);
        ChatView view;
        addLines(view, lines);
        QSignalSpy inputLine(&view, &ChatView::inputLineClearRequested);
        qsizetype lengthWhenAsked = -1;
        connect(&view, &ChatView::inputLineClearRequested, &view, [&] { lengthWhenAsked = view.length(); });

        view.clearBuffers();

        QCOMPARE(shown(view), ClearedNotice);
        QCOMPARE(view.length(), 11 + 23);
        QCOMPARE(inputLine.count(), 1);
        QCOMPARE(lengthWhenAsked, 0);
        QVERIFY(!view.document()->isUndoRedoEnabled()); // a view that only grows keeps no undo history
    }

    // The automatic clear on the real view: the limit is measured on what the view holds.
    void autoClearThreshold_data() {
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("cleared");
        QTest::newRow("9999 kept") << 9999 << false;
        QTest::newRow("10000 cleared") << 10000 << true;
    }
    void autoClearThreshold() {
        QFETCH(int, length);
        QFETCH(bool, cleared);
        ChatView view;
        const QString line = QString(98, QLatin1Char('x')) + QLatin1String("\r\n"); // 100 with the break
        while (view.length() + 100 <= length)
            view.appendChatText(line, Colour::White);
        view.appendChatText(QString(length - view.length(), QLatin1Char('y')), Colour::White);
        QCOMPARE(view.length(), length);
        QSignalSpy inputLine(&view, &ChatView::inputLineClearRequested);

        checkAutoClear(view);

        QCOMPARE(inputLine.count(), cleared ? 1 : 0);
        if (cleared)
            QCOMPARE(shown(view), ClearedNotice);
        else
            QCOMPARE(view.length(), length);
    }

    void setChatFontSize_data() {
        QTest::addColumn<int>("points");
        QTest::newRow("8") << 8;
        QTest::newRow("10") << 10;
        QTest::newRow("12") << 12;
    }
    void setChatFontSize() {
        QFETCH(int, points);
        ChatView view;
        view.addChatText(QStringLiteral("<alice> "), Colour::Yellow, QStringLiteral("hi\r\n"), Colour::Green);
        view.addChatText(QStringLiteral("Failed.\r\n"), Colour::Red);
        view.addChatText(QStringLiteral("open"), Colour::Notice);
        view.layOut();
        const QString before = view.toPlainText();
        const qsizetype lengthBefore = view.length();
        QSignalSpy inputLine(&view, &ChatView::inputLineClearRequested);
        view.setChatFontSize(points);

        QCOMPARE(view.font().pointSizeF(), double(points));
        QCOMPARE(inputLine.count(), 1);
        QCOMPARE(view.toPlainText(), before);
        QCOMPARE(view.length(), lengthBefore);
        const QString restored = shown(view);
        QCOMPARE(restored,
                 tag(ChatView::NormalColour) + QString(before)
                                                   .replace(QLatin1Char('\n'), QLatin1String("\r\n"))
                                                   .replace(TimeStamp, QStringLiteral("[ts] ")));
        QVERIFY(!restored.contains(QLatin1String("Every buffer cleared.")));
        QCOMPARE(view.font().family(), QStringLiteral("Tahoma"));
    }

    void setFontPointSizeChangesOnlyTheFont() {
        ChatView view;
        view.addChatText(QStringLiteral("kept\r\n"), Colour::Red);
        const QString before = shown(view);
        QSignalSpy inputLine(&view, &ChatView::inputLineClearRequested);
        view.setFontPointSize(12);
        QCOMPARE(view.font().pointSizeF(), 12.0);
        QCOMPARE(shown(view), before);
        QCOMPARE(inputLine.count(), 0);
    }

    // The length is that of the shown text with each line break as "\r\n"; a lone CR or LF, or a
    // Unicode line or paragraph separator, is shown as a line break and counted like one. Control
    // characters a server may send are kept as characters.
    void lengthCountsLineBreaksAsTwo_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("lines");
        QTest::newRow("no break") << QStringLiteral("abc") << 3 << 1;
        QTest::newRow("CR LF") << QStringLiteral("abc\r\n") << 5 << 2;
        QTest::newRow("two lines") << QStringLiteral("a\r\nb\r\n") << 6 << 3;
        QTest::newRow("empty lines") << QStringLiteral("\r\n\r\n") << 4 << 3;
        QTest::newRow("lone LF") << QStringLiteral("a\nb") << 4 << 2;
        QTest::newRow("lone CR") << QStringLiteral("a\rb") << 4 << 2;
        QTest::newRow("LF CR") << QStringLiteral("a\n\rb") << 6 << 3;
        QTest::newRow("line separator") << QStringLiteral("a\u2028b") << 4 << 2;
        QTest::newRow("paragraph separator") << QStringLiteral("a\u2029b") << 4 << 2;
        QTest::newRow("NUL") << QString::fromUtf16(u"a\0b", 3) << 3 << 1;
        QTest::newRow("controls") << QStringLiteral("\x01\x07\x08\t\x0b\x0c\x1b[31m\x7f") << 12 << 1;
        QTest::newRow("object replacement") << QStringLiteral("a\uFFFCb") << 3 << 1;
        QTest::newRow("frame marks") << QStringLiteral("a\uFDD0b\uFDD1c") << 7 << 3;
        QTest::newRow("lone surrogate") << QString::fromUtf16(u"a\xD800"
                                                              u"b",
                                                              3)
                                        << 3 << 1;
    }
    void lengthCountsLineBreaksAsTwo() {
        QFETCH(QString, text);
        QFETCH(int, length);
        QFETCH(int, lines);
        ShownView shownView;
        ChatView& view = shownView.view;
        view.appendChatText(text, Colour::Red);
        QCOMPARE(view.length(), length);
        view.layOut();
        QCOMPARE(view.length(), length);
        QCOMPARE(view.document()->blockCount(), lines);
        view.appendChatText(text, Colour::Green, text, Colour::Yellow);
        QCOMPARE(view.length(), 3 * length);
        view.layOut();
        QCOMPARE(view.length(), view.toPlainText().replace(QLatin1Char('\n'), QLatin1String("\r\n")).size());
        view.repaint(); // drawing the text copes with it too
    }

    // The lines of a turn are laid out together: at the end of the turn, or at once when asked.
    void followsTheNewestLineAtTheBottom_data() {
        QTest::addColumn<bool>("askedAtOnce");
        QTest::newRow("at the end of the turn") << false;
        QTest::newRow("asked at once") << true;
    }
    void followsTheNewestLineAtTheBottom() {
        QFETCH(bool, askedAtOnce);
        ShownView shownView;
        ChatView& view = shownView.view;
        QScrollBar* bar = view.verticalScrollBar();
        const auto rangeAbove = [&](int least) {
            if (askedAtOnce)
                view.layOut();
            return bar->maximum() > least;
        };
        addLines(view, 100);
        QTRY_VERIFY(rangeAbove(0));
        QCOMPARE(bar->value(), bar->maximum());
        const int before = bar->maximum();
        view.appendChatText(QStringLiteral("more\r\n"), Colour::Red);
        QTRY_VERIFY(rangeAbove(before));
        QCOMPARE(bar->value(), bar->maximum());
    }

    // The document lays out the lines of one turn together, once, whatever number came.
    void aTurnsLinesAreOneEdit() {
        ShownView shownView;
        ChatView& view = shownView.view;
        QSignalSpy edits(view.document(), &QTextDocument::contentsChange);
        addLines(view, 50);
        view.appendChatText(QStringLiteral("open"), Colour::Red);
        QTRY_COMPARE(edits.count(), 1);
        QCOMPARE(view.document()->blockCount(), 51);
        addLines(view, 3);
        view.layOut();
        QCOMPARE(edits.count(), 2);
    }

    void keepsThePlaceOfAReaderWhoScrolledUp() {
        ShownView shownView;
        ChatView& view = shownView.view;
        QScrollBar* bar = view.verticalScrollBar();
        addLines(view, 100);
        view.layOut();
        bar->setValue(bar->maximum() / 2);
        const int place = bar->value();
        const int maximum = bar->maximum();
        const QString topLine = view.cursorForPosition(QPoint(5, 5)).block().text();

        addLines(view, 50);
        view.appendChatText(QStringLiteral("more\r\n"), Colour::Red);
        view.layOut();

        QVERIFY(bar->maximum() > maximum);
        QCOMPARE(bar->value(), place);
        QCOMPARE(view.cursorForPosition(QPoint(5, 5)).block().text(), topLine);

        // Back at the bottom, the view follows again.
        bar->setValue(bar->maximum());
        addLines(view, 10);
        view.layOut();
        QCOMPARE(bar->value(), bar->maximum());
    }

    // Lines long enough to wrap are laid out by the view some time after they were appended, and a
    // resize lays every line out anew: the newest line stays in sight all the same, until the reader
    // scrolls up.
    void keepsTheNewestWrappedLineInSight_data() {
        QTest::addColumn<QSize>("resizedTo");
        QTest::newRow("as it is") << QSize(300, 120);
        QTest::newRow("narrower") << QSize(180, 120);
        QTest::newRow("wider") << QSize(460, 120);
        QTest::newRow("lower") << QSize(300, 70);
        QTest::newRow("taller") << QSize(300, 240);
    }
    void keepsTheNewestWrappedLineInSight() {
        QFETCH(QSize, resizedTo);
        ShownView shownView;
        ChatView& view = shownView.view;
        const QString longText =
            QStringLiteral("a welcome text long enough to wrap in a narrow view ").repeated(3);
        const auto newestLineInSight = [&view] {
            // The last line of text is the block before the empty one that the final line break opens.
            QTextCursor last(view.document()->lastBlock().previous());
            last.movePosition(QTextCursor::EndOfBlock);
            return view.viewport()->rect().contains(view.cursorRect(last));
        };
        for (int i = 0; i < 20; ++i) {
            // Some pieces hold several lines, as a server's welcome text does.
            const QString line = longText + QString::number(i) + QLatin1String("\r\n");
            view.addChatText(i % 4 == 0 ? line.repeated(3) : line, Colour::Yellow);
            QVERIFY(drawnToTheEnd(view));
        }
        addLines(view, 20);
        QVERIFY(drawnToTheEnd(view));
        QVERIFY(newestLineInSight());
        QCOMPARE(view.verticalScrollBar()->value(), view.verticalScrollBar()->maximum());

        view.resize(resizedTo);
        QVERIFY(drawnToTheEnd(view));
        QVERIFY(newestLineInSight());
        view.addChatText(longText + QLatin1String("\r\n"), Colour::Red);
        QVERIFY(drawnToTheEnd(view));
        QVERIFY(newestLineInSight());

        // A reader who scrolled up keeps the place through a resize and new lines.
        QScrollBar* bar = view.verticalScrollBar();
        bar->triggerAction(QAbstractSlider::SliderPageStepSub);
        const int place = bar->value();
        QVERIFY(place < bar->maximum());
        addLines(view, 5);
        QVERIFY(drawnToTheEnd(view));
        QVERIFY(!newestLineInSight());
        QVERIFY(bar->value() <= place + 2);
    }

    void logsEveryPiece_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<quint32>("colour");
        QTest::addColumn<QString>("logged");
        QTest::newRow("line") << QStringLiteral("hello\r\n") << Colour::Red
                              << QStringLiteral("000000ff hello\\r\\n");
        QTest::newRow("notice") << QStringLiteral("x") << Colour::Notice << QStringLiteral("80000000 x");
        QTest::newRow("backslash") << QStringLiteral("a\\nb") << Colour::Green
                                   << QStringLiteral("0000ff00 a\\\\nb");
        QTest::newRow("lone LF and CR")
            << QStringLiteral("\n\r") << Colour::White << QStringLiteral("00ffffff \\n\\r");
        QTest::newRow("controls") << QString::fromUtf16(u"\0\x1b\t\x7f", 4) << Colour::White
                                  << QStringLiteral("00ffffff \\x00\\x1b\\x09\\x7f");
        QTest::newRow("separators") << QStringLiteral("\u0085\u2028\u2029") << Colour::White
                                    << QStringLiteral("00ffffff \\u0085\\u2028\\u2029");
        QTest::newRow("not ASCII") << QStringLiteral("gr\u00fc\u00df \u4f60") << quint32(0x123456)
                                   << QStringLiteral("00123456 gr\u00fc\u00df \u4f60");
    }
    void logsEveryPiece() {
        QFETCH(QString, text);
        QFETCH(quint32, colour);
        QFETCH(QString, logged);
        ChatView view;
        LogCapture log(true);
        view.addChatText(text, colour, QStringLiteral("second"), Colour::Yellow);
        QCOMPARE(log.messages.size(), 3);
        QVERIFY2(QRegularExpression(QStringLiteral("^00ffffff \\[\\d\\d:\\d\\d:\\d\\d\\] $"))
                     .match(log.messages[0])
                     .hasMatch(),
                 qPrintable(log.messages[0]));
        QCOMPARE(log.messages[1], logged);
        QCOMPARE(log.messages[2], QStringLiteral("0000ffff second"));
    }

    void logsClearsAndRestoredText() {
        ChatView view;
        view.addChatText(QStringLiteral("old\r\n"), Colour::Red);
        LogCapture log(true);
        view.setChatFontSize(10);
        QCOMPARE(log.messages.size(), 5);
        QCOMPARE(log.messages[0], QStringLiteral("cleared"));
        QCOMPARE(log.messages[2], QStringLiteral("80000000 Every buffer cleared.\\r\\n"));
        QCOMPARE(log.messages[3], QStringLiteral("cleared"));
        QVERIFY2(QRegularExpression(QStringLiteral("^00ffffff \\[\\d\\d:\\d\\d:\\d\\d\\] old\\\\r\\\\n$"))
                     .match(log.messages[4])
                     .hasMatch(),
                 qPrintable(log.messages[4]));
    }

    void logIsSilentUnlessSwitchedOn() {
        if (!qEnvironmentVariableIsEmpty("QT_LOGGING_RULES"))
            QSKIP("logging rules set from outside");
        ChatView view;
        LogCapture log(false);
        view.addChatText(QStringLiteral("quiet\r\n"), Colour::Red);
        view.clearBuffers();
        QVERIFY(log.messages.isEmpty());
    }

    // A long chat keeps every line, in order, whole. (What an append costs as the view grows is
    // measured by bench_ChatView.)
    void keepsEveryLineOfALongChat() {
        ShownView shownView;
        ChatView& view = shownView.view;
        constexpr int Lines = 20000;
        for (int i = 0; i < Lines; ++i)
            view.addChatText(QStringLiteral("<somebody> "), Colour::Yellow,
                             QStringLiteral("a line of chat text of ordinary length, number %1\r\n").arg(i),
                             Colour::White);
        view.layOut();
        QCOMPARE(view.document()->blockCount(), Lines + 1);
        const QString last = view.document()->lastBlock().previous().text();
        QVERIFY2(
            last.endsWith(QStringLiteral("] <somebody> a line of chat text of ordinary length, number %1")
                              .arg(Lines - 1)),
            qPrintable(last));
        QVERIFY(view.document()->findBlockByNumber(Lines / 2).text().endsWith(
            QStringLiteral("number %1").arg(Lines / 2)));
        QVERIFY(view.length() > 1000000);
    }

    // Each piece is drawn in its own colour, also a piece that continues a line already drawn.
    void eachPieceIsDrawnInItsColour() {
        ShownView shownView;
        ChatView& view = shownView.view;
        QFont big = view.font();
        big.setPointSize(20);
        big.setBold(true);
        view.setFont(big);
        const auto drawnIn = [&view](quint32 colour) {
            const QImage drawn = view.viewport()->grab().toImage();
            const QColor wanted = Colour::onBlack(colour);
            int pixels = 0;
            for (int y = 0; y < drawn.height(); ++y) {
                for (int x = 0; x < drawn.width(); ++x) {
                    const QColor pixel = drawn.pixelColor(x, y);
                    pixels += qAbs(pixel.red() - wanted.red()) < 16 &&
                              qAbs(pixel.green() - wanted.green()) < 16 &&
                              qAbs(pixel.blue() - wanted.blue()) < 16;
                }
            }
            return pixels;
        };
        view.setTimeStampFormat(QString());
        view.addChatText(QStringLiteral("<al> "), Colour::Yellow, QStringLiteral("hi "), Colour::Green);
        view.layOut();
        QVERIFY(drawnIn(Colour::Yellow) > 0);
        QVERIFY(drawnIn(Colour::Green) > 0);
        QCOMPARE(drawnIn(Colour::Red), 0);
        view.appendChatText(QStringLiteral("yo\r\n"), Colour::Red);
        view.layOut();
        QVERIFY(drawnIn(Colour::Yellow) > 0);
        QVERIFY(drawnIn(Colour::Green) > 0);
        QVERIFY(drawnIn(Colour::Red) > 0);
    }

    // A bounded view keeps no more than its most of the newest lines, each whole, however many turns
    // they came in; what goes, goes down to nine tenths of the most.
    void dropsTheOldestWholeLines_data() {
        QTest::addColumn<int>("scrollback");
        QTest::addColumn<int>("turns");
        QTest::addColumn<int>("least");
        QTest::addColumn<int>("most");
        QTest::newRow("unbounded") << 0 << 3 << 150 << 150;
        QTest::newRow("one turn") << 40 << 1 << 36 << 36;
        QTest::newRow("several turns") << 40 << 3 << 36 << 40;
        QTest::newRow("a turn a line") << 40 << 150 << 36 << 40;
        QTest::newRow("room to spare") << 1000 << 3 << 150 << 150;
    }
    void dropsTheOldestWholeLines() {
        QFETCH(int, scrollback);
        QFETCH(int, turns);
        QFETCH(int, least);
        QFETCH(int, most);
        ShownView shownView;
        ChatView& view = shownView.view;
        view.setScrollback(scrollback);
        constexpr int Lines = 150;
        int printed = 0;
        for (int turn = 0; turn < turns; ++turn) {
            for (; printed < Lines * (turn + 1) / turns; ++printed) {
                view.addChatText(QStringLiteral("<bob> "), printed % 2 ? Colour::Green : Colour::Yellow,
                                 QStringLiteral("line %1\r\n").arg(printed), Colour::White);
                // The oldest line mentions the user: its highlight goes with it.
                if (printed == 0)
                    view.highlightLastLine();
            }
            QVERIFY(drawnToTheEnd(view));
        }
        view.appendChatText(QStringLiteral("under way"), Colour::Red);
        view.layOut();
        QTextDocument* text = view.document();
        const int kept = text->blockCount() - 1;
        QVERIFY2(kept >= least && kept <= most, qPrintable(QString::number(kept)));
        QVERIFY2(text->firstBlock().text().endsWith(QStringLiteral("] <bob> line %1").arg(Lines - kept)),
                 qPrintable(text->firstBlock().text()));
        QCOMPARE(text->lastBlock().text(), QStringLiteral("under way"));
        QCOMPARE(text->firstBlock().blockFormat().hasProperty(QTextFormat::BackgroundBrush), kept == Lines);
        // Each kept line keeps its own colours.
        const int first = Lines - kept;
        QCOMPARE(shown(view).section(QLatin1String("\r\n"), 0, 0),
                 White + "[ts] " + (first % 2 ? Green : Yellow) + "<bob> " + White + "line " +
                     QString::number(first));
        QVERIFY(shown(view).endsWith(White + "line 149\r\n" + Red + "under way"));
        QCOMPARE(view.length(), view.toPlainText().replace(QLatin1Char('\n'), QLatin1String("\r\n")).size());
    }

    // A reader who scrolled up reads the same lines while older ones go, until the lines read go too.
    void keepsTheReadersPlaceWhileOldLinesGo() {
        ShownView shownView;
        ChatView& view = shownView.view;
        view.setScrollback(200);
        QScrollBar* bar = view.verticalScrollBar();
        addLines(view, 200);
        QVERIFY(drawnToTheEnd(view));
        bar->triggerAction(QAbstractSlider::SliderPageStepSub);
        bar->setValue(bar->maximum() / 2);
        QVERIFY(drawnToTheEnd(view));
        QVERIFY(!view.isFollowing());
        const QString topLine = view.cursorForPosition(QPoint(5, 5)).block().text();

        for (int turn = 0; turn < 5; ++turn) {
            addLines(view, 10);
            QVERIFY(drawnToTheEnd(view));
            QCOMPARE(view.cursorForPosition(QPoint(5, 5)).block().text(), topLine);
        }
        QVERIFY(view.document()->blockCount() <= 201);
        QVERIFY(!view.isFollowing());
        QVERIFY(bar->value() < bar->maximum());
    }

    // http and https addresses are links that open on a click; the text stays as it came, and nothing
    // else is a link.
    // Text is drawn glyph by glyph only where that looks the same: a line gets the glyphs the shaping
    // engine gives its text (joined Arabic letters in their order, marks on their letters). Latin text
    // goes without ligatures ("fi" stays two glyphs), so the Latin row has none.
    void linesGetTheGlyphsOfShapedText_data() {
        QTest::addColumn<QString>("text1");
        QTest::addColumn<QString>("text2");
        QTest::newRow("latin") << QStringLiteral("<alice> ") << QStringLiteral("hello there, World!");
        QTest::newRow("cyrillic") << QStringLiteral("<alice> ")
                                  << QStringLiteral("\u041f\u0440\u0438\u0432\u0435\u0442");
        QTest::newRow("arabic") << QStringLiteral("<alice> ")
                                << QStringLiteral("\u0633\u0644\u0627\u0645 \u0639\u0644\u064a\u0643\u0645");
        QTest::newRow("arabic name, latin text")
            << QStringLiteral("<\u0633\u0644\u0627\u0645> ") << QStringLiteral("hello");
        QTest::newRow("hebrew") << QStringLiteral("<alice> ") << QStringLiteral("\u05e9\u05dc\u05d5\u05dd");
        QTest::newRow("combining marks")
            << QStringLiteral("<alice> ") << QStringLiteral("e\u0301 a\u0308 n\u0303");
    }
    void linesGetTheGlyphsOfShapedText() {
        QFETCH(QString, text1);
        QFETCH(QString, text2);
        ChatView view;
        view.resize(600, 200);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.appendChatText(text1, Colour::Yellow, text2 + QStringLiteral("\r\n"), Colour::White);
        QCoreApplication::processEvents();

        const QTextBlock block = view.document()->begin();
        QCOMPARE(block.text(), text1 + text2);
        QVERIFY(block.layout() && block.layout()->lineCount() == 1);
        QTextLayout shaped(text1 + text2, view.font(), view.viewport());
        QTextOption leftToRight;
        leftToRight.setTextDirection(Qt::LeftToRight);
        shaped.setTextOption(leftToRight);
        shaped.beginLayout();
        shaped.createLine().setLineWidth(100000);
        shaped.endLayout();
        // The glyphs from left to right (the runs come grouped by font, in no set order). Only their order
        // counts: Latin text also goes without kerning.
        const auto glyphs = [](const QList<QGlyphRun>& runs) {
            QList<QPair<qreal, quint32>> placed;
            for (const QGlyphRun& run : runs) {
                for (qsizetype i = 0; i < run.glyphIndexes().size(); ++i)
                    placed.append({run.positions().at(i).x(), run.glyphIndexes().at(i)});
            }
            std::stable_sort(placed.begin(), placed.end(),
                             [](const auto& a, const auto& b) { return a.first < b.first; });
            QList<quint32> indexes;
            for (const auto& glyph : placed)
                indexes.append(glyph.second);
            return indexes;
        };
        QCOMPARE(glyphs(block.layout()->lineAt(0).glyphRuns()), glyphs(shaped.glyphRuns()));
    }

    // A line reads left to right whatever text a server puts first in it, on a right-to-left desktop too:
    // the time stamp stays at the left, the program's words after the name.
    void linesReadLeftToRight_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<Qt::LayoutDirection>("desktop");
        QTest::newRow("latin") << QStringLiteral("alice") << Qt::LeftToRight;
        QTest::newRow("arabic") << QStringLiteral("\u0633\u0644\u0627\u0645") << Qt::LeftToRight;
        QTest::newRow("hebrew") << QStringLiteral("\u05e9\u05dc\u05d5\u05dd") << Qt::LeftToRight;
        QTest::newRow("arabic, right-to-left desktop")
            << QStringLiteral("\u0633\u0644\u0627\u0645") << Qt::RightToLeft;
    }
    void linesReadLeftToRight() {
        QFETCH(QString, name);
        QFETCH(Qt::LayoutDirection, desktop);
        ChatView view;
        view.setLayoutDirection(desktop);
        view.resize(600, 200);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        for (int round = 0; round < 2; ++round) {
            // Again after the view was emptied.
            if (round == 1)
                view.clearBuffers();
            view.addChatText(name, Colour::Green, QStringLiteral(" joined the channel.\r\n"), Colour::Green);
            QCoreApplication::processEvents();
            const QTextBlock line = view.document()->lastBlock().previous();
            QVERIFY(line.text().startsWith(QLatin1Char('[')));
            QCOMPARE(line.textDirection(), Qt::LeftToRight);
            const QTextLine drawn = line.layout()->lineAt(0);
            const qsizetype words = line.text().indexOf(QLatin1String(" joined"));
            QVERIFY(drawn.cursorToX(0) < drawn.cursorToX(int(words)));
            QVERIFY(drawn.cursorToX(0) < drawn.naturalTextWidth() / 4);
        }
    }

    void webAddressesAreLinks_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("link");
        QTest::newRow("https") << "see https://example.org/a?b=1 now"
                               << "https://example.org/a?b=1";
        QTest::newRow("http at the end of a sentence") << "at http://example.org."
                                                       << "http://example.org";
        QTest::newRow("capitals") << "HTTPS://Example.org/X"
                                  << "HTTPS://Example.org/X";
        QTest::newRow("ftp") << "ftp://example.org/file" << QString();
        QTest::newRow("javascript") << "javascript:alert(1)" << QString();
        QTest::newRow("scheme alone") << "http:// nothing" << QString();
    }
    void webAddressesAreLinks() {
        QFETCH(QString, text);
        QFETCH(QString, link);
        UrlCatcher catcher;
        QDesktopServices::setUrlHandler(QStringLiteral("http"), &catcher, "open");
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "open");
        QDesktopServices::setUrlHandler(QStringLiteral("ftp"), &catcher, "open");
        ChatView view;
        view.resize(600, 200);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.addChatText(text + QStringLiteral("\r\n"), Colour::White);
        view.layOut();
        QVERIFY(view.toPlainText().contains(text));

        // Click in the middle of where the address is, or of the word that looks most like one.
        const QString target = link.isEmpty() ? text.section(QLatin1Char(' '), 0, 0) : link;
        QTextCursor at(view.document());
        at = view.document()->find(target);
        QVERIFY(!at.isNull());
        at.setPosition((at.selectionStart() + at.selectionEnd()) / 2);
        const QPoint point = view.cursorRect(at).center();
        QCOMPARE(view.linkAt(point), link);
        QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, point);
        QCOMPARE(catcher.opened, link.isEmpty() ? QList<QUrl>() : QList<QUrl>{QUrl(link)});
        QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("ftp"));
    }

    // A mention's line gets the highlight background; the lines around it, and those after, do not.
    void aMentionIsHighlighted() {
        ChatView view;
        addLines(view, 3);
        view.highlightLastLine();
        addLines(view, 2);
        const QTextDocument* document = view.document();
        QStringList highlighted;
        for (QTextBlock line = document->begin(); line.isValid(); line = line.next()) {
            if (line.blockFormat().background().color() == ChatView::highlightBackground())
                highlighted.append(line.text().replace(TimeStamp, QString()));
        }
        QCOMPARE(highlighted, QStringList{"<bob> line 2"});
        // On an empty view there is no line to mark.
        ChatView empty;
        empty.highlightLastLine();
        QCOMPARE(empty.document()->blockCount(), 1);
    }

    // A line that wraps has its wrapped rows start under the text after its stamp; a line without a
    // stamp wraps at the margin. So it stays after a resize, a font size change and older lines gone.
    void wrappedRowsStartAfterTheStamp_data() {
        QTest::addColumn<QString>("stampFormat");
        QTest::addColumn<QString>("change");
        QTest::newRow("stamped") << QStringLiteral("[hh:mm:ss] ") << QString();
        QTest::newRow("longer stamp") << QStringLiteral("dd.MM. hh:mm ") << QString();
        QTest::newRow("no stamp") << QString() << QString();
        QTest::newRow("resized") << QStringLiteral("[hh:mm:ss] ") << QStringLiteral("resize");
        QTest::newRow("font size") << QStringLiteral("[hh:mm:ss] ") << QStringLiteral("font");
        QTest::newRow("older lines gone") << QStringLiteral("[hh:mm:ss] ") << QStringLiteral("drop");
    }
    void wrappedRowsStartAfterTheStamp() {
        QFETCH(QString, stampFormat);
        QFETCH(QString, change);
        ShownView shownView;
        ChatView& view = shownView.view;
        view.setTimeStampFormat(stampFormat);
        view.setScrollback(change == QLatin1String("drop") ? 20 : 0);
        const QString longText = QStringLiteral("words enough to wrap in a narrow view ").repeated(4);
        for (int i = 0; i < 30; ++i)
            view.addChatText(QStringLiteral("<bob> "), Colour::Yellow, longText + QLatin1String("\r\n"),
                             Colour::White);
        QVERIFY(drawnToTheEnd(view));
        if (change == QLatin1String("resize"))
            view.resize(220, 150);
        else if (change == QLatin1String("font"))
            view.setChatFontSize(11);
        QTextBlock line = view.document()->lastBlock().previous();
        if (change == QLatin1String("drop")) {
            QVERIFY(view.document()->blockCount() < 30);
            // The oldest line kept, brought into sight.
            view.verticalScrollBar()->setValue(0);
            line = view.document()->firstBlock();
        }
        QVERIFY(drawnToTheEnd(view));

        const QTextLayout* rows = line.layout();
        QVERIFY2(rows->lineCount() >= 3, qPrintable(QString::number(rows->lineCount())));
        const qreal margin = view.document()->documentMargin();
        QCOMPARE(rows->lineAt(0).x(), margin);
        const qreal indent = stampFormat.isEmpty()
                                 ? margin
                                 : rows->lineAt(0).cursorToX(int(QTime(12, 0).toString(stampFormat).size()));
        QVERIFY(indent > margin || stampFormat.isEmpty());
        for (int row = 1; row < rows->lineCount(); ++row)
            QVERIFY2(qAbs(rows->lineAt(row).x() - indent) < 1,
                     qPrintable(QStringLiteral("row %1 at %2, stamp ends at %3")
                                    .arg(row)
                                    .arg(rows->lineAt(row).x())
                                    .arg(indent)));
        // Every row fits the view as it is now wide.
        for (int row = 0; row < rows->lineCount(); ++row)
            QVERIFY2(rows->lineAt(row).x() + rows->lineAt(row).width() <=
                         view.viewport()->width() - margin + 1,
                     qPrintable(QStringLiteral("row %1 ends at %2 in a view %3 wide")
                                    .arg(row)
                                    .arg(rows->lineAt(row).x() + rows->lineAt(row).width())
                                    .arg(view.viewport()->width())));
        // The scroll range counts the rows as laid out: a following view shows the newest line whole.
        if (change != QLatin1String("drop"))
            QCOMPARE(view.verticalScrollBar()->value(), view.verticalScrollBar()->maximum());
    }

    void theStampTakesItsFormat() {
        ChatView view;
        view.setTimeStampFormat(QStringLiteral("hh:mm "));
        view.addChatText(QStringLiteral("x\r\n"), Colour::White);
        view.setTimeStampFormat(QString());
        view.addChatText(QStringLiteral("y\r\n"), Colour::White);
        view.layOut();
        const QStringList lines = view.toPlainText().split(QLatin1Char('\n'));
        QVERIFY2(QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d x$")).match(lines.at(0)).hasMatch(),
                 qPrintable(lines.at(0)));
        QCOMPARE(lines.at(1), QStringLiteral("y"));
    }

    // The rule is drawn above the first line that came after the loss of focus; Ctrl+M's scroll brings
    // it into sight, after which the view no longer follows.
    void theMarkerLineIsDrawnAndScrolledTo() {
        ShownView shownView;
        ChatView& view = shownView.view;
        QVERIFY(!view.scrollToReadMarker());
        addLines(view, 100);
        view.moveReadMarker();
        QVERIFY(!view.readMarker().markedLine().isValid());
        addLines(view, 300);
        view.layOut();
        QCOMPARE(view.readMarker().markedLine().text().replace(TimeStamp, QString()),
                 QStringLiteral("<bob> line 0"));
        QCOMPARE(view.readMarker().markedLine().blockNumber(), 100);
        QVERIFY(view.isFollowing());

        QVERIFY(view.scrollToReadMarker());
        QVERIFY(!view.isFollowing());
        const int top = view.cursorForPosition(QPoint(5, 2)).block().blockNumber();
        const int bottom =
            view.cursorForPosition(QPoint(5, view.viewport()->height() - 2)).block().blockNumber();
        QVERIFY2(top <= 100 && 100 <= bottom, qPrintable(QStringLiteral("%1 to %2").arg(top).arg(bottom)));

        // A row of the viewport drawn in the rule's colour from edge to edge.
        const QImage drawn = view.viewport()->grab().toImage();
        const QColor rule = Colour::toQColor(Colour::Red);
        int rows = 0;
        for (int y = 0; y < drawn.height(); ++y) {
            bool whole = true;
            for (int x = 0; x < drawn.width() && whole; x += 7)
                whole = drawn.pixelColor(x, y) == rule;
            rows += whole ? 1 : 0;
        }
        QCOMPARE(rows, 1);

        // Emptied, the view has no marker.
        view.clearBuffers();
        addLines(view, 5);
        QVERIFY(!view.readMarker().markedLine().isValid());
    }
};

QTEST_MAIN(TestChatView)
#include "tst_ChatView.moc"
