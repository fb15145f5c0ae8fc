#include "bnet/LogonHashes.h"

#include "bnet/BrokenSha1.h"
#include "net/Payload.h"

#include <QRandomGenerator>

namespace {

// The realm logon hash is that of the password text "password" with client token 1.
constexpr quint32 RealmClientToken = 1;

QByteArray asciiLower(const QByteArray& text) {
    QByteArray lower = text;
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return lower;
}

} // namespace

namespace LogonHashes {

QByteArray passwordHash(const QByteArray& password) {
    return brokenSha1(asciiLower(password));
}

QByteArray doubleHash(quint32 clientToken, quint32 serverToken, const QByteArray& passwordHash) {
    return brokenSha1(Payload().u32(clientToken).u32(serverToken).raw(passwordHash).toByteArray());
}

QByteArray logonArea(quint32 clientToken, quint32 serverToken, const QByteArray& password) {
    return Payload()
        .u32(clientToken)
        .u32(serverToken)
        .raw(doubleHash(clientToken, serverToken, passwordHash(password)))
        .toByteArray();
}

// Each operation replaces the whole area, so an area of the wrong size comes back at the stated size.
qint32 logonHash(QByteArray& hashArea, quint32 serverToken, const QByteArray& password) {
    hashArea = logonArea(QRandomGenerator::system()->generate(), serverToken, password);
    return 1;
}

qint32 realmLogonHash(QByteArray& hashArea, quint32 serverToken) {
    hashArea = doubleHash(RealmClientToken, serverToken, brokenSha1(QByteArrayLiteral("password")));
    return 1;
}

qint32 accountCreateHash(QByteArray& hashArea, const QByteArray& password) {
    hashArea = passwordHash(password);
    return 1;
}

} // namespace LogonHashes
