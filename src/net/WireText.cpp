/*
 * Converts text between the wire's bytes and QString, trying strict UTF-8 first and falling back
 * to Windows-1252, which accepts any byte.
 */
#include "net/WireText.h"

#include <QStringDecoder>

namespace {

// Windows-1252 at 0x80 to 0x9F; the unused bytes 0x81, 0x8D, 0x8F, 0x90 and 0x9D keep their own value.
constexpr char16_t Cp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

QString fromCp1252(QByteArrayView bytes) {
    QString text(bytes.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        // Where char is signed, 0x80 would be negative without this cast and miss the range below;
        // as 128 it picks entry 0, U+20AC.
        const auto byte = static_cast<quint8>(bytes.at(i));
        text[i] = (byte >= 0x80 && byte <= 0x9F) ? QChar(Cp1252High[byte - 0x80]) : QChar(byte);
    }
    return text;
}

} // namespace

QString textFromWire(QByteArrayView bytes) {
    // Stateless makes a sequence cut off at the end an error instead of keeping it for a next
    // call.
    QStringDecoder utf8(QStringDecoder::Utf8,
                        QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    QString text = utf8(bytes);
    if (!utf8.hasError())
        return text;
    return fromCp1252(bytes);
}

QByteArray textToWire(const QString& text) {
    return text.toUtf8();
}
