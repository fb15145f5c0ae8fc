#pragma once

#include <QByteArray>

#include <functional>

// Cuts the realm server's byte stream into whole messages by the 16-bit length at the start of each
// (the length counts itself, the id byte and the payload).
class RealmStreamCutter {
public:
    using Deliver = std::function<void(const QByteArray& message)>;

    static constexpr int HeaderSize = 3;

    // Appends the bytes and hands on each whole message, length field included. An exception thrown
    // while one message is handled ends that message only. Returns false when a length below 3 is found:
    // the buffered bytes are dropped then and badLength() tells the length found.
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
