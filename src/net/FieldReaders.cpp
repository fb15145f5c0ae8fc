/*
 * Decodes little-endian numbers and 0-terminated strings from received bytes. dwordAt() and
 * wordAt() cut a slice with bytesAt() and pass it on, so a field cut short by the end of the
 * message arrives as too few bytes: a dword then reads as 0 after a notice, a word throws after
 * one. fieldAt() picks the reader by type code.
 */
#include "net/FieldReaders.h"

#include "platform/MessageBox.h"

#include <QtEndian>

namespace {

const QString TooFewBytes = QStringLiteral("Subscript out of range");

} // namespace

FieldReadError::FieldReadError(int number, const QString& source, const QString& description)
    : std::runtime_error((source + QStringLiteral(": ") + description).toStdString())
    , m_number(number)
    , m_source(source)
    , m_description(description) {}

qint32 readInt32(const QByteArray& data, MessageBox& messageBox) {
    if (data.size() < 4) {
        messageBox.inform(QStringLiteral("CVL(): String too short"));
        return 0;
    }
    return qFromLittleEndian<qint32>(data.constData());
}

// The caller cannot tell a short read from four 0 bytes.
qint32 readInt32Quiet(const QByteArray& data) {
    if (data.size() < 4)
        return 0;
    return qFromLittleEndian<qint32>(data.constData());
}

qint32 readInt32Raw(const QByteArray& data) {
    if (data.size() < 4)
        throw FieldReadError(FieldReadError::SubscriptOutOfRange, QStringLiteral("readInt32Raw"),
                             TooFewBytes);
    return qFromLittleEndian<qint32>(data.constData());
}

qint16 readInt16(const QByteArray& data, MessageBox& messageBox) {
    if (data.size() < 2) {
        messageBox.inform(QStringLiteral("CVI(): String too short"));
        throw FieldReadError(FieldReadError::SubscriptOutOfRange, QStringLiteral("readInt16"), TooFewBytes);
    }
    // The sign is kept: FF FF gives -1, not 65535.
    return qFromLittleEndian<qint16>(data.constData());
}

QString hexText(const QByteArray& data) {
    static const char Digits[] = "0123456789ABCDEF";
    QString text;
    text.reserve(data.size() * 3);
    for (char c : data) {
        // Where char is signed, 0xF0 would shift to -1 and index outside Digits without this cast.
        const auto byte = static_cast<quint8>(c);
        text += QLatin1Char(' ');
        text += QLatin1Char(Digits[byte >> 4]);
        text += QLatin1Char(Digits[byte & 0x0F]);
    }
    return text;
}

QByteArray bytesAt(const QByteArray& message, qsizetype start, qsizetype count) {
    // A start equal to the size passes and gives an empty array.
    if (start < 0 || start > message.size())
        return QByteArray();
    return message.mid(start, count);
}

QByteArray stringAt(const QByteArray& message, qsizetype start) {
    // indexOf() counts a negative start from the end of the array, so such a start is treated as
    // not found instead.
    const qsizetype end = start >= 0 ? message.indexOf('\0', start) : -1;
    if (end < 0)
        throw FieldReadError(5, QStringLiteral("stringAt"), QStringLiteral("String not terminated"));
    // The 0 byte is left out: with start 5 and the 0 at 7, two bytes return and the next field
    // begins at 8.
    return message.mid(start, end - start);
}

qint32 dwordAt(const QByteArray& message, qsizetype start, MessageBox& messageBox) {
    return readInt32(bytesAt(message, start, 4), messageBox);
}

qint16 wordAt(const QByteArray& message, qsizetype start, MessageBox& messageBox) {
    return readInt16(bytesAt(message, start, 2), messageBox);
}

QVariant fieldAt(int typeCode, const QByteArray& message, qsizetype start, MessageBox& messageBox) {
    switch (typeCode) {
    case 2:
        return wordAt(message, start, messageBox);
    case 3:
        return dwordAt(message, start, messageBox);
    case 8:
        // The string stays undecoded, as a QByteArray in the variant.
        return stringAt(message, start);
    default:
        throw FieldReadError(3, QStringLiteral("fieldAt"),
                             QStringLiteral("No definition for VarType ") + QString::number(typeCode));
    }
}
