#pragma once

#include <QByteArray>

#include <functional>

// Cuts the chat server's byte stream into whole messages by the 16-bit length in each header.
class ChatStreamCutter {
public:
    using Deliver = std::function<void(const QByteArray& message)>;

    // Appends the bytes and hands on each whole message while more than 4 bytes are buffered.
    // An exception thrown while one message is handled ends that message only.
    // Returns false when a header carries a length below 4 or of 0x8000 or more: the buffered bytes
    // are dropped then and badLength() tells the length found.
    bool append(const QByteArray& bytes, const Deliver& deliver);
    void clear();
    qsizetype buffered() const { return m_buffer.size() - m_offset; }
    int badLength() const { return m_badLength; }

private:
    QByteArray m_buffer;
    // Start of the bytes not yet handed on; the handed-on ones are removed once per append.
    qsizetype m_offset = 0;
    int m_badLength = 0;
};
