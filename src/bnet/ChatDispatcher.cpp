#include "bnet/ChatDispatcher.h"

#include "client/Client.h"
#include "chat/ChatSink.h"
#include "chat/Colours.h"
#include "net/FieldReaders.h"
#include "net/ChatPacketWriter.h"
#include "net/Socket.h"
#include "net/WireText.h"
#include "platform/Shell.h"

#include <QStringList>

namespace {
const QString LineEnd = QStringLiteral("\r\n");

QByteArray bytesAt(const QByteArray& data, qsizetype start, qsizetype count) {
    if (start < 0 || start > data.size())
        return QByteArray();
    return data.mid(start, count);
}
} // namespace

ChatDispatcher::ChatDispatcher(Client& client)
    : m_client(client) {}

QByteArray ChatDispatcher::stringAt(const QByteArray& data, qsizetype start) const {
    const qsizetype end = start >= 0 ? data.indexOf('\0', start) : -1;
    if (end < 0)
        throw FieldReadError(5, QStringLiteral("stringAt"), QStringLiteral("String not terminated"));
    return data.mid(start, end - start);
}

qint32 ChatDispatcher::dwordAt(const QByteArray& data, qsizetype start) const {
    return readInt32(bytesAt(data, start, 4), m_client.messageBox());
}

qint16 ChatDispatcher::wordAt(const QByteArray& data, qsizetype start) const {
    return readInt16(bytesAt(data, start, 2), m_client.messageBox());
}

QVariant ChatDispatcher::fieldAt(int typeCode, const QByteArray& data, qsizetype start) const {
    switch (typeCode) {
    case 2:
        return wordAt(data, start);
    case 3:
        return dwordAt(data, start);
    case 8:
        return stringAt(data, start);
    default:
        throw FieldReadError(3, QStringLiteral("fieldAt"),
                             QStringLiteral("No definition for VarType ") + QString::number(typeCode));
    }
}

void ChatDispatcher::dispatch(const QByteArray& message, Socket&) {
    // A message too short to carry an id has nothing to act on.
    if (message.size() < 2 || quint8(message.at(0)) != 0xFF)
        return;
    ChatSink& chat = m_client.chat();
    const quint8 id = quint8(message.at(1));
    switch (id) {
    case 0x00:
        m_client.sharedChatWriter().send(m_client.chatSocket(), 0x00);
        break;
    case 0x0A:
        chat.addChatText(QStringLiteral("Logged on as ") + textFromWire(stringAt(message, 4)) +
                             LineEnd,
                         Colour::Grey);
        break;
    case 0x0B:
        onChannelList(message);
        break;
    case 0x0F:
        m_client.HandleChatEvent(message);
        break;
    case 0x25:
        onPing(message);
        break;
    case 0x26:
        m_client.showProfile(message);
        break;
    case 0x2D:
        break;
    case 0x34:
        m_client.shell().showRealmWindow();
        break;
    case 0x3A:
        onLogonResponse(message);
        break;
    case 0x3D:
        m_client.onAccountCreationReply(message);
        break;
    case 0x3E:
        m_client.onRealmLogonReply(message);
        break;
    case 0x46:
        onNews(message);
        break;
    case 0x50:
        onAuthInfo(message);
        break;
    default:
        chat.addChatText(QStringLiteral("Unidentified Packet(hex): "), Colour::Grey,
                         hexText(message) + LineEnd, Colour::Red);
        break;
    }
}

void ChatDispatcher::onChannelList(const QByteArray& message) {
    // The list ends with an empty string, which leaves two empty pieces after the last 0 byte.
    QList<QByteArray> pieces = bytesAt(message, 4, -1).split('\0');
    QStringList channels;
    for (qsizetype i = 0; i + 2 < pieces.size(); ++i)
        channels.append(textFromWire(pieces.at(i)));
    m_client.shell().setChannelList(channels);
}

void ChatDispatcher::onPing(const QByteArray& message) {
    if (isYes(m_client.settings.lagPlugIcon))
        return;
    ChatPacketWriter answer;
    answer.insertRaw(bytesAt(message, 4, 4));
    answer.send(m_client.chatSocket(), 0x25);
}

void ChatDispatcher::onLogonResponse(const QByteArray& message) {
    if (message.size() < 5)
        throw FieldReadError(9, QStringLiteral("dispatch"), QStringLiteral("Logon reply without a status"));
    if (message.at(4) == 0) {
        m_client.chat().addChatText(QStringLiteral("Battle.net login accepted.") + LineEnd, Colour::Grey);
        m_client.logon().enterChat();
    } else {
        m_client.chat().addChatText(QStringLiteral("Battle.net login failed.") + LineEnd, Colour::Red);
        m_client.createAccount(m_client.settings.username, m_client.settings.password);
    }
}

void ChatDispatcher::onNews(const QByteArray& message) {
    const QList<QByteArray> pieces = bytesAt(message, 21, -1).split('\n');
    for (qsizetype i = 0; i + 1 < pieces.size(); ++i)
        m_client.chat().addChatText(QStringLiteral("News: ") + textFromWire(pieces.at(i)) + LineEnd,
                                    Colour::Yellow);
}

void ChatDispatcher::onAuthInfo(const QByteArray& message) {
    m_client.session.serverToken = quint32(dwordAt(message, 8));
    if (isYes(m_client.settings.accountManager))
        m_client.shell().showAccountManager();
    else
        m_client.logon().sendLogon();
}
