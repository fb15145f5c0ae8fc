#pragma once

#include "base/ChatSink.h"

#include <QList>

// A chat sink that keeps every run of text with its colour, for tests to read back.
class RecordingChatSink : public ChatSink {
public:
    struct Run {
        QString text;
        quint32 colour;
        bool operator==(const Run& other) const { return text == other.text && colour == other.colour; }
    };

    void addChatText(const QString& text1, quint32 colour1, const QString& text2 = QString(),
                     quint32 colour2 = 0) override;
    void appendChatText(const QString& text1, quint32 colour1, const QString& text2 = QString(),
                        quint32 colour2 = 0) override;
    void clearBuffers() override;
    qsizetype length() const override;

    // Every run printed, time stamps left out; a time stamp is recorded as a run "[ts] " in white.
    QList<Run> runs;
    int clearCount = 0;
    // The plain text printed, time stamps left out.
    QString text() const;
    // The plain text split into lines (at "\r\n"), time stamps left out; an open last line is kept.
    QStringList lines() const;
    void reset();

private:
    qsizetype m_length = 0;
};
