/*
 * Drives the chat-server logon as a chain of socket signals, server replies and two single-shot
 * timers. connectToServer checks the address and the password, onConnected sends the protocol byte
 * and 0x50, onAuthInfo stores the server token that sendLogon hashes, and onLogonReply sets the
 * flag enterChat requires. A socket failure, a close by the peer, the logon timeout and the user's
 * disconnect all pass through closeConnection, whose endConnection resets the per-connection
 * state. The settings are read when each step runs, so a changed name or password takes effect at
 * the next step.
 */
#include "bnet/Logon.h"

#include "base/ChatSink.h"
#include "base/Colours.h"
#include "base/PlainLine.h"
#include "base/ProgramVersion.h"
#include "base/SessionState.h"
#include "base/Settings.h"
#include "base/SharedValues.h"
#include "bnet/BnetLogging.h"
#include "bnet/ChatReceiver.h"
#include "bnet/LogonHashes.h"
#include "net/Frame.h"
#include "net/MessageReader.h"
#include "net/Payload.h"
#include "net/ServerAddress.h"
#include "net/WireText.h"
#include "platform/MessageBox.h"
#include "platform/TickSource.h"

namespace {

// Where the fields of a received message start, header included.
constexpr qsizetype PayloadAt = 4;
// The 0x50 reply's server token, behind the logon type.
constexpr qsizetype TokenAt = 8;

// Why the Server text names no server to connect to, for the user.
QString addressProblemText(const QString& server, ServerAddress::Problem problem) {
    QString why;
    switch (problem) {
    case ServerAddress::Problem::NoHost:
        why = QStringLiteral("names no host: enter host or host:port");
        break;
    case ServerAddress::Problem::BadPort:
        why = QStringLiteral("has no valid port: enter host or host:port (a port from 1 to 65535)");
        break;
    // Empty does not get here from connectToServer, which answers it with a line of its own and
    // returns first.
    case ServerAddress::Problem::None:
    case ServerAddress::Problem::Empty:
    case ServerAddress::Problem::Malformed:
        why = QStringLiteral("is neither host nor host:port: enter one of those");
        break;
    }
    // Each `why` continues the sentence after the quoted server: NoHost for ":6112" reads: The
    // Battle.net server ":6112" names no host: enter host or host:port in the settings, then
    // connect again.
    return QStringLiteral("The Battle.net server \"") + server.trimmed() + QStringLiteral("\" ") + why +
           QStringLiteral(" in the settings, then connect again.");
}

} // namespace

// The settings, session, shared values and the objects in the seams are held by reference, so they
// must outlive this object.
Logon::Logon(const Seams& seams, const Settings& settings, SessionState& session, SharedValues& shared)
    : m_seams(seams)
    , m_settings(settings)
    , m_session(session)
    , m_shared(shared)
    , m_logonTimer(seams.ticks)
    , m_passwordTimer(seams.ticks) {
    m_logonTimer.setSingleShot(true);
    m_logonTimer.setInterval(LogonTimeLimitMs);
    connect(&m_logonTimer, &ClockTimer::timeout, this, &Logon::onLogonTimeout);
    m_passwordTimer.setSingleShot(true);
    m_passwordTimer.setInterval(PasswordWaitLimitMs);
    connect(&m_passwordTimer, &ClockTimer::timeout, this, &Logon::onPasswordWaitTimeout);
    // One socket serves every connection in turn, so its signals are hooked up once here; doing it
    // per connect would run the handlers several times.
    Socket& socket = m_seams.socket;
    connect(&socket, &Socket::connected, this, &Logon::onConnected);
    connect(&socket, &Socket::failed, this, &Logon::onFailed);
    connect(&socket, &Socket::closedByPeer, this, &Logon::onClosedByPeer);
}

QString Logon::notConnectedCaption() {
    return QStringLiteral("Kestrel - [not connected]") + captionVersionSuffix();
}

QString Logon::connectingCaption(const QString& server) {
    return QStringLiteral("Kestrel - [connecting to ") + server + QLatin1Char(']') + captionVersionSuffix();
}

QString Logon::connectedCaption(const QString& server, const QString& account) {
    return QStringLiteral("Kestrel - [") + server + QStringLiteral(" as ") + account + QLatin1Char(']') +
           captionVersionSuffix();
}

