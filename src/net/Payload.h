#pragma once

#include <QByteArray>

// Builds the payload of a message to a server, field by field; integers go little-endian. Each call
// returns the builder, so a payload is one expression:
//     Payload().u32(1).string("L").toByteArray()
class Payload {
public:
    Payload& u8(quint8 value);
    Payload& u16(quint16 value);
    Payload& u32(quint32 value);
    // The bytes and one 0 byte.
    Payload& string(const QByteArray& bytes);
    // The bytes as they are.
    Payload& raw(const QByteArray& bytes);

    QByteArray toByteArray() const { return m_bytes; }

private:
    QByteArray m_bytes;
};
