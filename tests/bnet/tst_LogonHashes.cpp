/*
 * Pins the password hashes of the logon to fixed byte vectors, so that a change of byte order,
 * block handling or token order shows at once. brokenSha1 is checked first on its own; the
 * LogonHashes calls are then compared either with the same vectors or with brokenSha1 run on the
 * bytes they have to hash. Digests are written in two forms: the wire form, which the calls give,
 * and the one with each 4-byte group reversed. The calls that fill an area overwrite the caller's
 * QByteArray, and the tests read tokens and digest back out of it.
 */
#include "bnet/BrokenSha1.h"
#include "bnet/LogonHashes.h"
#include "net/Frame.h"
#include "net/MessageReader.h"
#include "support/FakeSocket.h"

#include <QtTest>

#include <algorithm>

namespace {

QByteArray Hex(const char* text) {
    return QByteArray::fromHex(QByteArray(text));
}

// The 4-byte groups of a wire hash reversed: the form servers keep in their account files.
QByteArray AccountFileForm(const QByteArray& wire) {
    // Each group is reversed by itself and the groups keep their order: ecc80d1d becomes 1d0dc8ec.
    // A digest has 20 bytes, so the loop makes five groups and none is left short.
    QByteArray stored;
    for (qsizetype at = 0; at < wire.size(); at += 4) {
        QByteArray group = wire.mid(at, 4);
        std::reverse(group.begin(), group.end());
        stored += group;
    }
    return stored;
}

// Digest of the lower-case word; it also forms the last 20 of the 28 bytes hashed in the two token
// rows below.
const QByteArray PasswordWire = Hex("ec1e6214356b49f08a35acc464bdd12a9a894880");

} // namespace

class TestLogonHashes : public QObject {
    Q_OBJECT
private slots:
    void vectors_data() {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QByteArray>("wire");
        QTest::addColumn<QByteArray>("accountFile");

        QByteArray alphabet;
        // Eight alphabets make 208 characters, cut to 200: three full blocks of 64 and a last one
        // of 8.
        while (alphabet.size() < 200)
            alphabet += "abcdefghijklmnopqrstuvwxyz";
        alphabet.truncate(200);

        // With no input no block is mixed in, so the digest is the SHA-1 starting state itself,
        // 67452301 and so on, with each word low byte first on the wire.
        QTest::newRow("empty: no block") << QByteArray() << Hex("0123456789abcdeffedcba9876543210f0e1d2c3")
                                         << Hex("67452301efcdab8998badcfe10325476c3d2e1f0");
        QTest::newRow("a") << QByteArray("a") << Hex("932444fe7800c26d519533a00323f859133f516e")
                           << Hex("fe4424936dc20078a033955159f823036e513f13");
        QTest::newRow("password") << QByteArray("password") << PasswordWire
                                  << Hex("1d0dc8ecc058e776258cdab9ff6a10ff1629248e");
        QTest::newRow("password123") << QByteArray("password123")
                                     << Hex("61054a893cb76fb2badc40e0e5224988ca20299d")
                                     << Hex("894a0561b26fb73ce040dcba884922e59d2920ca");
        QTest::newRow("200 characters") << alphabet << Hex("7933c355ee1d4b521a3db2e089ee042f708106e8")
                                        << Hex("55c33379524b1deee0b23d1a2f04ee89e8068170");
        QTest::newRow("64 bytes: one block")
            << QByteArray(64, 'x') << Hex("467ad29499e38a46ac8a84cdc41434db53e081c6")
            << Hex("94d27a46468ae399cd848aacdb3414c4c681e053");
        QTest::newRow("65 bytes: two blocks")
            << QByteArray(65, 'x') << Hex("131687eac7a42496af3dcf03045eea96c0ea7e48")
            << Hex("ea8716139624a4c703cf3daf96ea5e04487eeac0");
        // fromHex skips the space. The tokens stand low byte first, so 0x01020304 is 04030201;
        // with the 20 bytes of the inner digest the input is 28 bytes long.
        QTest::newRow("double hash") << Hex("04030201 efbeadde") + PasswordWire
                                     << Hex("addb212fc5c6a48407c41c0f969126f44f611523")
                                     << Hex("2f21dbad84a4c6c50f1cc407f42691962315614f");
        QTest::newRow("realm hash") << Hex("01000000 78563412") + PasswordWire
                                    << Hex("94f8bd6a328120b3d419a5a2fc4a851ffb133ba8")
                                    << Hex("6abdf894b3208132a2a519d41f854afca83b13fb");
    }
    void vectors() {
        QFETCH(QByteArray, input);
        QFETCH(QByteArray, wire);
        QFETCH(QByteArray, accountFile);
        QCOMPARE(brokenSha1(input), wire);
        QCOMPARE(AccountFileForm(wire), accountFile);
    }

