#pragma once

#include "base/ChatSink.h"
#include "platform/TimeStampClock.h"

#include <QList>
#include <QObject>
#include <QString>

// One whole line of the chat view: its time stamp ("[hh:mm:ss] ", empty on a line that was continued
// from one without) and its runs of text, each in its colour, without the line end.
struct ChatLine {
    struct Run {
        QString text;
        quint32 colour = 0;
    };
    QString stamp;
    QList<Run> runs;

    // The runs' text, one after the other.
    QString text() const;
};

// A chat sink that hands every call on to the sink it is given (none in a program without a chat view)
// and puts the pieces together into whole lines, which it tells through lineShown as each one ends. So
// the lines the chat view shows also reach standard output and the program's D-Bus interface. Without a
// sink behind it, clearBuffers prints its notice itself and length() counts what was printed since.
class ChatLines : public QObject, public ChatSink {
    Q_OBJECT
public:
    explicit ChatLines(ChatSink* view = nullptr, QObject* parent = nullptr);

    void addChatText(const QString& text1, quint32 colour1, const QString& text2 = QString(),
                     quint32 colour2 = 0) override;
    void appendChatText(const QString& text1, quint32 colour1, const QString& text2 = QString(),
                        quint32 colour2 = 0) override;
    void clearBuffers() override;
    qsizetype length() const override;

signals:
    void lineShown(const ChatLine& line);

private:
    void take(const QString& stamp, const QString& text1, quint32 colour1, const QString& text2,
              quint32 colour2);
    void takeRun(const QString& text, quint32 colour);

    ChatSink* m_view;
    TimeStampClock m_clock;
    ChatLine m_open;
    bool m_lineOpen = false;
    qsizetype m_length = 0;
};
