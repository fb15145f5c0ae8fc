#pragma once

#include <QByteArray>

// The password hashes the chat server checks, filling hash areas the caller makes (all zero bytes of the
// stated size). Passwords are lower-cased byte by byte (ASCII only) before hashing, as servers expect.
namespace LogonHashes {

// 28 bytes: client token, server token (both little-endian) and the 20-byte double hash of the password.
qint32 logonHash(QByteArray& hashArea, quint32 serverToken, const QByteArray& password);
// 20 bytes: the realm logon hash that belongs to client token 1.
qint32 realmLogonHash(QByteArray& hashArea, quint32 serverToken);
// 20 bytes: the single hash of the password. Non-zero when the area was filled.
qint32 accountCreateHash(QByteArray& hashArea, const QByteArray& password);

// The pieces the operations are made of. The single hash, of the password lower-cased:
QByteArray passwordHash(const QByteArray& password);
// The hash of client token, server token (little-endian) and a 20-byte single hash.
QByteArray doubleHash(quint32 clientToken, quint32 serverToken, const QByteArray& passwordHash);
// What A fills in, for a client token of the caller's choice.
QByteArray logonArea(quint32 clientToken, quint32 serverToken, const QByteArray& password);

} // namespace LogonHashes
