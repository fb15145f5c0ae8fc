#include "realm/RealmSession.h"

#include "base/ChatSink.h"
#include "base/Colours.h"
#include "base/PlainLine.h"
#include "base/ProgramVersion.h"
#include "base/RealmTicket.h"
#include "base/Settings.h"
#include "net/FieldReaders.h"
#include "net/RealmPacketWriter.h"
#include "net/WireText.h"
#include "platform/Shell.h"
#include "realm/RealmWindowSink.h"

namespace {

// Where the fields of a received message start: length (2), id (1), payload.
constexpr qsizetype ResultAt = 3;
constexpr qsizetype MotdTextAt = 4;
constexpr qsizetype CharacterCountAt = 5;
constexpr qsizetype CharacterEntriesAt = 11;
constexpr quint32 CharactersAskedFor = 8;

// A result field of 0: the request succeeded. A message too short for it succeeded at nothing.
bool succeeded(const QByteArray& message) {
    return message.size() >= ResultAt + 4 && readInt32Raw(message.mid(ResultAt, 4)) == 0;
}

} // namespace

RealmSession::RealmSession(Socket& realmSocket, RealmPacketWriter& builder, ChatSink& chat, Shell& shell,
                           const Settings& settings, const RealmTicket& ticket, RealmWindowSink& window,
                           QObject* parent)
    : QObject(parent)
    , m_socket(realmSocket)
    , m_builder(builder)
    , m_chat(chat)
    , m_shell(shell)
    , m_settings(settings)
    , m_ticket(ticket)
    , m_window(window) {
    connect(&m_socket, &Socket::connected, this, &RealmSession::onConnected);
    connect(&m_socket, &Socket::dataArrived, this, &RealmSession::onData);
    connect(&m_socket, &Socket::failed, this, &RealmSession::onFailed);
    connect(&m_socket, &Socket::closedByPeer, this, &RealmSession::onClosedByPeer);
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

quint16 RealmSession::createFlags(const QString& expansion, const QString& hardcore) {
    const QString one = QStringLiteral("1");
    const QString zero = QStringLiteral("0");
    if (expansion == one && hardcore == zero)
        return 0x20;
    if (expansion == zero && hardcore == one)
        return 0x04;
    if (expansion == zero && hardcore == zero)
        return 0x00;
    return 0x24;
}

void RealmSession::send(RealmMessageId id) {
    // A message that cannot go out is dropped with its payload, never sent later in front of another; so
    // is one too long for its frame (a name typed that long), which would otherwise end the program.
    try {
        m_builder.send(m_socket, id);
    } catch (const FrameTooLong&) {
    }
    m_builder.clear();
}

void RealmSession::logOnCharacter(const QString& name) {
    m_builder.insertString(textToWire(name));
    send(RealmMessageId::CharLogon);
}

void RealmSession::createCharacter(const QString& className, const QString& expansion,
                                   const QString& hardcore, const QString& name) {
    m_builder.insertDword(classCode(className));
    m_builder.insertWord(createFlags(expansion, hardcore));
    m_builder.insertString(textToWire(name));
    send(RealmMessageId::CharCreate);
}

void RealmSession::deleteCharacter(const QString& name) {
    m_builder.insertWord(0);
    m_builder.insertString(textToWire(name));
    send(RealmMessageId::CharDelete);
}

void RealmSession::disconnectFromRealm() {
    m_socket.close();
    m_cutter.clear();
    m_wasConnected = false;
    m_chat.addChatText(QStringLiteral("Disconnected from MCP server.") + LineEnd, Colour::Red);
}

void RealmSession::onConnected() {
    m_wasConnected = true;
    m_cutter.clear();
    m_socket.send(QByteArray(1, '\x01'));
    m_shell.setCaption(realmCaption(m_settings.server, m_ticket.address, m_settings.username));
    m_chat.addChatText(QStringLiteral("Connected to MCP server.") + LineEnd, Colour::Green);
    m_builder.insertRaw(m_ticket.cookieBlock);
    m_builder.insertRaw(m_ticket.ticketBlock);
    m_builder.insertString(m_ticket.uniqueName);
    send(RealmMessageId::Startup);
}

void RealmSession::onData() {
    const bool lengthsGood = m_cutter.append(m_socket.readAll(), [this](const QByteArray& message) {
        // A handler may have closed the connection; what the old connection still had is not read.
        if (m_socket.state() == Socket::Connected)
            handleMessage(message);
    });
    if (!lengthsGood)
        dropConnection(QStringLiteral("The MCP server sent a message with the impossible length %1; "
                                      "the connection was closed.")
                           .arg(m_cutter.badLength()));
}

void RealmSession::handleMessage(const QByteArray& message) {
    if (message.size() < 3)
        return;
    switch (static_cast<RealmMessageId>(static_cast<quint8>(message.at(2)))) {
    case RealmMessageId::Startup:
        m_builder.insertDword(CharactersAskedFor);
        send(RealmMessageId::CharList);
        break;
    case RealmMessageId::CharLogon:
        if (succeeded(message)) {
            m_chat.addChatText(QStringLiteral("Logged on to realm character.") + LineEnd, Colour::Green);
            send(RealmMessageId::Motd);
        }
        break;
    case RealmMessageId::Motd:
        // The text runs up to the message's last byte, its 0 byte.
        if (message.size() > MotdTextAt)
            m_chat.addChatText(
                plainLine(textFromWire(message.mid(MotdTextAt, message.size() - MotdTextAt - 1))) + LineEnd,
                Colour::Yellow);
        break;
    case RealmMessageId::CharList:
        onCharacterList(message);
        break;
    case RealmMessageId::CharDelete:
        if (succeeded(message))
            m_chat.addChatText(QStringLiteral("Character deleted from MCP server.") + LineEnd, Colour::Grey);
        break;
    case RealmMessageId::CharCreate:
        if (succeeded(message))
            m_chat.addChatText(QStringLiteral("Character created on MCP server.") + LineEnd, Colour::Grey);
        break;
    }
}

void RealmSession::onCharacterList(const QByteArray& message) {
    if (message.size() <= CharacterCountAt)
        return;
    // The low byte of the number of characters on the account. An account with more characters than were
    // asked for has fewer entries in the message than that: only the whole entries present are listed.
    const int count = static_cast<quint8>(message.at(CharacterCountAt));
    QStringList names;
    qsizetype at = CharacterEntriesAt;
    while (names.size() < count && at < message.size()) {
        const qsizetype nameEnd = message.indexOf('\0', at);
        const qsizetype statstringEnd = nameEnd < 0 ? -1 : message.indexOf('\0', nameEnd + 1);
        if (statstringEnd < 0)
            break;
        names.append(textFromWire(message.mid(at, nameEnd - at)));
        at = statstringEnd + 1;
    }
    m_characters = names;
    m_window.setCharacters(names);

    // A realm server ends the session on a logon for a character the account does not have, so the
    // automatic logon waits for a list that holds the chosen character.
    if (!isYes(m_settings.autoChar))
        return;
    for (const QString& name : names) {
        if (name.compare(m_settings.charName, Qt::CaseInsensitive) == 0) {
            logOnCharacter(name);
            return;
        }
    }
}

void RealmSession::dropConnection(const QString& reason) {
    m_socket.close();
    m_cutter.clear();
    m_chat.addChatText(reason + LineEnd, Colour::Red);
}

void RealmSession::onFailed(Socket::Failure failure, const QString& description) {
    const QString why = Socket::failureText(failure, description);
    const QString what = m_wasConnected ? QStringLiteral("The connection to the MCP server ") +
                                              m_ticket.address + QStringLiteral(" failed: ")
                                        : QStringLiteral("Could not connect to the MCP server ") +
                                              m_ticket.address + QStringLiteral(": ");
    m_wasConnected = false;
    dropConnection(what + why + QLatin1Char('.'));
}

void RealmSession::onClosedByPeer() {
    m_wasConnected = false;
    dropConnection(QStringLiteral("The MCP server closed the connection."));
}
