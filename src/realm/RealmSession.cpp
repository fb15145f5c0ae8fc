#include "realm/RealmSession.h"

#include "base/ChatSink.h"
#include "base/Colours.h"
#include "base/PlainLine.h"
#include "base/ProgramVersion.h"
#include "base/RealmTicket.h"
#include "base/Settings.h"
#include "net/Frame.h"
#include "net/MessageReader.h"
#include "net/Payload.h"
#include "net/WireText.h"
#include "realm/RealmLogging.h"

namespace {

// Where the fields of a received message start: length (2), id (1), payload.
constexpr qsizetype IdAt = 2;
constexpr qsizetype ResultAt = 3;
constexpr qsizetype MotdTextAt = 4;
constexpr qsizetype CharacterCountAt = 5;
// Between the count's low byte and the entries: its upper bytes and the number of entries, neither read.
constexpr qsizetype UnreadBeforeEntries = 5;
constexpr quint32 CharactersAskedFor = 8;

// A character creation's results other than 0 that PvPGN's realm server and Battle.net give.
constexpr quint32 CreateNameTaken = 0x14; // PvPGN answers this for a name it does not allow, too
constexpr quint32 CreateNameNotAllowed = 0x15;

// "0x0C": a result as the realm protocol's lists give it.
QString hexStatus(quint32 status) {
    return QStringLiteral("0x") + QStringLiteral("%1").arg(status, 2, 16, QLatin1Char('0')).toUpper();
}

// A result field of 0: the request succeeded. A message too short for it succeeded at nothing.
bool succeeded(const QByteArray& message) {
    MessageReader reader(message, ResultAt);
    const quint32 result = reader.u32();
    if (!reader.ok())
        qCDebug(lcRealm, "a reply of %lld bytes without its result", static_cast<long long>(message.size()));
    return reader.ok() && result == 0;
}

} // namespace

RealmSession::RealmSession(Socket& realmSocket, ChatSink& chat, const Settings& settings,
                           const RealmTicket& ticket, const TickSource& ticks, QObject* parent)
    : QObject(parent)
    , m_socket(realmSocket)
    , m_chat(chat)
    , m_settings(settings)
    , m_ticket(ticket)
    , m_receiver(realmSocket, FrameHeader::realm(),
                 [this](const QByteArray& message) { handleMessage(message); })
    , m_answerTimer(ticks) {
    connect(&m_socket, &Socket::connected, this, &RealmSession::onConnected);
    connect(&m_socket, &Socket::failed, this, &RealmSession::onFailed);
    connect(&m_socket, &Socket::closedByPeer, this, &RealmSession::onClosedByPeer);
    connect(&m_receiver, &ReceiveLoop::impossibleLength, this, [this](int length) {
        dropConnection(QStringLiteral("The MCP server sent a message with the impossible length %1; "
                                      "the connection was closed.")
                           .arg(length));
    });
    connect(&m_receiver, &ReceiveLoop::turnEnded, this, &RealmSession::updateAnswerTimer);
    m_answerTimer.setSingleShot(true);
    m_answerTimer.setInterval(AnswerTimeLimitMs);
    connect(&m_answerTimer, &ClockTimer::timeout, this, [this] {
        dropConnection(m_started ? QStringLiteral("The MCP server ") + m_ticket.address +
                                       QStringLiteral(" left a message half sent; the connection was closed.")
                                 : QStringLiteral("The MCP server ") + m_ticket.address +
                                       QStringLiteral(" did not answer; the connection was closed."));
    });
    registerHandlers();
}

void RealmSession::connectToServer() {
    m_socket.close();
    endConnection();
    m_socket.connectToHost(m_ticket.address, m_ticket.port);
}

void RealmSession::endConnection() {
    m_receiver.clear();
    m_answerTimer.stop();
    m_wasConnected = false;
    m_started = false;
}

void RealmSession::updateAnswerTimer() {
    const bool owed = m_socket.isConnected() && (!m_started || m_receiver.waiting() > 0);
    if (!owed)
        m_answerTimer.stop();
    else if (!m_answerTimer.isActive())
        m_answerTimer.start();
}

QString RealmSession::realmCaption(const QString& server, const QString& realmAddress,
                                   const QString& account) {
    return QStringLiteral("Kestrel - [") + server + QLatin1Char('(') + realmAddress +
           QStringLiteral(") as ") + account + QLatin1Char(']') + captionVersionSuffix();
}

quint32 RealmSession::classCode(const QString& className) {
    static const QStringList Classes = {
        QStringLiteral("Amazon"),   QStringLiteral("Sorceress"), QStringLiteral("Necromancer"),
        QStringLiteral("Paladin"),  QStringLiteral("Barbarian"), QStringLiteral("Druid"),
        QStringLiteral("Assassin"),
    };
    const qsizetype code = Classes.indexOf(className);
    return code < 0 ? 0 : quint32(code);
}

