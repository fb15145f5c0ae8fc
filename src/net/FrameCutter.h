#pragma once

#include "net/FrameHeader.h"

#include <QByteArray>

#include <functional>

// Cuts a server's byte stream into whole messages by the length in each header. A message is cut as
// soon as all of it is there, a bare header (the chat server's keep-alive) too, and handed on whole,
// header included. A header whose length no message can have (below the header's size, or above the
// longest) ends the stream: the buffered bytes are dropped, the log says so, and badLength() tells the
// length found.
class FrameCutter {
public:
    using Deliver = std::function<void(const QByteArray& message)>;

    enum class Step {
        Delivered, // one message was handed on
        Waiting,   // what is buffered is not yet a whole message
        BadLength, // a header carried a length no message can have; the buffer was emptied
    };

    explicit FrameCutter(const FrameHeader& header);

    // Appends the bytes and hands on nothing; deliverNext() takes the messages one by one.
    void add(const QByteArray& bytes);
    // Hands on the first whole buffered message, if there is one. The message is taken out of the buffer
    // before it is handed on, so `deliver` may clear or add to the buffer. Should handling the message
    // throw, the log says so and that message alone is left.
    Step deliverNext(const Deliver& deliver);
    // add(), then every whole message; false when a bad length was found.
    bool append(const QByteArray& bytes, const Deliver& deliver);

    void clear();
    qsizetype buffered() const { return m_buffer.size() - m_offset; }
    int badLength() const { return m_badLength; }
    const FrameHeader& header() const { return m_header; }

private:
    FrameHeader m_header;
    QByteArray m_buffer;
    // Start of the bytes not yet handed on; the handed-on ones are removed when bytes are added and
    // they are at least half the buffer.
    qsizetype m_offset = 0;
    int m_badLength = 0;
};
