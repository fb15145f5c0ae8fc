#pragma once

#include <QByteArray>

#include <functional>

// Cuts the chat server's byte stream into whole messages by the 16-bit length in each header. A message
// is cut as soon as all of it is there, a bare 4-byte header (a keep-alive) too.
class ChatStreamCutter {
public:
    using Deliver = std::function<void(const QByteArray& message)>;

    enum class Step {
        Delivered, // one message was handed on
        Waiting,   // what is buffered is not yet a whole message
        BadLength, // a header carried a length no message can have; the buffer was emptied
    };

    // Appends the bytes and hands on every whole message. An exception thrown while one message is
    // handled ends that message only. Returns false when a header carries a length below 4 or of
    // 0x8000 or more: the buffered bytes are dropped then and badLength() tells the length found.
    bool append(const QByteArray& bytes, const Deliver& deliver);

    // Appends the bytes and hands on nothing; deliverNext() takes the messages one by one.
    void add(const QByteArray& bytes);
    // Hands on the first whole buffered message, if there is one. The message is taken out of the buffer
    // before it is handed on, so `deliver` may clear or add to the buffer. An exception thrown while
    // the message is handled ends that message only.
    Step deliverNext(const Deliver& deliver);

    void clear();
    qsizetype buffered() const { return m_buffer.size() - m_offset; }
    int badLength() const { return m_badLength; }

private:
    QByteArray m_buffer;
    // Start of the bytes not yet handed on; the handed-on ones are removed when bytes are added.
    qsizetype m_offset = 0;
    int m_badLength = 0;
};
