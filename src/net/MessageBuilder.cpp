#include "net/MessageBuilder.h"

#include <stdexcept>

namespace {

// The value of one hexadecimal digit, or -1 for any other character.
int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

void MessageBuilder::InsertDWORDArray(const QVector<quint32>& Data) {
    for (quint32 value : Data)
        InsertDWORD(value);
}

void MessageBuilder::InsertDWORD(quint32 Data) {
    m_payload.append(MakeDWORD(Data));
}

void MessageBuilder::InsertData(const QByteArray& Data) {
    m_payload.append(Data);
}

void MessageBuilder::InsertWORD(quint16 Data) {
    m_payload.append(MakeWORD(Data));
}

void MessageBuilder::InsertBYTE(int Data) {
    if (Data < 0 || Data > 255)
        throw std::out_of_range("InsertBYTE: value outside 0 to 255");
    m_payload.append(static_cast<char>(Data));
}

// Each group of three characters is two hex digits and a separator that is never looked at. The digits
// are read up to the first character that is not one (none read gives 0); a last group may be one digit.
void MessageBuilder::InsertBytes(const QByteArray& Data) {
    QByteArray bytes;
    for (qsizetype i = 0; i < Data.size(); i += 3) {
        int value = 0;
        for (qsizetype j = i; j < qMin(i + 2, Data.size()); ++j) {
            const int digit = HexDigit(Data.at(j));
            if (digit < 0)
                break;
            value = value * 16 + digit;
        }
        bytes.append(static_cast<char>(value));
    }
    m_payload.append(bytes);
}

void MessageBuilder::InsertNTString(const QByteArray& Data) {
    m_payload.append(Data);
    m_payload.append('\0');
}

void MessageBuilder::InsertNonNTString(const QByteArray& Data) {
    m_payload.append(Data);
}

QByteArray MessageBuilder::MakeDWORD(quint32 Value) {
    QByteArray bytes(4, '\0');
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<char>((Value >> (8 * i)) & 0xFF);
    return bytes;
}

QByteArray MessageBuilder::MakeWORD(quint16 Value) {
    QByteArray bytes(2, '\0');
    bytes[0] = static_cast<char>(Value & 0xFF);
    bytes[1] = static_cast<char>(Value >> 8);
    return bytes;
}

void MessageBuilder::Clear() {
    m_payload.clear();
}

QByteArray MessageBuilder::FrameLength(qsizetype frameLength) {
    constexpr qsizetype Largest = 32767;
    if (frameLength > Largest)
        throw FrameTooLong("frame of " + std::to_string(frameLength) + " bytes is longer than 32767");
    return MakeWORD(static_cast<quint16>(frameLength));
}
