/*
 * Passes chat texts on to a view, if there is one, and cuts them into lines of coloured runs,
 * telling each finished line through lineShown. Both ways of adding text end in take, and only
 * addChatText brings a time stamp. The unfinished line is kept between calls, so several texts can
 * make up one line.
 */
#include "client/ChatLines.h"

#include "base/Colours.h"

QString ChatLine::text() const {
    QString whole;
    // A stamp held in the line's stamp field is not included.
    for (const Run& run : runs)
        whole += run.text;
    return whole;
}

ChatLines::ChatLines(ChatSink* view, QObject* parent)
    : QObject(parent)
    , m_view(view) {}

void ChatLines::addChatText(const QString& text1, quint32 colour1, const QString& text2, quint32 colour2) {
    if (m_view)
        m_view->addChatText(text1, colour1, text2, colour2);
    take(m_clock.timeStamp(), text1, colour1, text2, colour2);
}

void ChatLines::appendChatText(const QString& text1, quint32 colour1, const QString& text2, quint32 colour2) {
    if (m_view)
        m_view->appendChatText(text1, colour1, text2, colour2);
    take(QString(), text1, colour1, text2, colour2);
}

void ChatLines::clearBuffers() {
    m_length = 0;
    if (m_view) {
        m_view->clearBuffers();
        return;
    }
    // Without a view the notice is made here, and its length counts from the fresh zero.
    addChatText(QStringLiteral("Every buffer cleared.") + LineEnd, Colour::Notice);
}

qsizetype ChatLines::length() const {
    return m_view ? m_view->length() : m_length;
}

void ChatLines::take(const QString& stamp, const QString& text1, quint32 colour1, const QString& text2,
                     quint32 colour2) {
    m_length += stamp.size() + text1.size() + text2.size();
    if (!stamp.isEmpty()) {
        // A stamp inside an open line stays inside it, as the view prints it.
        if (m_lineOpen)
            takeRun(stamp, Colour::White);
        else
            m_open.stamp = stamp;
    }
    // Set only now, since the stamp's handling depends on the state before this text.
    m_lineOpen = true;
    takeRun(text1, colour1);
    if (!text2.isEmpty())
        takeRun(text2, colour2);
}

void ChatLines::takeRun(const QString& text, quint32 colour) {
    qsizetype from = 0;
    for (;;) {
        // A line ends at "\r\n"; looking for the CR alone is the fastest search.
        qsizetype end = text.indexOf(u'\r', from);
        // A CR without its LF is not a line end and stays in the text.
        while (end >= 0 && text.mid(end, 2) != LineEnd)
            end = text.indexOf(u'\r', end + 1);
        const QString piece = text.mid(from, end < 0 ? -1 : end - from);
        if (!piece.isEmpty())
            m_open.runs.append({piece, colour});
        if (end < 0)
            return;
        // Copied and reset before the signal, so a listener that adds text starts a new line.
        const ChatLine line = m_open;
        m_open = ChatLine();
        m_lineOpen = false;
        emit lineShown(line);
        from = end + LineEnd.size();
        // For "a\r\n" the search resumes at 3, the text's size, so no empty line is opened.
        if (from >= text.size())
            return;
        m_lineOpen = true;
    }
}
