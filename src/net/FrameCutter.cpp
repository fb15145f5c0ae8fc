#include "net/FrameCutter.h"

#include "net/NetLogging.h"
#include "net/TrafficLog.h"

#include <QtEndian>

#include <exception>

FrameCutter::FrameCutter(const FrameHeader& header)
    : m_header(header) {}

bool FrameCutter::append(const QByteArray& bytes, const Deliver& deliver) {
    add(bytes);
    Step step = Step::Delivered;
    while (step == Step::Delivered)
        step = deliverNext(deliver);
    return step != Step::BadLength;
}

void FrameCutter::add(const QByteArray& bytes) {
    // The handed-on bytes are dropped only once they outweigh the rest, so that the bytes still
    // waiting are moved now and then, never on every read: each byte is moved about once on average.
    if (m_offset > 0 && m_offset >= m_buffer.size() - m_offset) {
        m_buffer.remove(0, m_offset);
        m_offset = 0;
    }
    m_buffer.append(bytes);
}

FrameCutter::Step FrameCutter::deliverNext(const Deliver& deliver) {
    if (buffered() < m_header.lengthAt + 2)
        return Step::Waiting;
    const int length = qFromLittleEndian<quint16>(m_buffer.constData() + m_offset + m_header.lengthAt);
    if (length < m_header.size || length > m_header.longest) {
        qCDebug(lcNet, "%s: a header carries the impossible length %d; %lld buffered bytes dropped",
                m_header.name, length, static_cast<long long>(buffered()));
        clear();
        m_badLength = length;
        return Step::BadLength;
    }
    if (buffered() < length)
        return Step::Waiting;
    const QByteArray message = m_buffer.mid(m_offset, length);
    m_offset += length;
    if (m_offset == m_buffer.size()) {
        m_buffer.clear();
        m_offset = 0;
    }
    TrafficLog::log(m_header, TrafficLog::Direction::In, message);
    try {
        deliver(message);
    } catch (const std::exception& error) {
        // Handlers report a short message without throwing; this is a fault, kept to its message.
        qCWarning(lcNet, "%s: handling message 0x%02X failed (%s); the message was left", m_header.name,
                  unsigned(quint8(message.at(m_header.idAt))), error.what());
    }
    return Step::Delivered;
}

void FrameCutter::clear() {
    m_buffer.clear();
    m_offset = 0;
    m_badLength = 0;
}
