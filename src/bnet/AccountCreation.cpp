/*
 * Asks the chat server to create an account and acts on its answers to logons and creations. A
 * refused logon, unless the password was wrong, leads to a creation request with the name and
 * password from the settings. A successful creation reply then triggers a new logon through the
 * sendLogon seam, while a failed one ends the connection. Results are reported in the chat view.
 */
#include "bnet/AccountCreation.h"

#include "base/ChatSink.h"
#include "base/Colours.h"
#include "base/Settings.h"
#include "bnet/BnetLogging.h"
#include "bnet/LogonHashes.h"
#include "net/Frame.h"
#include "net/MessageReader.h"
#include "net/Payload.h"
#include "net/Socket.h"
#include "net/WireText.h"

namespace {

// The status follows the 4-byte message header.
constexpr qsizetype StatusOffset = 4;
constexpr int HashSize = 20;

// Logon reply statuses the server tells apart.
constexpr quint8 LogonWrongPassword = 2;

} // namespace

AccountCreation::AccountCreation(Seams seams)
    : m_seams(std::move(seams)) {
    // The test reads the member, since the parameter has already been moved from.
    if (!m_seams.accountCreateHash)
        m_seams.accountCreateHash = &LogonHashes::accountCreateHash;
}

bool AccountCreation::createAccount(const QString& account, const QString& password) {
    QByteArray hash(HashSize, '\0');
    // The hash is made before anything is sent, so a failure here leaves no half-made request with
    // the server.
    if (m_seams.accountCreateHash(hash, textToWire(password)) == 0) {
        m_seams.chat.addChatText(QStringLiteral("Account create failed: result = false!") + LineEnd,
                                 Colour::Red);
        closeConnection();
        return false;
    }
    const QByteArray payload = Payload().raw(hash).string(textToWire(account)).toByteArray();
    const Frame::Result sent = Frame::send(m_seams.chatSocket, ChatMessageId::CreateAccount2, payload);
    if (sent == Frame::Result::TooLong) {
        // The boxes take no name this long; one set otherwise gets here.
        m_seams.chat.addChatText(QStringLiteral("The account name is too long to send.") + LineEnd,
                                 Colour::Red);
    }
    // Only a name that is too long gets its own text above; any other failed send is reported to
    // the caller just by false.
    return sent == Frame::Result::Sent;
}

void AccountCreation::closeConnection() {
    if (m_closeConnection)
        m_closeConnection();
    else
        m_seams.chatSocket.close();
}

QString AccountCreation::createReplyText(quint8 status) {
    switch (status) {
    case 0:
        return QStringLiteral("Account created!");
    case 1:
        return QStringLiteral("Account create failed: name too short!");
    case 2:
        return QStringLiteral("Account create failed: invalid characters!");
    case 3:
        return QStringLiteral("Account create failed: bad words, you bad boy!");
    case 4:
        return QStringLiteral("Account create failed: account exists!");
    default:
        return QStringLiteral("Account create failed: failed!");
    }
}

void AccountCreation::onCreateAccountReply(const QByteArray& message) {
    // The low byte of the status is all that is told apart.
    MessageReader reader(message, StatusOffset);
    // The status is little-endian, so its first byte is the low one: 04 00 00 00 reads as 4,
    // "account exists".
    const quint8 status = reader.u8();
    if (!reader.ok()) {
        qCDebug(lcBnet, "0x3D reply without a status: left");
        return;
    }
    if (status == 0) {
        m_seams.chat.addChatText(createReplyText(status) + LineEnd, Colour::Green);
        // The seam may be empty; the account is then reported as created and no logon follows.
        if (m_seams.sendLogon)
            m_seams.sendLogon();
        return;
    }
    m_seams.chat.addChatText(createReplyText(status) + LineEnd, Colour::Red);
    closeConnection();
}

void AccountCreation::onLogonRefused(quint8 status) {
    if (status == LogonWrongPassword) {
        // The account exists: creating it again could only fail with "account exists".
        m_seams.chat.addChatText(
            QStringLiteral("Battle.net login failed: the password was refused.") + LineEnd, Colour::Red);
        closeConnection();
        return;
    }
    // The reply to this request arrives later in onCreateAccountReply, so the connection has to
    // stay open here.
    m_seams.chat.addChatText(QStringLiteral("Battle.net login failed.") + LineEnd, Colour::Red);
    createAccount(m_seams.settings.username, m_seams.settings.password);
}
