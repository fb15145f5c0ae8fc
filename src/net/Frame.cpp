/*
 * Builds and sends the frames of both servers. Each send() goes through sendFrame(), which checks
 * the connection, builds the frame, hands it to the socket and logs it as traffic only once the
 * socket has accepted it. The id's type selects the layout, while the header passed along serves
 * the logs, so the two must belong to the same server.
 */
#include "net/Frame.h"

#include "net/FrameHeader.h"
#include "net/NetLogging.h"
#include "net/Socket.h"
#include "net/TrafficLog.h"

#include <QtEndian>

namespace {

constexpr char ChatFrameStart = '\xFF';

// Low byte first: 260 (0x0104) becomes 04 01. The cast would cut off higher bits, so build()
// checks the length against Longest beforehand.
QByteArray lengthField(qsizetype length) {
    char bytes[2];
    qToLittleEndian(quint16(length), bytes);
    return QByteArray(bytes, 2);
}

// A socket that is not connected is asked first: a message it would drop is never built.
template <typename Id>
Frame::Result sendFrame(Socket& socket, const FrameHeader& header, Id id, const QByteArray& payload) {
    if (!socket.isConnected()) {
        qCDebug(lcNet, "%s: message 0x%02X not sent: not connected", header.name, unsigned(id));
        return Frame::Result::NotConnected;
    }
    const std::optional<QByteArray> frame = Frame::build(id, payload);
    if (!frame) {
        qCDebug(lcNet, "%s: message 0x%02X of %lld bytes not sent: longer than a frame can be", header.name,
                unsigned(id), static_cast<long long>(payload.size()));
        return Frame::Result::TooLong;
    }
    // The socket can still refuse after the check above; the caller gets the same result for both.
    if (!socket.send(*frame)) {
        qCDebug(lcNet, "%s: message 0x%02X not sent: the socket refused it", header.name, unsigned(id));
        return Frame::Result::NotConnected;
    }
    TrafficLog::log(header, TrafficLog::Direction::Out, *frame);
    return Frame::Result::Sent;
}

} // namespace

std::optional<QByteArray> Frame::build(ChatMessageId id, const QByteArray& payload) {
    // The length counts the 4 bytes ahead of the payload: 10 payload bytes give FF, id, 0E 00.
    const qsizetype length = FrameHeader::chat().size + payload.size();
    if (length > Longest)
        return std::nullopt;
    QByteArray frame;
    frame.reserve(length);
    frame.append(ChatFrameStart).append(char(id)).append(lengthField(length)).append(payload);
    return frame;
}

std::optional<QByteArray> Frame::build(RealmMessageId id, const QByteArray& payload) {
    // Here 3 bytes come first, with no start byte: 10 payload bytes give 0D 00, id.
    const qsizetype length = FrameHeader::realm().size + payload.size();
    if (length > Longest)
        return std::nullopt;
    QByteArray frame;
    frame.reserve(length);
    frame.append(lengthField(length)).append(char(id)).append(payload);
    return frame;
}

Frame::Result Frame::send(Socket& socket, ChatMessageId id, const QByteArray& payload) {
    return sendFrame(socket, FrameHeader::chat(), id, payload);
}

Frame::Result Frame::send(Socket& socket, RealmMessageId id, const QByteArray& payload) {
    return sendFrame(socket, FrameHeader::realm(), id, payload);
}
