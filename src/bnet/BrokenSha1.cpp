/*
 * Computes the 20-byte password digest that Battle.net expects, a changed SHA-1. The input is cut
 * into 64-byte blocks, and processBlock folds each one into five state words, which are written
 * out at the end. Because the state carries over, blocks must be processed in input order.
 */
#include "bnet/BrokenSha1.h"

#include <QtEndian>

#include <array>

namespace {

constexpr int BlockSize = 64;

quint32 rotateLeft(quint32 value, int bits) {
    // Needs 1 to 31 bits, since a shift by 32 is undefined; the callers pass 5 and 30.
    return (value << bits) | (value >> (32 - bits));
}

void processBlock(std::array<quint32, 5>& state, const unsigned char* block) {
    std::array<quint32, 80> w{};
    for (int i = 0; i < 16; ++i)
        w[i] = qFromLittleEndian<quint32>(block + 4 * i);
    for (int i = 16; i < 80; ++i) {
        const quint32 x = w[i - 16] ^ w[i - 8] ^ w[i - 14] ^ w[i - 3];
        // Only the low five bits of x choose the bit to set: x = 35 gives 35 & 31 = 3, so the word
        // is 8.
        w[i] = quint32(1) << (x & 31);
    }

    quint32 a = state[0], b = state[1], c = state[2], d = state[3], e = state[4];
    for (int i = 0; i < 80; ++i) {
        quint32 f, k;
        if (i < 20) {
            f = (b & c) | (~b & d);
            k = 0x5A827999;
        } else if (i < 40) {
            f = b ^ c ^ d;
            k = 0x6ED9EBA1;
        } else if (i < 60) {
            f = (b & c) | (b & d) | (c & d);
            k = 0x8F1BBCDC;
        } else {
            f = b ^ c ^ d;
            k = 0xCA62C1D6;
        }
        const quint32 t = rotateLeft(a, 5) + f + e + k + w[i];
        e = d;
        d = c;
        c = rotateLeft(b, 30);
        b = a;
        a = t;
    }
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
    state[4] += e;
}

} // namespace

QByteArray brokenSha1(const QByteArray& input) {
    std::array<quint32, 5> state = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0};
    for (qsizetype at = 0; at < input.size(); at += BlockSize) {
        // A fresh zeroed block supplies the filling: 70 input bytes make two blocks, the second
        // with 6 bytes of input and 58 zeros.
        std::array<unsigned char, BlockSize> block{};
        const qsizetype size = qMin<qsizetype>(BlockSize, input.size() - at);
        for (qsizetype i = 0; i < size; ++i)
            block[i] = static_cast<unsigned char>(input.at(at + i));
        processBlock(state, block.data());
    }

    QByteArray digest(20, '\0');
    for (int i = 0; i < 5; ++i)
        qToLittleEndian(state[i], digest.data() + 4 * i);
    return digest;
}
