#include "net/ChatStreamCutter.h"

#include <QtEndian>

#include <exception>

namespace {

constexpr qsizetype HeaderSize = 4;
constexpr int LengthLimit = 0x8000;

} // namespace

// The offset lives in the object, and each message is taken out and passed before it is handed on, so a
// handler that clears the buffer or appends to it from inside `deliver` leaves the loop consistent.
bool ChatStreamCutter::append(const QByteArray& bytes, const Deliver& deliver) {
    m_buffer.append(bytes);
    while (m_buffer.size() - m_offset > HeaderSize) {
        const int length = qFromLittleEndian<quint16>(m_buffer.constData() + m_offset + 2);
        if (length < HeaderSize || length >= LengthLimit) {
            clear();
            m_badLength = length;
            return false;
        }
        if (m_buffer.size() - m_offset < length)
            break;
        const QByteArray message = m_buffer.mid(m_offset, length);
        m_offset += length;
        try {
            deliver(message);
        } catch (const std::exception&) {
            // Ends the handling of this message only.
        }
    }
    m_buffer.remove(0, m_offset);
    m_offset = 0;
    return true;
}

void ChatStreamCutter::clear() {
    m_buffer.clear();
    m_offset = 0;
    m_badLength = 0;
}