void Logon::connectToServer(const QString& server) {
    Socket& socket = m_seams.socket;
    // The earlier connection ends before the new text is looked at, so an empty or malformed
    // server also leaves the user disconnected. endConnection cancels a connect that still waits
    // for its password, so the latest call wins.
    socket.close();
    m_seams.receiver.clear();
    endConnection();
    const ServerAddress address = ServerAddress::fromText(server);
    if (address.problem == ServerAddress::Problem::Empty) {
        emit captionChanged(notConnectedCaption());
        m_seams.chat.addChatText(QStringLiteral("No Battle.net server is set: enter one in Configure > Setup "
                                                "Battle.net, then connect again.") +
                                     LineEnd,
                                 Colour::Red);
        return;
    }
    if (!address.isValid()) {
        emit captionChanged(notConnectedCaption());
        m_seams.chat.addChatText(addressProblemText(server, address.problem) + LineEnd, Colour::Red);
        return;
    }
    // A password already entered in the settings goes ahead of the pending one, and then there is
    // no wait. Otherwise nothing is opened yet: m_server keeps the text for passwordSettled, and
    // m_passwordTimer bounds the wait.
    if (m_session.savedPasswordPending && m_settings.password.isEmpty()) {
        m_server = server;
        m_waitingForPassword = true;
        m_passwordTimer.start();
        emit captionChanged(connectingCaption(server));
        m_seams.chat.addChatText(
            QStringLiteral("Waiting for the saved password from the desktop's keyring...") + LineEnd,
            Colour::Grey);
        return;
    }
    // An empty password in place of the unreadable one could only be refused.
    if (m_session.savedPasswordUnreadable && m_settings.password.isEmpty()) {
        emit captionChanged(notConnectedCaption());
        m_seams.chat.addChatText(
            QStringLiteral("No logon without the password: enter it in the settings, then connect again.") +
                LineEnd,
            Colour::Red);
        return;
    }
    // Both are set before connectToHost because onFailed may run inside that call: it names
    // m_server and picks its wording by m_wasConnected.
    m_server = server;
    m_wasConnected = false;
    emit captionChanged(connectingCaption(server));
    // Said before the connect, which may fail inside the call.
    m_seams.chat.addChatText(QStringLiteral("Connecting to Battle.net server ") + server +
                                 QStringLiteral("...") + LineEnd,
                             Colour::Grey);
    socket.connectToHost(address.host, address.port);
}

void Logon::passwordSettled() {
    // A read that ends with no connect waiting changes nothing here; that includes one ending
    // after the wait timed out or was cancelled by a disconnect.
    if (!m_waitingForPassword)
        return;
    m_waitingForPassword = false;
    m_passwordTimer.stop();
    // The read's own red line said why there is no password.
    if (m_settings.password.isEmpty()) {
        emit captionChanged(notConnectedCaption());
        return;
    }
    // Runs the whole connect again from the address check. The password is not empty now, so
    // neither password test can stop it a second time.
    connectToServer(m_server);
}

// Clearing the flag makes a late passwordSettled do nothing, so no connection starts after the
// user was told there was no logon. The socket needs no closing, since connectToServer closed it
// before the wait began.
void Logon::onPasswordWaitTimeout() {
    m_waitingForPassword = false;
    emit captionChanged(notConnectedCaption());
    m_seams.chat.addChatText(
        QStringLiteral("The desktop's keyring gave no saved password within %1 seconds (it may be locked "
                       "and waiting to be unlocked), so there was no logon: unlock it and connect again, or "
                       "enter the password in the settings.")
                .arg(PasswordWaitLimitMs / 1000) +
            LineEnd,
        Colour::Red);
}

// The caption keeps saying "connecting" until the server accepts the logon.
void Logon::onConnected() {
    m_wasConnected = true;
    m_seams.chat.addChatText(QStringLiteral("Connected to Battle.net!") + LineEnd, Colour::Green);
    m_shared.connectedSince = m_seams.ticks.now();
    // The protocol byte goes out bare, without a frame header, and has to come before the first
    // frame.
    m_seams.socket.send(QByteArray(1, '\x01'));
    sendAuthInfo();
    m_logonTimer.start();
}

