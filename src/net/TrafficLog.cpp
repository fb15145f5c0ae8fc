#include "net/TrafficLog.h"

#include "net/HexText.h"
#include "net/MessageIds.h"
#include "net/NetLogging.h"

namespace {

using Direction = TrafficLog::Direction;
using Server = FrameHeader::Server;

// A field that the log never shows: `count` bytes from `at`, counted from the start of the frame.
struct Hidden {
    Server server;
    Direction direction;
    quint8 id;
    qsizetype at;
    qsizetype count;
};

constexpr quint8 id(ChatMessageId chat) {
    return static_cast<quint8>(chat);
}
constexpr quint8 id(RealmMessageId realm) {
    return static_cast<quint8>(realm);
}

const Hidden HiddenFields[] = {
    // Client token and server token, then the password's double hash.
    {Server::Chat, Direction::Out, id(ChatMessageId::LogonResponse2), 12, 20},
    // The password's hash, then the account name.
    {Server::Chat, Direction::Out, id(ChatMessageId::CreateAccount2), 4, 20},
    // The client token, then the realm logon hash.
    {Server::Chat, Direction::Out, id(ChatMessageId::LogonRealmEx), 8, 20},
    // The cookie block, address and port, then the ticket block.
    {Server::Chat, Direction::In, id(ChatMessageId::LogonRealmEx), 28, 48},
    // The cookie block, then the ticket block the chat server handed out.
    {Server::Realm, Direction::Out, id(RealmMessageId::Startup), 19, 48},
};

} // namespace

namespace TrafficLog {

QString line(const FrameHeader& header, Direction direction, const QByteArray& frame) {
    const quint8 frameId = frame.size() > header.idAt ? quint8(frame.at(header.idAt)) : 0;
    QString text = QStringLiteral("%1 %2 0x%3, %4 bytes:")
                       .arg(QLatin1String(header.name),
                            direction == Direction::In ? QStringLiteral("in") : QStringLiteral("out"))
                       .arg(QString::number(frameId, 16).rightJustified(2, QLatin1Char('0')).toUpper())
                       .arg(frame.size());
    qsizetype shown = 0;
    for (const Hidden& hidden : HiddenFields) {
        if (hidden.server != header.server || hidden.direction != direction || hidden.id != frameId ||
            hidden.at >= frame.size())
            continue;
        const qsizetype count = qMin(hidden.count, frame.size() - hidden.at);
        text += hexText(frame.mid(shown, hidden.at - shown));
        text += QStringLiteral(" <%1 bytes hidden>").arg(count);
        shown = hidden.at + count;
    }
    text += hexText(frame.mid(shown));
    return text;
}

void log(const FrameHeader& header, Direction direction, const QByteArray& frame) {
    if (lcTraffic().isDebugEnabled())
        qCDebug(lcTraffic).noquote() << line(header, direction, frame);
}

} // namespace TrafficLog
