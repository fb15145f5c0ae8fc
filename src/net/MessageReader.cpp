/*
 * Reads fields in order through take(), which checks the bounds, moves the position and returns
 * where the field starts; the readers decode from there. A -1 from it becomes 0 or empty bytes.
 * Once m_ok is false nothing here sets it back, so later reads fail too.
 */
#include "net/MessageReader.h"

#include <QtEndian>

MessageReader::MessageReader(const QByteArray& message, qsizetype position)
    : m_message(message) {
    skip(position);
}

qsizetype MessageReader::take(qsizetype count) {
    // Comparing with what is left, instead of adding to the position, keeps a huge count from
    // overflowing.
    if (!m_ok || count < 0 || count > remaining()) {
        m_ok = false;
        return -1;
    }
    const qsizetype start = m_position;
    m_position += count;
    return start;
}

qsizetype MessageReader::nextZero() const {
    return m_ok ? m_message.indexOf('\0', m_position) : -1;
}

quint8 MessageReader::u8() {
    const qsizetype at = take(1);
    return at < 0 ? 0 : quint8(m_message.at(at));
}

quint16 MessageReader::u16() {
    const qsizetype at = take(2);
    return at < 0 ? 0 : qFromLittleEndian<quint16>(m_message.constData() + at);
}

quint32 MessageReader::u32() {
    const qsizetype at = take(4);
    return at < 0 ? 0 : qFromLittleEndian<quint32>(m_message.constData() + at);
}

quint16 MessageReader::u16BigEndian() {
    const qsizetype at = take(2);
    return at < 0 ? 0 : qFromBigEndian<quint16>(m_message.constData() + at);
}

QByteArray MessageReader::string() {
    const qsizetype zero = nextZero();
    if (zero < 0) {
        m_ok = false;
        return QByteArray();
    }
    // The 0 byte is taken but not returned: for 61 62 00 at position 0, three bytes are taken and
    // two returned.
    const qsizetype at = take(zero - m_position + 1);
    return m_message.mid(at, zero - at);
}

QByteArray MessageReader::readUntilZero(bool* foundZero) {
    const qsizetype zero = nextZero();
    if (foundZero)
        *foundZero = zero >= 0;
    // A failed reader comes here too and gets empty bytes from rest().
    if (zero < 0)
        return rest();
    return string();
}

QByteArray MessageReader::bytes(qsizetype count) {
    const qsizetype at = take(count);
    return at < 0 ? QByteArray() : m_message.mid(at, count);
}

QByteArray MessageReader::rest() {
    if (!m_ok)
        return QByteArray();
    return bytes(remaining());
}

void MessageReader::skip(qsizetype count) {
    take(count);
}