quint16 RealmSession::createFlags(bool expansion, bool hardcore) {
    return quint16((expansion ? 0x20 : 0x00) | (hardcore ? 0x04 : 0x00));
}

QString RealmSession::creationRefusedText(const QString& name, quint32 status) {
    QString text = QStringLiteral("The MCP server did not create the character");
    if (!name.isEmpty())
        text += QLatin1Char(' ') + name;
    switch (status) {
    case CreateNameTaken:
        return text + QStringLiteral(": the name is in use or not allowed.");
    case CreateNameNotAllowed:
        return text + QStringLiteral(": the name is not allowed.");
    default:
        return text + QStringLiteral(" (status ") + hexStatus(status) + QStringLiteral(").");
    }
}

QString RealmSession::autoCharMissingText(const QString& name, const QString& account) {
    if (name.isEmpty())
        return QStringLiteral("AutoChar is on but names no character: no character was logged on.");
    return QStringLiteral("The character ") + name + QStringLiteral(" is not on the account ") + account +
           QStringLiteral(": it was not logged on.");
}

void RealmSession::send(RealmMessageId id, const QByteArray& payload) {
    // A message that cannot go out is dropped, never sent later. Only the character requests carry text
    // of the user's, so only a character name can make one too long for its frame.
    if (Frame::send(m_socket, id, payload) == Frame::Result::TooLong)
        m_chat.addChatText(QStringLiteral("The character name is too long to send.") + LineEnd, Colour::Red);
}

void RealmSession::logOnCharacter(const QString& name) {
    if (m_socket.isConnected())
        m_loggingOn.append(name);
    send(RealmMessageId::CharLogon, Payload().string(textToWire(name)).toByteArray());
}

void RealmSession::createCharacter(const QString& className, bool expansion, bool hardcore,
                                   const QString& name) {
    // The reply names no character: the names of the creations in flight are kept in order.
    if (m_socket.isConnected())
        m_creating.append(name);
    send(RealmMessageId::CharCreate, Payload()
                                         .u32(classCode(className))
                                         .u16(createFlags(expansion, hardcore))
                                         .string(textToWire(name))
                                         .toByteArray());
}

void RealmSession::deleteCharacter(const QString& name) {
    send(RealmMessageId::CharDelete, Payload().u16(0).string(textToWire(name)).toByteArray());
}

void RealmSession::disconnectFromRealm() {
    m_socket.close();
    endConnection();
    m_chat.addChatText(QStringLiteral("Disconnected from MCP server.") + LineEnd, Colour::Red);
    emit disconnectedByUser();
    emit connectionEnded();
}

void RealmSession::onConnected() {
    endConnection();
    m_wasConnected = true;
    m_creating.clear();
    m_loggingOn.clear();
    m_autoCharPending = m_settings.autoChar;
    m_socket.send(QByteArray(1, '\x01'));
    emit captionChanged(realmCaption(m_settings.server, m_ticket.address, m_settings.username));
    m_chat.addChatText(QStringLiteral("Connected to MCP server.") + LineEnd, Colour::Green);
    send(RealmMessageId::Startup, Payload()
                                      .raw(m_ticket.cookieBlock)
                                      .raw(m_ticket.ticketBlock)
                                      .string(m_ticket.uniqueName)
                                      .toByteArray());
    updateAnswerTimer();
}

void RealmSession::registerHandlers() {
    const auto set = [this](RealmMessageId id, Handler handler) {
        m_handlers[static_cast<quint8>(id)] = handler;
    };
    set(RealmMessageId::Startup, &RealmSession::onStartup);
    set(RealmMessageId::CharCreate, &RealmSession::onCharacterCreated);
    set(RealmMessageId::CharLogon, &RealmSession::onCharacterLogon);
    set(RealmMessageId::CharDelete, &RealmSession::onCharacterDeleted);
    set(RealmMessageId::Motd, &RealmSession::onMessageOfTheDay);
    set(RealmMessageId::CharList, &RealmSession::onCharacterList);
}

void RealmSession::handleMessage(const QByteArray& message) {
    MessageReader reader(message, IdAt);
    const quint8 id = reader.u8();
    if (!reader.ok()) {
        qCDebug(lcRealm, "a message of %lld bytes without an id: left",
                static_cast<long long>(message.size()));
        return;
    }
    if (const Handler handler = m_handlers[id])
        (this->*handler)(message);
    else
        qCDebug(lcRealm, "message 0x%02X has no handler: left", unsigned(id));
}

void RealmSession::onStartup(const QByteArray& message) {
    // A refused start-up (a realm server not yet linked to its chat server answers so) ends the session:
    // the realm server answers nothing else on it.
    MessageReader reader(message, ResultAt);
    const quint32 result = reader.u32();
    if (!reader.ok()) {
        dropConnection(QStringLiteral("The MCP server answered the realm logon without a result; the "
                                      "connection was closed."));
        return;
    }
    if (result != 0) {
        dropConnection(QStringLiteral("The MCP server refused the realm logon (status ") + hexStatus(result) +
                       QStringLiteral(")."));
        return;
    }
    m_started = true;
    emit sessionStarted();
    send(RealmMessageId::CharList, Payload().u32(CharactersAskedFor).toByteArray());
}

