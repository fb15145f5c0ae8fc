/*
 * Turns a stream that arrives in arbitrary pieces into messages. add() collects the bytes,
 * deliverNext() cuts one message at the read offset, and append() joins the two, repeating until a
 * message is incomplete or a length is bad.
 */
#include "net/ChatStreamCutter.h"

#include <QtEndian>

#include <exception>

namespace {

constexpr qsizetype HeaderSize = 4;
constexpr int LengthLimit = 0x8000;

} // namespace

bool ChatStreamCutter::append(const QByteArray& bytes, const Deliver& deliver) {
    add(bytes);
    Step step = Step::Delivered;
    while (step == Step::Delivered)
        step = deliverNext(deliver);
    return step != Step::BadLength;
}

void ChatStreamCutter::add(const QByteArray& bytes) {
    if (m_offset > 0) {
        m_buffer.remove(0, m_offset);
        m_offset = 0;
    }
    m_buffer.append(bytes);
}

ChatStreamCutter::Step ChatStreamCutter::deliverNext(const Deliver& deliver) {
    if (m_buffer.size() - m_offset < HeaderSize)
        return Step::Waiting;
    // Little-endian and counting the header: FF 25 08 00 reads as 8, so 4 more bytes belong to the
    // message.
    const int length = qFromLittleEndian<quint16>(m_buffer.constData() + m_offset + 2);
    if (length < HeaderSize || length >= LengthLimit) {
        // clear() also zeroes m_badLength, so the length found is stored after it.
        clear();
        m_badLength = length;
        return Step::BadLength;
    }
    if (m_buffer.size() - m_offset < length)
        return Step::Waiting;
    const QByteArray message = m_buffer.mid(m_offset, length);
    m_offset += length;
    if (m_offset == m_buffer.size()) {
        m_buffer.clear();
        m_offset = 0;
    }
    try {
        deliver(message);
    } catch (const std::exception&) {
        // Ends the handling of this message only.
    }
    return Step::Delivered;
}

void ChatStreamCutter::clear() {
    m_buffer.clear();
    m_offset = 0;
    m_badLength = 0;
}
