#include "bnet/BnetAuth.h"

#include "bnet/BrokenSha1.h"

#include <QRandomGenerator>

namespace {

// The realm logon hash is that of the password text "password" with client token 1.
constexpr quint32 RealmClientToken = 1;

QByteArray LittleEndian(quint32 value) {
    QByteArray bytes(4, '\0');
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    return bytes;
}

QByteArray AsciiLower(const QByteArray& text) {
    QByteArray lower = text;
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return lower;
}

} // namespace

namespace BnetAuth {

QByteArray PasswordHash(const QByteArray& password) {
    return BrokenSha1(AsciiLower(password));
}

QByteArray DoubleHash(quint32 clientToken, quint32 serverToken, const QByteArray& passwordHash) {
    return BrokenSha1(LittleEndian(clientToken) + LittleEndian(serverToken) + passwordHash);
}

QByteArray LogonArea(quint32 clientToken, quint32 serverToken, const QByteArray& password) {
    return LittleEndian(clientToken) + LittleEndian(serverToken) +
           DoubleHash(clientToken, serverToken, PasswordHash(password));
}

// Each operation replaces the whole area, so an area of the wrong size comes back at the stated size.
qint32 A(QByteArray& hashArea, quint32 serverToken, const QByteArray& password) {
    hashArea = LogonArea(QRandomGenerator::system()->generate(), serverToken, password);
    return 1;
}

qint32 A2(QByteArray& hashArea, quint32 serverToken) {
    hashArea = DoubleHash(RealmClientToken, serverToken, BrokenSha1(QByteArrayLiteral("password")));
    return 1;
}

qint32 X(QByteArray& hashArea, const QByteArray& password) {
    hashArea = PasswordHash(password);
    return 1;
}

} // namespace BnetAuth
