/*
 * Appends each field to one byte array, so the order of the calls is the order on the wire.
 */
#include "net/Payload.h"

#include <QtEndian>

Payload& Payload::u8(quint8 value) {
    m_bytes.append(char(value));
    return *this;
}

Payload& Payload::u16(quint16 value) {
    char bytes[2];
    qToLittleEndian(value, bytes);
    // The explicit count keeps 0 bytes in: 5 is appended as 05 00.
    m_bytes.append(bytes, 2);
    return *this;
}

Payload& Payload::u32(quint32 value) {
    char bytes[4];
    qToLittleEndian(value, bytes);
    m_bytes.append(bytes, 4);
    return *this;
}

Payload& Payload::string(const QByteArray& bytes) {
    m_bytes.append(bytes);
    m_bytes.append('\0');
    return *this;
}

Payload& Payload::raw(const QByteArray& bytes) {
    m_bytes.append(bytes);
    return *this;
}
