#pragma once

#include <QString>

// The end of every line printed in the chat view.
inline const QString LineEnd = QStringLiteral("\r\n");

// Where everything the user is told goes: the chat view, or a test's recording sink.
// Callers end their lines with LineEnd themselves.
class ChatSink {
public:
    virtual ~ChatSink() = default;
    // The time stamp in white, the first text in its colour, then the second text when it is not empty.
    virtual void addChatText(const QString& text1, quint32 colour1, const QString& text2 = QString(),
                             quint32 colour2 = 0) = 0;
    // The same without the time stamp, to continue a line.
    virtual void appendChatText(const QString& text1, quint32 colour1, const QString& text2 = QString(),
                                quint32 colour2 = 0) = 0;
    // Empties the view and the input line, then prints "Every buffer cleared.".
    virtual void clearBuffers() = 0;
    // Length of the view's plain text, "\r\n" counting as two.
    virtual qsizetype length() const = 0;
};
