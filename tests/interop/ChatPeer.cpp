/*
 * Talks to a chat server and a realm server over two sockets, each with its own frame format.
 * Calls only send or start a connection; the answers come through the event loop, where onData()
 * and onRealmData() cut the streams into frames and handle() and handleRealm() act on them. A
 * logon runs from connecting through AuthInfo to LogonResponse2. A character logon starts on the
 * chat socket, whose reply names the realm server and supplies the start-up data, and goes on
 * there through start-up, creation and logon. Outcomes are left in members for the caller to poll,
 * with errors in m_failure.
 */
#include "interop/ChatPeer.h"

#include "bnet/BrokenSha1.h"

#include <QStringList>
#include <QtEndian>

namespace {

// The chat-server messages the peer uses.
constexpr quint8 EnterChat = 0x0A;
constexpr quint8 JoinChannel = 0x0C;
constexpr quint8 ChatCommand = 0x0E;
constexpr quint8 ChatEvent = 0x0F;
constexpr quint8 Ping = 0x25;
constexpr quint8 ReadUserData = 0x26;
constexpr quint8 WriteUserData = 0x27;
constexpr quint8 LogonResponse2 = 0x3A;
constexpr quint8 LogonRealmEx = 0x3E;
constexpr quint8 AuthInfo = 0x50;

// The chat event that puts us in a channel.
constexpr quint8 ChannelEvent = 0x07;
// Joins the named channel, creating it when it is missing.
constexpr quint32 ForcedJoin = 2;
// Any fixed value serves, but the one sent in LogonResponse2 must be the one that went into the
// hash, as the server computes the hash again from it.
constexpr quint32 ClientToken = 0x0BADC0DE;

// The realm server's messages the peer uses, and the parts of the chat server's realm logon reply.
constexpr quint8 RealmStartup = 0x01;
constexpr quint8 RealmCharCreate = 0x02;
constexpr quint8 RealmCharLogon = 0x07;
// The fixed part of the reply: 16 bytes of cookie block, 4 of address, 2 of port, 2 unused and 48
// of ticket block make 72. The unique name starts right after it.
constexpr qsizetype TicketReplySize = 72;

QByteArray dword(quint32 value) {
    QByteArray bytes(4, '\0');
    qToLittleEndian(value, bytes.data());
    return bytes;
}

// Reads 0 when fewer than four bytes are left at this place, so a short payload is never read past
// its end.
quint32 dwordAt(const QByteArray& bytes, qsizetype at) {
    return bytes.size() < at + 4 ? 0 : qFromLittleEndian<quint32>(bytes.constData() + at);
}

// The text from `at` up to its 0 byte; `at` is moved past that byte.
QByteArray stringAt(const QByteArray& bytes, qsizetype& at) {
    // Without a 0 byte the rest of the payload is the text and the position moves to the end, from
    // where further reads give empty texts. For ab, 0, cd read from 0, the first call gives ab and
    // moves to 3, the second gives cd and moves to 5.
    const qsizetype end = bytes.indexOf('\0', at);
    const QByteArray text = bytes.mid(at, (end < 0 ? bytes.size() : end) - at);
    at = end < 0 ? bytes.size() : end + 1;
    return text;
}

QByteArray zeroEnded(const QByteArray& text) {
    return text + QByteArray(1, '\0');
}

// Changes A to Z only; bytes outside ASCII stay as they are, whatever the locale.
QByteArray lowerAscii(QByteArray text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    }
    return text;
}

} // namespace

ChatPeer::ChatPeer(const QString& address, quint16 port, QObject* parent)
    : QObject(parent)
    , m_address(address)
    , m_port(port) {
    connect(&m_socket, &QTcpSocket::readyRead, this, &ChatPeer::onData);
    connect(&m_realmSocket, &QTcpSocket::readyRead, this, &ChatPeer::onRealmData);
    // The single byte selects the protocol and has to go out before the first frame. m_startup is
    // read when the connection is made, so onRealmLogonReply() fills it before it connects.
    connect(&m_realmSocket, &QTcpSocket::connected, this, [this] {
        m_realmSocket.write(QByteArray(1, '\x01'));
        sendRealm(RealmStartup, m_startup);
    });
    connect(&m_socket, &QTcpSocket::connected, this, [this] {
        m_socket.write(QByteArray(1, '\x01'));
        // Protocol 0, platform IX86, product D2XP, version byte 9, language, address, time zone,
        // locale, language id, country.
        send(AuthInfo, dword(0) + QByteArray("68XIPX2D") + dword(9) + dword(0) + dword(0) + dword(0x480) +
                           dword(0x1033) + dword(0x1033) + zeroEnded("USA") + zeroEnded("United States"));
    });
}

void ChatPeer::logOn(const QByteArray& account, const QByteArray& password) {
    m_account = account;
    m_password = password;
    // Back to -1, so that a caller waiting for the answer does not take the status of an earlier
    // logon for it.
    m_logonStatus = -1;
    m_socket.connectToHost(m_address, m_port);
}