void RealmSession::onCharacterCreated(const QByteArray& message) {
    const QString name = m_creating.isEmpty() ? QString() : m_creating.takeFirst();
    MessageReader reader(message, ResultAt);
    const quint32 result = reader.u32();
    if (!reader.ok()) {
        qCDebug(lcRealm, "a reply of %lld bytes without its result", static_cast<long long>(message.size()));
        return;
    }
    if (result != 0) {
        m_chat.addChatText(creationRefusedText(plainLine(name), result) + LineEnd, Colour::Red);
        return;
    }
    m_chat.addChatText(QStringLiteral("Character created on MCP server.") + LineEnd, Colour::Grey);
    // The list asked for again shows the new character in the realm window.
    send(RealmMessageId::CharList, Payload().u32(CharactersAskedFor).toByteArray());
}

void RealmSession::onCharacterLogon(const QByteArray& message) {
    const QString name = m_loggingOn.isEmpty() ? QString() : m_loggingOn.takeFirst();
    MessageReader reader(message, ResultAt);
    const quint32 result = reader.u32();
    if (!reader.ok()) {
        qCDebug(lcRealm, "a reply of %lld bytes without its result", static_cast<long long>(message.size()));
        emit characterLogonFailed();
        return;
    }
    if (result != 0) {
        QString text = QStringLiteral("The MCP server refused the logon of the character");
        if (!name.isEmpty())
            text += QLatin1Char(' ') + plainLine(name);
        m_chat.addChatText(text + QLatin1Char('.') + LineEnd, Colour::Red);
        emit characterLogonFailed();
        return;
    }
    m_chat.addChatText(QStringLiteral("Logged on to realm character.") + LineEnd, Colour::Green);
    send(RealmMessageId::Motd, QByteArray());
    emit characterLoggedOn(name);
}

void RealmSession::onCharacterDeleted(const QByteArray& message) {
    if (succeeded(message))
        m_chat.addChatText(QStringLiteral("Character deleted from MCP server.") + LineEnd, Colour::Grey);
}

void RealmSession::onMessageOfTheDay(const QByteArray& message) {
    // The text runs up to the message's last byte, its 0 byte.
    MessageReader reader(message, MotdTextAt);
    if (!reader.ok() || reader.atEnd()) {
        qCDebug(lcRealm, "0x12 without a text: left");
        return;
    }
    const QByteArray text = reader.bytes(reader.remaining() - 1);
    m_chat.addChatText(plainLine(textFromWire(text)) + LineEnd, Colour::Yellow);
}

void RealmSession::onCharacterList(const QByteArray& message) {
    MessageReader reader(message, CharacterCountAt);
    // The low byte of the number of characters on the account. An account with more characters than were
    // asked for has fewer entries in the message than that: only the whole entries present are listed.
    const int count = reader.u8();
    if (!reader.ok()) {
        qCDebug(lcRealm, "0x17 without a count: left");
        return;
    }
    reader.skip(UnreadBeforeEntries);
    QStringList names;
    while (names.size() < count && reader.ok() && !reader.atEnd()) {
        const QByteArray name = reader.string();
        reader.string(); // the statstring
        if (reader.ok())
            names.append(textFromWire(name));
    }
    m_characters = names;
    emit charactersChanged(names);

    // A realm server ends the session on a logon for a character the account does not have, so the
    // automatic logon looks for the chosen character in the session's first list, and says so when the
    // account does not have it. Later lists (after a creation) are the window's alone.
    if (!m_autoCharPending)
        return;
    m_autoCharPending = false;
    for (const QString& name : names) {
        if (name.compare(m_settings.charName, Qt::CaseInsensitive) == 0) {
            logOnCharacter(name);
            return;
        }
    }
    m_chat.addChatText(autoCharMissingText(plainLine(m_settings.charName), m_settings.username) + LineEnd,
                       Colour::Red);
    emit characterLogonFailed();
}

void RealmSession::dropConnection(const QString& reason) {
    m_socket.close();
    const bool started = m_started;
    endConnection();
    m_chat.addChatText(reason + LineEnd, Colour::Red);
    if (!started)
        emit realmLogonFailed();
    emit connectionEnded();
}

void RealmSession::onFailed(Socket::Failure failure, const QString& description) {
    const QString why = Socket::failureText(failure, description);
    const QString what = m_wasConnected ? QStringLiteral("The connection to the MCP server ") +
                                              m_ticket.address + QStringLiteral(" failed: ")
                                        : QStringLiteral("Could not connect to the MCP server ") +
                                              m_ticket.address + QStringLiteral(": ");
    dropConnection(what + why + QLatin1Char('.'));
}

void RealmSession::onClosedByPeer() {
    dropConnection(QStringLiteral("The MCP server closed the connection."));
}
