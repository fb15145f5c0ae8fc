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

// The payload accumulator shared by the chat-server builder (PacketBuffer) and the realm-server
// builder (udp). Integers go on the wire little-endian.
class MessageBuilder {
public:
    void InsertDWORDArray(const QVector<quint32>& Data);
    void InsertDWORD(quint32 Data);
    void InsertData(const QByteArray& Data);
    void InsertWORD(quint16 Data);
    // Throws std::out_of_range for a value outside 0 to 255; nothing is appended then.
    void InsertBYTE(int Data);
    // Two hex digits per group of three characters: "FF 0A 12" appends FF 0A 12.
    void InsertBytes(const QByteArray& Data);
    void InsertNTString(const QByteArray& Data);
    void InsertNonNTString(const QByteArray& Data);

    static QByteArray MakeDWORD(quint32 Value);
    static QByteArray MakeWORD(quint16 Value);

    void Clear();
    const QByteArray& payload() const { return m_payload; }

protected:
    // The length field of a frame of that many bytes; throws FrameTooLong past the signed 16-bit limit.
    static QByteArray FrameLength(qsizetype frameLength);

    QByteArray m_payload;
};
