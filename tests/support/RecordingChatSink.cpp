/*
 * Stores printed text as coloured runs and keeps a separate length, in which a time stamp counts
 * 11 characters although its recorded run has 5.
 */
#include "support/RecordingChatSink.h"

namespace {
const QString TimeStamp = QStringLiteral("[ts] ");
constexpr qsizetype TimeStampLength = 11; // "[hh:mm:ss] "
} // namespace

void RecordingChatSink::addChatText(const QString& text1, quint32 colour1, const QString& text2,
                                    quint32 colour2) {
    runs.append({TimeStamp, 0xFFFFFF});
    m_length += TimeStampLength;
    appendChatText(text1, colour1, text2, colour2);
}

void RecordingChatSink::appendChatText(const QString& text1, quint32 colour1, const QString& text2,
                                       quint32 colour2) {
    runs.append({text1, colour1});
    m_length += text1.size();
    if (!text2.isEmpty()) {
        runs.append({text2, colour2});
        m_length += text2.size();
    }
}

void RecordingChatSink::clearBuffers() {
    ++clearCount;
    runs.clear();
    m_length = 0;
    // Printed after the reset, so a cleared sink is not empty: its length is 11 + 23 = 34.
    addChatText(QStringLiteral("Every buffer cleared.\r\n"), 0x80000000);
}

qsizetype RecordingChatSink::length() const {
    return m_length;
}

QString RecordingChatSink::text() const {
    QString all;
    for (const Run& run : runs) {
        // A stamp is known by its text alone, whatever run holds it.
        if (run.text != TimeStamp)
            all += run.text;
    }
    return all;
}

QStringList RecordingChatSink::lines() const {
    QStringList result = text().split(QStringLiteral("\r\n"));
    // "a\r\n" splits into "a" and an empty text, and the empty one is dropped.
    if (!result.isEmpty() && result.last().isEmpty())
        result.removeLast();
    return result;
}

void RecordingChatSink::reset() {
    runs.clear();
    clearCount = 0;
    m_length = 0;
}