    void passwordIsLowerCasedAsciiOnly_data() {
        QTest::addColumn<QByteArray>("password");
        QTest::addColumn<QByteArray>("hashedAs");
        QTest::newRow("mixed case") << QByteArray("Password123") << QByteArray("password123");
        QTest::newRow("upper case") << QByteArray("PASSWORD") << QByteArray("password");
        // 0xC4 and 0xD6 are capital letters in Latin-1; lower-casing by that table would give 0xE4
        // and 0xF6 and so another hash. Only the Z between them may change.
        QTest::newRow("non-ASCII bytes untouched") << QByteArray("\xC4Z\xD6") << QByteArray("\xC4z\xD6");
        QTest::newRow("empty") << QByteArray() << QByteArray();
    }
    void passwordIsLowerCasedAsciiOnly() {
        QFETCH(QByteArray, password);
        QFETCH(QByteArray, hashedAs);
        QCOMPARE(LogonHashes::passwordHash(password), brokenSha1(hashedAs));

        QByteArray area(20, '\0');
        // Account creation has to follow the same rule as the logon, or an account made with one
        // spelling would not match the hash sent at logon.
        QVERIFY(LogonHashes::accountCreateHash(area, password) != 0);
        QCOMPARE(area, brokenSha1(hashedAs));
    }

    void doubleHashVector() {
        QCOMPARE(LogonHashes::doubleHash(0x01020304, 0xDEADBEEF, LogonHashes::passwordHash("Password")),
                 Hex("addb212fc5c6a48407c41c0f969126f44f611523"));
    }

    void logonFrameForAbc() {
        FakeSocket socket;
        // The length 0x0024 is 36: 4 header bytes, the 28-byte area, and abc with its zero byte,
        // which the explicit size of 4 takes in.
        Frame::send(socket, ChatMessageId::LogonResponse2,
                    LogonHashes::logonArea(0x01020304, 0xDEADBEEF, "password") + QByteArray("abc", 4));
        QCOMPARE(socket.sent, QList<QByteArray>{Hex("FF3A2400 04030201 efbeadde"
                                                    "addb212fc5c6a48407c41c0f969126f44f611523 61626300")});
    }

    void logonAreaCarriesItsOwnClientToken() {
        const quint32 serverToken = 0xDEADBEEF;
        QByteArray area(28, '\0');
        LogonHashes::logonHash(area, serverToken, "PassWord");
        QCOMPARE(area.size(), 28);
        // logonHash picks the client token itself, so the test reads it from the first four bytes
        // and rebuilds the whole area from it. A digest made with another token than the one sent
        // would not match.
        const quint32 clientToken = MessageReader(area).u32();
        QCOMPARE(area.mid(4, 4), Hex("efbeadde"));
        QCOMPARE(area.mid(8), brokenSha1(area.left(8) + PasswordWire));
        QCOMPARE(area, LogonHashes::logonArea(clientToken, serverToken, "password"));
    }

    void clientTokensDiffer() {
        QByteArray first(28, '\0');
        QByteArray second(28, '\0');
        // Server token and password are the same both times, so the first four bytes can differ
        // only through the client token.
        LogonHashes::logonHash(first, 1, "a");
        LogonHashes::logonHash(second, 1, "a");
        QVERIFY(first.left(4) != second.left(4));
    }

    void realmHashBelongsToClientToken1() {
        QByteArray area(20, '\0');
        // No password is passed. The expected digest is that of the "realm hash" row, so the call
        // has to use client token 1 and the hash of the word password.
        LogonHashes::realmLogonHash(area, 0x12345678);
        QCOMPARE(area, Hex("94f8bd6a328120b3d419a5a2fc4a851ffb133ba8"));
    }

    void wronglySizedAreaComesBackAtItsSize_data() {
        QTest::addColumn<int>("given");
        QTest::newRow("empty") << 0;
        QTest::newRow("short") << 5;
        QTest::newRow("long") << 64;
    }
    void wronglySizedAreaComesBackAtItsSize() {
        QFETCH(int, given);
        // Sizes and filler stand for whatever a caller hands in. The calls set the size
        // themselves: 28 for two tokens and a digest, 20 for a digest alone.
        QByteArray logon(given, '\x7F');
        LogonHashes::logonHash(logon, 2, "p");
        QCOMPARE(logon.size(), 28);
        QByteArray realm(given, '\x7F');
        LogonHashes::realmLogonHash(realm, 2);
        QCOMPARE(realm.size(), 20);
        QByteArray single(given, '\x7F');
        LogonHashes::accountCreateHash(single, "p");
        QCOMPARE(single, brokenSha1("p"));
    }
};

// The class with Q_OBJECT lives in a .cpp file, so its generated .moc has to be included here,
// after the class.
QTEST_GUILESS_MAIN(TestLogonHashes)
#include "tst_LogonHashes.moc"
