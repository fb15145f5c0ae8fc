/*
 * Looks up two hex digits per byte, high half first, so 0x0F becomes a blank, 0 and F.
 */
#include "net/HexText.h"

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
