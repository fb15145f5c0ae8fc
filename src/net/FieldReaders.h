#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <stdexcept>

class MessageBox;

// A read past the end of a received message, or another failed field read. It ends the handling of
// that one message; the receive loop catches it.
class FieldReadError : public std::runtime_error {
public:
    // The number of a read that needs more bytes than the message holds.
    static constexpr int SubscriptOutOfRange = 9;

    FieldReadError(int number, const QString& source, const QString& description);
    int number() const { return m_number; }
    QString source() const { return m_source; }
    QString description() const { return m_description; }

private:
    int m_number;
    QString m_source;
    QString m_description;
};

// Signed 32-bit from the first 4 bytes; fewer: tells "CVL(): String too short" and yields 0.
qint32 readInt32(const QByteArray& data, MessageBox& messageBox);
// Signed 32-bit from the first 4 bytes; fewer: 0, silently.
qint32 readInt32Quiet(const QByteArray& data);
// Signed 32-bit from the first 4 bytes; fewer: throws FieldReadError.
qint32 readInt32Raw(const QByteArray& data);
// Signed 16-bit from the first 2 bytes; fewer: tells "CVI(): String too short" and throws FieldReadError.
qint16 readInt16(const QByteArray& data, MessageBox& messageBox);
// " FF 0F 00": a blank and two upper-case hex digits per byte.
QString hexText(const QByteArray& data);

// The readers of a message's fields, each given the whole message and a start offset.
// `count` bytes from `start` (-1: to the end), fewer at the end of the message; none for a start
// outside it.
QByteArray bytesAt(const QByteArray& message, qsizetype start, qsizetype count);
// The bytes from `start` up to the next 0 byte; throws FieldReadError (5) when there is none.
QByteArray stringAt(const QByteArray& message, qsizetype start);
// readInt32 and readInt16 of the bytes at `start`; fewer bytes there read as readInt32 and readInt16 say.
qint32 dwordAt(const QByteArray& message, qsizetype start, MessageBox& messageBox);
qint16 wordAt(const QByteArray& message, qsizetype start, MessageBox& messageBox);
// Type code 2: a word, 3: a dword, 8: a string; others raise error 3 "No definition for VarType ".
QVariant fieldAt(int typeCode, const QByteArray& message, qsizetype start, MessageBox& messageBox);
