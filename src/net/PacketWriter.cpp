#include "net/PacketWriter.h"

#include <QtEndian>

#include <stdexcept>

namespace {

// The value of one hexadecimal digit, or -1 for any other character.
int hexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

void PacketWriter::insertDwords(const QVector<quint32>& values) {
    for (quint32 value : values)
        insertDword(value);
}

void PacketWriter::insertDword(quint32 value) {
    m_payload.append(dwordBytes(value));
}

void PacketWriter::insertWord(quint16 value) {
    m_payload.append(wordBytes(value));
}

void PacketWriter::insertByte(int value) {
    if (value < 0 || value > 255)
        throw std::out_of_range("insertByte: value outside 0 to 255");
    m_payload.append(static_cast<char>(value));
}

// Each group of three characters is two hex digits and a separator that is never looked at. The digits
// are read up to the first character that is not one (none read gives 0); a last group may be one digit.
void PacketWriter::insertHexText(const QByteArray& text) {
    QByteArray bytes;
    for (qsizetype i = 0; i < text.size(); i += 3) {
        int value = 0;
        for (qsizetype j = i; j < qMin(i + 2, text.size()); ++j) {
            const int digit = hexDigit(text.at(j));
            if (digit < 0)
                break;
            value = value * 16 + digit;
        }
        bytes.append(static_cast<char>(value));
    }
    m_payload.append(bytes);
}

void PacketWriter::insertString(const QByteArray& bytes) {
    m_payload.append(bytes);
    m_payload.append('\0');
}

void PacketWriter::insertRaw(const QByteArray& bytes) {
    m_payload.append(bytes);
}

QByteArray PacketWriter::dwordBytes(quint32 value) {
    QByteArray bytes(4, '\0');
    qToLittleEndian(value, bytes.data());
    return bytes;
}

QByteArray PacketWriter::wordBytes(quint16 value) {
    QByteArray bytes(2, '\0');
    qToLittleEndian(value, bytes.data());
    return bytes;
}

void PacketWriter::clear() {
    m_payload.clear();
}

QByteArray PacketWriter::frameLength(qsizetype frameLength) {
    constexpr qsizetype Largest = 32767;
    if (frameLength > Largest)
        throw FrameTooLong("frame of " + std::to_string(frameLength) + " bytes is longer than 32767");
    return wordBytes(static_cast<quint16>(frameLength));
}
