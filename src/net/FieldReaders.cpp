#include "net/FieldReaders.h"

#include "platform/MessageBox.h"

namespace {

const QString TooFewBytes = QStringLiteral("Subscript out of range");

// The little-endian value of the first `width` bytes; the caller has checked there are that many.
quint32 littleEndian(const QByteArray& data, int width) {
    quint32 value = 0;
    for (int i = width - 1; i >= 0; --i)
        value = (value << 8) | static_cast<quint8>(data.at(i));
    return value;
}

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
    return static_cast<qint32>(littleEndian(data, 4));
}

qint32 readInt32Quiet(const QByteArray& data) {
    if (data.size() < 4)
        return 0;
    return static_cast<qint32>(littleEndian(data, 4));
}

qint32 readInt32Raw(const QByteArray& data) {
    if (data.size() < 4)
        throw FieldReadError(FieldReadError::SubscriptOutOfRange, QStringLiteral("readInt32Raw"), TooFewBytes);
    return static_cast<qint32>(littleEndian(data, 4));
}

qint16 readInt16(const QByteArray& data, MessageBox& messageBox) {
    if (data.size() < 2) {
        messageBox.inform(QStringLiteral("CVI(): String too short"));
        throw FieldReadError(FieldReadError::SubscriptOutOfRange, QStringLiteral("readInt16"), TooFewBytes);
    }
    return static_cast<qint16>(littleEndian(data, 2));
}

QString hexText(const QByteArray& data) {
    static const char Digits[] = "0123456789ABCDEF";
    QString text;
    text.reserve(data.size() * 3);
    for (char c : data) {
        const auto byte = static_cast<quint8>(c);
        text += QLatin1Char(' ');
        text += QLatin1Char(Digits[byte >> 4]);
        text += QLatin1Char(Digits[byte & 0x0F]);
    }
    return text;
}
