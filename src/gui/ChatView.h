#pragma once

#include "base/ChatSink.h"
#include "base/Colours.h"
#include "chat/PendingLines.h"
#include "chat/ReadMarker.h"
#include "gui/ChatLineLayout.h"
#include "platform/TimeStampClock.h"

#include <QHash>
#include <QLoggingCategory>
#include <QPlainTextEdit>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTimer>

// Every piece the chat view appends, at debug level (off unless switched on, for instance with
// QT_LOGGING_RULES="kestrel.chatview.debug=true"; Qt's default message pattern puts "kestrel.chatview: "
// before each message). Each message is one line in one of two forms:
//   <colour> <text>   a piece was appended: the colour value as the caller gave it in eight lower-case
//                     hex digits (00ffffff for the white time stamp, 80000000 for a notice), one blank,
//                     then the text with these escapes: \\ for a backslash, \r for CR, \n for LF,
//                     \xHH for any other control character, \uHHHH for U+0085, U+2028 and U+2029.
//   cleared           the view was emptied.
Q_DECLARE_LOGGING_CATEGORY(lcChatView)

// The chat view: read-only coloured text on black, only ever appended to at the end. It follows
// the newest line unless the user has scrolled up to read: only the user's own scrolling (the scroll
// bar, the wheel, keys, a selection dragged) stops or resumes following, and while it follows the view
// goes to the end whenever its range grows (the view lays wrapped lines out some time after they
// came) and on every resize. Appending costs the same however long the view has grown: the lines of
// one turn of the event loop are held and go into the document at once, as one insertion, which the
// document lays out once at the end of the turn (or as soon as anything reaches the view, or layOut()
// is called: whatever reads the document first calls it), and the view is drawn at its new place once
// per turn, however many lines came in that turn. The wrapped rows of a line start under its text,
// not under its time stamp.
class ChatView : public QPlainTextEdit, public ChatSink {
    Q_OBJECT
public:
    // The colour of text that carries none of its own: the text restored after a font-size change.
    static constexpr quint32 NormalColour = Colour::White;

    explicit ChatView(QWidget* parent = nullptr);

    void addChatText(const QString& text1, quint32 colour1, const QString& text2 = QString(),
                     quint32 colour2 = 0) override;
    void appendChatText(const QString& text1, quint32 colour1, const QString& text2 = QString(),
                        quint32 colour2 = 0) override;
    void clearBuffers() override;
    // The length of the view's text with each line break counted as two characters ("\r\n").
    qsizetype length() const override;

    // Keeps at most this many lines (and the line under way), dropping the oldest whole lines as new
    // ones come; 0 keeps every line. Once there are more, the oldest go down to nine tenths of the
    // most, so that the dropping (a pass of the document over all it keeps) comes once per tenth of the
    // most, not on every turn. A reader who scrolled up keeps reading the same lines while older ones
    // go.
    void setScrollback(int lines);
    int scrollback() const { return m_scrollback; }

    // Sets the font size only (at start, from the settings).
    void setFontPointSize(double points);
    // The "Font Size" menu items: the kept text is shown again in the new size, all in NormalColour,
    // and every buffer is cleared on the way.
    void setChatFontSize(int points);

signals:
    // Asked by clearBuffers: the input line's text and its list of sent lines are to be emptied.
    void inputLineClearRequested();

public:
    // Whether the view follows the newest line.
    bool isFollowing() const { return m_follow; }
    // The http or https address of the link at a point of the viewport; empty where there is none.
    QString linkAt(const QPoint& position) const;
    // Ends the turn's edit now: the turn's lines are in the document and laid out, the scroll range is
    // current and a following view is at the end. Done by itself at the end of the turn and before any
    // event reaches the view.
    void layOut() { closeEdit(); }

    // The stamp before each line from now on (TimeStampClock::setFormat).
    void setTimeStampFormat(const QString& format) { m_clock.setFormat(format); }
    // Gives the line last ended a highlight background: it mentions the user.
    void highlightLastLine();
    static QColor highlightBackground();
    // The window lost focus: the next line that arrives gets the rule above it.
    void moveReadMarker();
    const ReadMarker& readMarker() const { return m_readMarker; }
    // Brings the line with the rule into sight, near the top; false when there is none.
    bool scrollToReadMarker();
    // Brings a place of the text into sight, in the middle, as the user's own scrolling does: the view
    // follows the newest line again only when that is in sight too.
    void showPosition(int position);

protected:
    bool event(QEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // Marks the view's own changes of its scroll bar (and Qt's while it lays the text out), which leave
    // following as it is.
    struct OwnChange {
        explicit OwnChange(ChatView& view);
        ~OwnChange();
        ChatView& view;
    };

    void emptyView();
    bool isAtBottom() const;
    void scrollToBottom();
    // Adds the pieces of one print call to the turn's lines.
    void print(const QString& stamp, const QString& text1, quint32 colour1, const QString& text2,
               quint32 colour2);
    // Adds one piece in its colour to the turn's lines.
    void addPiece(const QString& text, quint32 colour);
    // Writes a piece to the debug log.
    static void logPiece(const QString& text, quint32 colour);
    // The format a piece of this colour is drawn in; `simple`: drawn without the shaping engine.
    const QTextCharFormat& formatOf(quint32 colour, bool simple = false);
    // Ends the turn's edit: the turn's lines go into the document, which lays them out, and the range
    // grows.
    void closeEdit();
    // The cursor at the end of the text, which the turn's lines go in at.
    QTextCursor& textEnd();
    // Puts the turn's lines at the end of the document, with their colours, stamps and links.
    void insertPending();
    // Drops the oldest lines once more than the scrollback are kept.
    void dropOldestLines();
    void endOfTurn();
    void onRangeChanged();
    void onValueChanged(int value);
    void onActionTriggered();
    // After the user's own keys or mouse: follow exactly when the end is in sight.
    void followIfAtBottom();
    static bool isUserInput(QEvent::Type type);
    // Lays out the lines in sight with their wrapped rows indented, until the view stays where it is.
    void indentLinesInSight();

    ChatLineLayout* m_lineLayout;
    TimeStampClock m_clock;
    ReadMarker m_readMarker;
    QTextCursor m_end;
    QHash<quint64, QTextCharFormat> m_formats;
    PendingLines m_pending;
    bool m_editOpen = false;
    int m_scrollback = 0;
    bool m_follow = true;
    int m_ownChanges = 0;
    // Ends the turn's appends: closes the edit, and the view is drawn once.
    QTimer m_turnEnd;
};