// The send's result is not looked at: if no reply comes, the timer that onConnected starts next
// ends the connection.
void Logon::sendAuthInfo() {
    const QByteArray payload = Payload()
                                   .u32(0)          // protocol id
                                   .raw("68XIPX2D") // platform IX86 and product D2XP, each written backwards
                                   .u32(9)          // version byte
                                   .u32(0)          // product language
                                   .u32(0)          // local address
                                   .u32(0x480)      // time-zone bias
                                   .u32(0x1033)     // locale id
                                   .u32(0x1033)     // language id
                                   .string("USA")
                                   .string("United States")
                                   .toByteArray();
    Frame::send(m_seams.socket, ChatMessageId::AuthInfo, payload);
}

bool Logon::sendLogon() {
    // 4 bytes of client token, 4 of server token and 20 of double hash make 28. logonHash replaces
    // the whole array, so the length told below is that of the result.
    QByteArray hash(28, '\0');
    // Needs the token onAuthInfo stored for this connection. The client token is drawn anew on
    // each call, so a second try with the same password sends different bytes.
    LogonHashes::logonHash(hash, m_session.serverToken, textToWire(m_settings.password));
    m_seams.chat.addChatText(QStringLiteral("Length of password hash is %1").arg(hash.size()) + LineEnd,
                             Colour::Notice);
    Socket& socket = m_seams.socket;
    const QByteArray logon = Payload().raw(hash).string(textToWire(m_settings.username)).toByteArray();
    switch (Frame::send(socket, ChatMessageId::LogonResponse2, logon)) {
    case Frame::Result::Sent:
        break;
    case Frame::Result::NotConnected:
        m_seams.chat.addChatText(
            QStringLiteral("Not connected to Battle.net: the logon was not sent.") + LineEnd, Colour::Red);
        return false;
    case Frame::Result::TooLong:
        // The boxes take no name this long; one set otherwise gets here. The connection stays for
        // another try.
        m_seams.chat.addChatText(QStringLiteral("The account name is too long to send.") + LineEnd,
                                 Colour::Red);
        return false;
    }
    // The server owes the logon's answer within the time limit, as it owed the 0x50 reply.
    m_logonTimer.start();
    // The returned true speaks for the logon alone; the results of these two sends are not looked
    // at.
    Frame::send(socket, ChatMessageId::UdpPingResponse, "bnet");
    Frame::send(socket, ChatMessageId::GetIconData, QByteArray());
    return true;
}

// The account name was sent in the logon, which is longer: these messages always fit their frames.
void Logon::enterChat() {
    // A call before the logon was accepted, or a second one on the same connection, sends nothing.
    if (!m_loggedOn || m_session.chatEntered)
        return;
    Socket& socket = m_seams.socket;
    Frame::send(socket, ChatMessageId::EnterChat,
                Payload().string(textToWire(m_settings.username)).string(QByteArray()).toByteArray());
    // The product D2XP written backwards, as in the 0x50 payload.
    Frame::send(socket, ChatMessageId::GetChannelList, "PX2D");
    Frame::send(socket, ChatMessageId::JoinChannel,
                Payload().u32(1).string(textToWire(firstChannel())).toByteArray());
    m_seams.sendChat(QStringLiteral("/join ") + m_settings.home);
    m_shared.lastActivityTime = m_seams.ticks.now();
    // Set before the signal, so a slot sees the chat as entered and a nested enterChat returns at
    // once.
    m_session.chatEntered = true;
    emit chatEntered();
}

// The reason is printed last, below anything the slots of connectionEnded and captionChanged print
// when they run directly.
void Logon::dropConnection(const QString& reason) {
    closeConnection();
    m_seams.chat.addChatText(reason + LineEnd, Colour::Red);
}

void Logon::closeConnection() {
    m_seams.socket.close();
    m_seams.receiver.clear();
    endConnection();
    emit captionChanged(notConnectedCaption());
}

void Logon::disconnectByUser() {
    dropConnection(QStringLiteral("Disconnect from Battle.net."));
}

