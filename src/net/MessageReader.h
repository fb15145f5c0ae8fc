#pragma once

#include <QByteArray>

// A bounded cursor over one received message. Each read takes its field at the position and moves past
// it; integers are little-endian unless named otherwise. A read that needs more bytes than are left is
// short: it takes nothing, ok() turns false for good, and it and every later read give 0 or empty bytes,
// so a handler reads its fields one after the other and looks at ok() once. The reader never shows or
// throws anything: what the user sees of a short message is the handler's to decide.
class MessageReader {
public:
    // Starts at `position`; a position past the end is a short read.
    explicit MessageReader(const QByteArray& message, qsizetype position = 0);

    quint8 u8();
    quint16 u16();
    quint32 u32();
    // A 16-bit value with its high byte first (network byte order).
    quint16 u16BigEndian();
    // The bytes up to the next 0 byte, which is taken too; short when no 0 byte follows.
    QByteArray string();
    // The bytes up to the next 0 byte (taken too) or to the end of the message; never short.
    // `foundZero`, when given, tells whether a 0 byte ended them.
    QByteArray readUntilZero(bool* foundZero = nullptr);
    QByteArray bytes(qsizetype count);
    // Everything left; never short.
    QByteArray rest();
    void skip(qsizetype count);

    bool ok() const { return m_ok; }
    bool atEnd() const { return m_position == m_message.size(); }
    qsizetype position() const { return m_position; }
    qsizetype remaining() const { return m_message.size() - m_position; }

private:
    // Moves past `count` bytes and returns where they start; -1, and the reader fails, when fewer are left.
    qsizetype take(qsizetype count);
    // Where the next 0 byte is, or -1. The only search for a 0 byte in what a server sends.
    qsizetype nextZero() const;

    QByteArray m_message;
    qsizetype m_position = 0;
    bool m_ok = true;
};
