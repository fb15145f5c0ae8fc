#include "net/RealmStreamCutter.h"

#include <exception>

// Each message is taken out and the offset moved past it before it is handed on, so a handler that
// clears the cutter or appends to it from inside `deliver` leaves the loop consistent.
bool RealmStreamCutter::append(const QByteArray& bytes, const Deliver& deliver) {
    m_buffer.append(bytes);
    while (m_buffer.size() - m_offset >= 2) {
        const int length = static_cast<quint8>(m_buffer.at(m_offset)) |
                           (static_cast<quint8>(m_buffer.at(m_offset + 1)) << 8);
        if (length < HeaderSize) {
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

void RealmStreamCutter::clear() {
    m_buffer.clear();
    m_offset = 0;
    m_badLength = 0;
}