void ChatPeer::enterChannel(const QByteArray& channel) {
    // Both messages go out without waiting for a reply between them: the stream keeps their order,
    // so the server sees the chat entered before the join.
    send(EnterChat, zeroEnded(m_account) + zeroEnded(QByteArray()));
    send(JoinChannel, dword(ForcedJoin) + zeroEnded(channel));
}

void ChatPeer::logOnCharacter(const QByteArray& realm, const QByteArray& name) {
    // Kept because the name is needed only later, when handleRealm() creates the character and
    // logs it on.
    m_character = name;
    m_characterOn = false;
    // The server never reads the realm logon hash: zeros serve.
    send(LogonRealmEx, dword(ClientToken) + QByteArray(20, '\0') + zeroEnded(realm));
}

void ChatPeer::say(const QByteArray& line) {
    send(ChatCommand, zeroEnded(line));
}

void ChatPeer::writeProfile(const QList<QByteArray>& keys, const QList<QByteArray>& values) {
    // One account, the number of keys, then an empty account name for our own profile. All keys
    // come first and then all values, paired by position, so both lists need the same length.
    QByteArray payload = dword(1) + dword(quint32(keys.size())) + zeroEnded(QByteArray());
    for (const QByteArray& key : keys)
        payload += zeroEnded(key);
    for (const QByteArray& value : values)
        payload += zeroEnded(value);
    send(WriteUserData, payload);
}

void ChatPeer::requestProfile(const QByteArray& account, const QList<QByteArray>& keys) {
    // The third number is a request id, here the count of replies so far. It is not checked when
    // the reply comes: replies are stored in the order they arrive.
    QByteArray payload =
        dword(1) + dword(quint32(keys.size())) + dword(quint32(profileReplies.size())) + zeroEnded(account);
    for (const QByteArray& key : keys)
        payload += zeroEnded(key);
    send(ReadUserData, payload);
}

bool ChatPeer::received(quint8 id, const QByteArray& user) const {
    for (const Event& event : events) {
        if (event.id == id && event.user == user)
            return true;
    }
    return false;
}

bool ChatPeer::receivedStarting(quint8 id, const QByteArray& user, const QByteArray& textStart) const {
    for (const Event& event : events) {
        if (event.id == id && event.user == user && event.text.startsWith(textStart))
            return true;
    }
    return false;
}

bool ChatPeer::received(quint8 id, const QByteArray& user, const QByteArray& text) const {
    for (const Event& event : events) {
        if (event.id == id && event.user == user && event.text == text)
            return true;
    }
    return false;
}

QString ChatPeer::eventText() const {
    QStringList lines;
    // Id and flags are in hexadecimal, as in: event 07 flags 10. User and text go into one arg()
    // call because it replaces both in a single pass; in separate calls a %4 inside a user name
    // would be taken for a place to fill.
    for (const Event& event : events)
        lines.append(QStringLiteral("event %1 flags %2 user \"%3\" text \"%4\"")
                         .arg(event.id, 2, 16, QLatin1Char('0'))
                         .arg(event.flags, 0, 16)
                         .arg(QString::fromUtf8(event.user), QString::fromUtf8(event.text)));
    return lines.join(QLatin1Char('\n'));
}

void ChatPeer::send(quint8 id, const QByteArray& payload) {
    QByteArray frame(4, '\0');
    frame[0] = char(0xFF);
    frame[1] = char(id);
    // The length counts the four header bytes: a ping with a 4-byte payload goes out as FF 25 08
    // 00 and the payload.
    qToLittleEndian(quint16(payload.size() + 4), frame.data() + 2);
    m_socket.write(frame + payload);
}

void ChatPeer::onData() {
    m_buffer += m_socket.readAll();
    // One read can bring part of a frame or several at once, so complete frames are taken off in a
    // loop and the rest waits in the buffer for the next readyRead.
    while (m_buffer.size() >= 4) {
        const quint16 length = qFromLittleEndian<quint16>(m_buffer.constData() + 2);
        // A length under 4 cannot hold its own header. A length of 0 would also remove nothing
        // from the buffer, and the loop would never end.
        if (quint8(m_buffer.at(0)) != 0xFF || length < 4) {
            m_failure =
                QStringLiteral("broken frame: %1").arg(QString::fromLatin1(m_buffer.left(16).toHex()));
            m_socket.abort();
            return;
        }
        if (m_buffer.size() < length)
            return;
        const quint8 id = quint8(m_buffer.at(1));
        const QByteArray payload = m_buffer.mid(4, length - 4);
        m_buffer.remove(0, length);
        handle(id, payload);
    }
}