// The timers must stop here. A connection lost 20 s into the 30 s limit would otherwise leave a
// timeout that hits the next connect 10 s later. The flags are cleared before the signal so that
// slots see the ended state. The signal also comes when nothing was open, as on the first
// connectToServer, and slots have to cope with that. m_server and m_wasConnected are kept.
void Logon::endConnection() {
    m_logonTimer.stop();
    m_passwordTimer.stop();
    m_waitingForPassword = false;
    m_loggedOn = false;
    m_session.chatEntered = false;
    emit connectionEnded();
}

// Fires 30 s after onConnected or after the last logon sent, whichever started the timer later. It
// names m_server, the server of this connect, as the settings may have changed since.
void Logon::onLogonTimeout() {
    dropConnection(QStringLiteral("The Battle.net server ") + m_server +
                   QStringLiteral(" did not answer; the connection was closed."));
}

void Logon::onFailed(Socket::Failure failure, const QString& description) {
    const QString why = Socket::failureText(failure, description);
    // A connection that was made and then broke is told apart from one that never came about.
    const QString what =
        m_wasConnected
            ? QStringLiteral("The connection to Battle.net server ") + m_server + QStringLiteral(" failed: ")
            : QStringLiteral("Could not connect to Battle.net server ") + m_server + QStringLiteral(": ");
    dropConnection(what + why + QLatin1Char('.'));
}

void Logon::onClosedByPeer() {
    dropConnection(QStringLiteral("The Battle.net server ") + m_server +
                   QStringLiteral(" closed the connection."));
}

void Logon::onAuthInfo(const QByteArray& message) {
    // Without its token the reply is left: a logon with any other token could only be refused.
    MessageReader reader(message, TokenAt);
    // Behind 4 header bytes and 4 of logon type, the token fills bytes 8 to 11, so a reply under
    // 12 bytes fails the check.
    const quint32 serverToken = reader.u32();
    if (!reader.ok()) {
        qCDebug(lcBnet, "0x50 reply of %lld bytes without the server token: left",
                static_cast<long long>(message.size()));
        // The logon timer keeps running on this path, so the server has only the rest of its 30 s
        // to send a usable reply.
        m_seams.messageBox.inform(QStringLiteral("CVL(): String too short"));
        return;
    }
    // Stopped before the branch: the account manager waits for the user, who has no time limit,
    // while sendLogon starts the timer afresh.
    m_logonTimer.stop();
    m_session.serverToken = serverToken;
    if (m_settings.accountManager)
        emit accountManagerWanted();
    else
        sendLogon();
}

void Logon::onLogonReply(const QByteArray& message) {
    MessageReader reader(message, PayloadAt);
    const quint8 status = reader.u8();
    if (!reader.ok()) {
        qCDebug(lcBnet, "0x3A reply without a status: left");
        return;
    }
    // A refusal is an answer too, so the timer stops for either status.
    m_logonTimer.stop();
    if (status == 0) {
        // The logon is accepted once per connection, however often the server says yes.
        if (m_loggedOn)
            return;
        // Set before logonAccepted goes out, because a slot that calls enterChat directly would
        // otherwise be turned away by its m_loggedOn test.
        m_loggedOn = true;
        // The account may differ from the one of the connect: the account manager or a creation set it.
        emit captionChanged(connectedCaption(m_settings.server, m_settings.username));
        m_seams.chat.addChatText(QStringLiteral("Battle.net login accepted.") + LineEnd, Colour::Grey);
        emit logonAccepted();
    } else {
        // The connection stays open and the server token stays stored, so sendLogon can be called
        // again with another name or password.
        emit logonRefused(status);
    }
}

void Logon::onEnterChatReply(const QByteArray& message) {
    MessageReader reader(message, PayloadAt);
    const QByteArray uniqueName = reader.string();
    if (!reader.ok()) {
        qCDebug(lcBnet, "0x0A reply without a whole unique name: left");
        return;
    }
    // The name comes from the server, so plainLine turns control characters in it into marks. The
    // reply changes no state: chatEntered was already set when enterChat sent its messages.
    m_seams.chat.addChatText(QStringLiteral("Logged on as ") + plainLine(textFromWire(uniqueName)) + LineEnd,
                             Colour::Grey);
}
