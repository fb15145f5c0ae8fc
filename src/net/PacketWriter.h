#pragma once

#include <QByteArray>
#include <QVector>

#include <stdexcept>

class Socket;

// Raised before anything is written when a frame would be longer than its signed 16-bit length allows.
class FrameTooLong : public std::overflow_error {
public:
    using std::overflow_error::overflow_error;
};

// The payload accumulator shared by the chat-server writer (ChatPacketWriter) and the realm-server
// writer (RealmPacketWriter). Integers go on the wire little-endian.
class PacketWriter {
public:
    void insertDwords(const QVector<quint32>& values);
    void insertDword(quint32 value);
    void insertWord(quint16 value);
    // Throws std::out_of_range for a value outside 0 to 255; nothing is appended then.
    void insertByte(int value);
    // Two hex digits per group of three characters: "FF 0A 12" appends FF 0A 12.
    void insertHexText(const QByteArray& text);
    // The bytes and one 0 byte.
    void insertString(const QByteArray& bytes);
    // The bytes as they are.
    void insertRaw(const QByteArray& bytes);

    static QByteArray dwordBytes(quint32 value);
    static QByteArray wordBytes(quint16 value);

    void clear();
    const QByteArray& payload() const { return m_payload; }

protected:
    // The length field of a frame of that many bytes; throws FrameTooLong past the signed 16-bit limit.
    static QByteArray frameLength(qsizetype frameLength);

    QByteArray m_payload;
};