void ChatPeer::handle(quint8 id, const QByteArray& payload) {
    switch (id) {
    case Ping:
        // The payload goes back unchanged, as the server expects its own value in the answer.
        send(Ping, payload);
        break;
    case AuthInfo: {
        // The server token follows the logon type; the double hash proves the password with it.
        const quint32 serverToken = dwordAt(payload, 4);
        const QByteArray hash =
            brokenSha1(dword(ClientToken) + dword(serverToken) + brokenSha1(lowerAscii(m_password)));
        send(LogonResponse2, dword(ClientToken) + dword(serverToken) + hash + zeroEnded(m_account));
        break;
    }
    case LogonResponse2:
        m_logonStatus = int(dwordAt(payload, 0));
        break;
    case LogonRealmEx:
        onRealmLogonReply(payload);
        break;
    case ChatEvent: {
        Event event;
        event.id = quint8(dwordAt(payload, 0));
        event.flags = dwordAt(payload, 4);
        // Six 4-byte numbers come before the texts; only the first two, id and flags, are used.
        qsizetype at = 24;
        event.user = stringAt(payload, at);
        event.text = stringAt(payload, at);
        if (event.id == ChannelEvent)
            m_channel = event.text;
        events.append(event);
        break;
    }
    case ReadUserData: {
        QList<QByteArray> values;
        // Skips three numbers: the account count, the key count used as the loop's limit, and the
        // request id.
        qsizetype at = 12;
        for (quint32 key = 0; key < dwordAt(payload, 4); ++key)
            values.append(stringAt(payload, at));
        profileReplies.append(values);
        break;
    }
    default:
        break;
    }
}

void ChatPeer::onRealmLogonReply(const QByteArray& payload) {
    // The reply has to be longer than the fixed part, which also keeps the byte accesses below
    // inside the payload.
    if (payload.size() <= TicketReplySize || dwordAt(payload, 4) != 0) {
        m_failure =
            QStringLiteral("the realm logon was refused: %1").arg(QString::fromLatin1(payload.toHex()));
        return;
    }
    // Cookie block, the realm server's address and port (high byte first) and two unused bytes, the
    // ticket block, the unique name.
    const QString address = QStringLiteral("%1.%2.%3.%4")
                                .arg(quint8(payload.at(16)))
                                .arg(quint8(payload.at(17)))
                                .arg(quint8(payload.at(18)))
                                .arg(quint8(payload.at(19)));
    // High byte first, unlike the other numbers here: the bytes 18 00 mean port 6144, where the
    // usual reading would give 24.
    const quint16 port = qFromBigEndian<quint16>(payload.constData() + 20);
    qsizetype at = TicketReplySize;
    // Leaves out bytes 16 to 23 (address, port and the unused two): 16 and 48 bytes are joined to
    // 64, and the unique name follows.
    m_startup = payload.left(16) + payload.mid(24, 48) + zeroEnded(stringAt(payload, at));
    // Drops what an earlier realm connection may have left, which would shift every frame of the
    // new one.
    m_realmBuffer.clear();
    m_realmSocket.connectToHost(address, port);
}

void ChatPeer::sendRealm(quint8 id, const QByteArray& payload) {
    QByteArray frame(3, '\0');
    // The realm frame has no marker byte: a two-byte length that counts the 3-byte header, then
    // the id.
    qToLittleEndian(quint16(payload.size() + 3), frame.data());
    frame[2] = char(id);
    m_realmSocket.write(frame + payload);
}

void ChatPeer::onRealmData() {
    m_realmBuffer += m_realmSocket.readAll();
    while (m_realmBuffer.size() >= 3) {
        const quint16 length = qFromLittleEndian<quint16>(m_realmBuffer.constData());
        if (length < 3) {
            m_failure = QStringLiteral("broken realm frame: %1")
                            .arg(QString::fromLatin1(m_realmBuffer.left(16).toHex()));
            m_realmSocket.abort();
            return;
        }
        if (m_realmBuffer.size() < length)
            return;
        const quint8 id = quint8(m_realmBuffer.at(2));
        const QByteArray payload = m_realmBuffer.mid(3, length - 3);
        m_realmBuffer.remove(0, length);
        handleRealm(id, payload);
    }
}

void ChatPeer::handleRealm(quint8 id, const QByteArray& payload) {
    const quint32 result = dwordAt(payload, 0);
    switch (id) {
    case RealmStartup:
        if (result != 0) {
            m_failure = QStringLiteral("the realm start-up was refused with %1").arg(result);
            return;
        }
        // Class 1 (sorceress), expansion: a character that exists already is refused, and logged on.
        sendRealm(RealmCharCreate, dword(1) + QByteArray::fromHex("2000") + zeroEnded(m_character));
        break;
    case RealmCharCreate:
        // The result of the creation is not looked at, since a refusal may just mean that the
        // character exists. Whether it can be used shows in the answer to this logon.
        sendRealm(RealmCharLogon, zeroEnded(m_character));
        break;
    case RealmCharLogon:
        if (result == 0)
            m_characterOn = true;
        else
            m_failure = QStringLiteral("the character logon was refused with %1").arg(result);
        break;
    default:
        break;
    }
}
