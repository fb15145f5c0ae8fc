#include "chat/ChatEvents.h"

#include "base/ChatSink.h"
#include "base/Colours.h"
#include "base/PlainLine.h"
#include "base/Settings.h"
#include "base/SharedValues.h"
#include "chat/AutoClear.h"
#include "chat/ProductDescription.h"
#include "chat/UserListModel.h"
#include "net/MessageIds.h"
#include "net/MessageReader.h"
#include "net/WireText.h"
#include "platform/MessageBox.h"
#include "settings/Filters.h"

namespace {

// Colours of this view that no other part uses.
constexpr quint32 WhisperGrey = 0x969696;    // whispered text, both directions
constexpr quint32 JoinLeaveGreen = 0x008000; // join and leave lines

// Flag values compared whole.
constexpr quint32 OperatorOnly = 0x02;
constexpr quint32 SquelchedOnly = 0x20;
// The operator's flag bit.
constexpr quint32 OperatorFlag = 0x02;

// Channel flag bits.
constexpr quint32 ChannelPublic = 0x01;
constexpr quint32 ChannelModerated = 0x02;
constexpr quint32 ChannelProductSpecific = 0x04;
constexpr quint32 ChannelChatless = 0x08;

// Where the fields start, header included.
constexpr qsizetype IdOffset = 4;
// The address, account number and registration authority between the ping and the name are not read.
constexpr qsizetype UnreadBeforeName = 12;

constexpr qsizetype HeaderSize = 4;

QString channelKind(quint32 flags) {
    if (flags & ChannelChatless)
        return QStringLiteral("chatless channel");
    if (flags & ChannelModerated)
        return QStringLiteral("moderated channel");
    if (flags & ChannelProductSpecific)
        return QStringLiteral("product-specific channel");
    if (flags & ChannelPublic)
        return QStringLiteral("public channel");
    return QStringLiteral("private channel");
}

} // namespace

ChatEvent parseChatEvent(const QByteArray& message, MessageBox& messageBox) {
    ChatEvent event;
    MessageReader reader(message, IdOffset);
    event.id = static_cast<quint8>(reader.u32() & 0xFF);
    event.flags = reader.u32();
    // Of the fields, only missing flags are told: the user list and the lines depend on them.
    if (!reader.ok())
        messageBox.inform(QStringLiteral("CVL(): String too short"));
    event.ping = qint32(reader.u32());
    reader.skip(UnreadBeforeName);
    const QByteArray name = reader.readUntilZero();
    event.userName = textFromWire(name);
    event.textBytes = reader.readUntilZero();
    event.text = textFromWire(event.textBytes);
    return event;
}

QString accountName(const QString& userName) {
    const qsizetype star = userName.indexOf(QLatin1Char('*'));
    if (star < 0)
        return userName;
    const qsizetype next = userName.indexOf(QLatin1Char('*'), star + 1);
    return userName.mid(star + 1, next < 0 ? -1 : next - star - 1);
}

ChatEvents::ChatEvents(ChatSink& chat, const Settings& settings, SharedValues& shared, const Filters& filters,
                       UserListModel& users, MessageBox& messageBox)
    : m_chat(chat)
    , m_settings(settings)
    , m_shared(shared)
    , m_filters(filters)
    , m_users(users)
    , m_messageBox(messageBox) {}

void ChatEvents::handle(const QByteArray& message) {
    if (message.size() < HeaderSize)
        return;
    const ChatEvent event = parseChatEvent(message, m_messageBox);
    const QString account = accountName(event.userName);
    switch (static_cast<ChatEventId>(event.id)) {
    case ChatEventId::ShowUser:
        onShowUser(event, account);
        break;
    case ChatEventId::Join:
        onJoin(event, account);
        break;
    case ChatEventId::Leave:
        onLeave(account);
        break;
    case ChatEventId::Whisper:
        onWhisper(event, account);
        break;
    case ChatEventId::Talk:
        onTalk(event, account);
        break;
    case ChatEventId::Channel:
        onChannel(event);
        break;
    case ChatEventId::UserFlags:
        onUserFlags(event, account);
        break;
    case ChatEventId::WhisperSent:
        onWhisperSent(event, account);
        break;
    case ChatEventId::Info:
        onInfo(event);
        break;
    case ChatEventId::Error:
        onError(event);
        break;
    case ChatEventId::Emote:
        onEmote(event, account);
        break;
    default:
        // Broadcasts, full, missing or restricted channels and anything newer are not shown.
        break;
    }
}

// Every piece of server text goes into a line through plainLine, so that it stays on that line.
void ChatEvents::onShowUser(const ChatEvent& event, const QString& account) {
    const QString description = plainLine(productDescription(event.textBytes));
    const QString shown = plainLine(account);
    if (m_hidesPresentUsers)
        return;

    if (m_users.isListed(account)) {
        // A listed user's new statstring: only the tool tip changes.
        m_users.setToolTip(account, description + QStringLiteral(" [Ping: ") + QString::number(event.ping) +
                                        QLatin1Char(']'));
        m_chat.addChatText(QStringLiteral("Stats Update: ") + shown + QStringLiteral(" is here using ") +
                               description + LineEnd,
                           Colour::Grey);
        return;
    }

    const int icon = UserListModel::productIcon(event.textBytes, event.flags);
    const QString lag = UserListModel::lagBars(event.ping);
    QString line;
    const QString product = UserListModel::productCode(event.textBytes);
    if (event.flags == OperatorOnly) {
        m_users.addShownUser(account, icon, lag, event.flags, event.ping, UserListModel::Place::Top, product,
                             Colour::Grey);
        m_users.updateChannelBox(m_currentChannel, m_users.count());
        line = shown + QStringLiteral(" is moderating the channel using ") + description + LineEnd;
        m_moderatingShown.insert(account.toCaseFolded());
    } else if (account == m_settings.username) {
        m_users.addShownUser(account, icon, lag, event.flags, event.ping, UserListModel::Place::End, product,
                             Colour::Grey);
        m_users.updateChannelBox(m_currentChannel, m_users.count());
        line = QStringLiteral("You are in the channel using ") + description + LineEnd;
    } else {
        m_users.addShownUser(account, icon, lag, event.flags, event.ping, UserListModel::Place::End, product,
                             Colour::White);
        m_users.updateChannelBox(m_currentChannel, m_users.count());
        line = shown + QStringLiteral(" is in the channel using ") + description + LineEnd;
    }
    m_chat.addChatText(line, Colour::Grey);
}

void ChatEvents::onJoin(const ChatEvent& event, const QString& account) {
    const QString description = plainLine(productDescription(event.textBytes));
    m_users.updateChannelBox(m_currentChannel, m_users.count() + 1);
    m_users.addShownUser(account, UserListModel::productIcon(event.textBytes, event.flags),
                         UserListModel::lagBars(event.ping), event.flags, event.ping,
                         UserListModel::Place::End, UserListModel::productCode(event.textBytes),
                         Colour::White);
    // With the notices off ("/jln off") the list still follows the channel; only the line is left out.
    if (!m_shared.joinLeaveNotices)
        return;
    clearIfFull();
    const QString line = plainLine(account) + QStringLiteral(" joined the channel using ") + description;
    m_chat.addChatText(line + LineEnd, JoinLeaveGreen);
    emit lineShown(ChatEventId::Join, account, QString(), line);
}

void ChatEvents::onLeave(const QString& account) {
    if (!m_users.removeUser(account))
        return;
    m_moderatingShown.remove(account.toCaseFolded());
    m_users.updateChannelBox(m_currentChannel, m_users.count());
    if (!m_shared.joinLeaveNotices)
        return;
    clearIfFull();
    const QString line = plainLine(account) + QStringLiteral(" left the channel.");
    m_chat.addChatText(line + LineEnd, JoinLeaveGreen);
    emit lineShown(ChatEventId::Leave, account, QString(), line);
}

void ChatEvents::onWhisper(const ChatEvent& event, const QString& account) {
    if (m_filters.isFiltered(account, event.text))
        return;
    clearIfFull();
    m_chat.addChatText(QStringLiteral("<from "), Colour::White);
    m_chat.appendChatText(plainLine(account), Colour::Yellow);
    m_chat.appendChatText(QStringLiteral("> "), Colour::White, plainLine(event.text) + LineEnd, WhisperGrey);
    m_shared.lastWhisperFrom = account;
    emit lineShown(ChatEventId::Whisper, account, event.text,
                   QStringLiteral("<from ") + plainLine(account) + QStringLiteral("> ") +
                       plainLine(event.text));
}

void ChatEvents::onTalk(const ChatEvent& event, const QString& account) {
    if (m_filters.isFiltered(account, event.text))
        return;
    clearIfFull();
    m_chat.addChatText(QStringLiteral("<"), Colour::White);
    m_chat.appendChatText(plainLine(account), Colour::Yellow);
    m_chat.appendChatText(QStringLiteral("> ") + plainLine(event.text) + LineEnd, Colour::White);
    emit lineShown(ChatEventId::Talk, account, event.text,
                   QLatin1Char('<') + plainLine(account) + QStringLiteral("> ") + plainLine(event.text));
}

void ChatEvents::onChannel(const ChatEvent& event) {
    const QString& channel = event.text;
    m_users.clear();
    m_moderatingShown.clear();
    const QString kind = channelKind(event.flags);
    // A chatless channel is passed through; the channel box and the show-user rule keep the last one.
    if (!(event.flags & ChannelChatless)) {
        m_currentChannel = channel;
        // Users present on entry to such channels are neither listed nor printed.
        m_hidesPresentUsers = channel.toLower().contains(QLatin1String("lod usa"));
    }
    m_chat.addChatText(QStringLiteral("Joining ") + kind + QLatin1Char(' ') + plainLine(channel) + LineEnd,
                       Colour::Red);
    m_users.updateChannelBox(channel, m_users.count());
    emit channelEntered(channel);
}

void ChatEvents::onUserFlags(const ChatEvent& event, const QString& account) {
    // A user moved to the top or the end keeps the product of the entry it had.
    const qsizetype row = m_users.rowOf(account);
    const QString product = row < 0 ? QString() : m_users.entryAt(row).product;
    if (event.flags == OperatorOnly) {
        if (!m_users.removeUser(account))
            return;
        // The new operator goes to the top with the ping written out.
        m_users.addShownUser(account, UserListModel::productIcon(QByteArray(), event.flags),
                             QString::number(event.ping), event.flags, event.ping, UserListModel::Place::Top,
                             product, Colour::White);
    } else if (event.flags == SquelchedOnly) {
        if (!m_users.removeUser(account))
            return;
        m_users.addShownUser(account, UserListModel::productIcon(QByteArray(), event.flags),
                             UserListModel::lagBars(event.ping), event.flags, event.ping,
                             UserListModel::Place::End, product, Colour::White);
    } else {
        // Any other flags change the entry in its place: the picture follows the flags and the
        // statstring the event carries, and a user who is no longer an operator loses the operator's
        // marks. A real server sends flags 0 right after a join that came with the operator flag.
        if (!m_users.updateUser(account, UserListModel::productIcon(event.textBytes, event.flags),
                                UserListModel::lagBars(event.ping), event.flags, event.ping))
            return;
        m_users.showLag(account, event.flags, event.ping);
        if (event.flags & OperatorFlag)
            return;
        // The own entry stays grey, as it is shown on entry.
        if (account != m_settings.username)
            m_users.setNameColour(account, Colour::White);
        // Only a user the view said was moderating is said to stop, once.
        if (m_moderatingShown.remove(account.toCaseFolded()))
            m_chat.addChatText(plainLine(account) + QStringLiteral(" is no longer moderating the channel.") +
                                   LineEnd,
                               Colour::Grey);
    }
}

void ChatEvents::onWhisperSent(const ChatEvent& event, const QString& account) {
    clearIfFull();
    m_shared.lastWhisperTo = account;
    m_chat.addChatText(QStringLiteral("<to "), Colour::White);
    m_chat.appendChatText(plainLine(account), Colour::Yellow);
    m_chat.appendChatText(QStringLiteral("> "), Colour::White, plainLine(event.text) + LineEnd, WhisperGrey);
    emit lineShown(ChatEventId::WhisperSent, account, event.text,
                   QStringLiteral("<to ") + plainLine(account) + QStringLiteral("> ") +
                       plainLine(event.text));
}

void ChatEvents::onInfo(const ChatEvent& event) {
    // The server's notes that someone is away are not shown.
    if (event.text.contains(QLatin1String("as being away")))
        return;
    clearIfFull();
    m_chat.addChatText(plainLine(event.text) + LineEnd, Colour::Yellow);
    emit lineShown(ChatEventId::Info, QString(), event.text, plainLine(event.text));
}

void ChatEvents::onError(const ChatEvent& event) {
    m_chat.addChatText(plainLine(event.text) + LineEnd, Colour::Red);
}

void ChatEvents::onEmote(const ChatEvent& event, const QString& account) {
    if (m_filters.isFiltered(account, event.text))
        return;
    clearIfFull();
    const QString line =
        QLatin1Char('*') + plainLine(account) + QLatin1Char(' ') + plainLine(event.text) + QLatin1Char('*');
    m_chat.addChatText(line + LineEnd, Colour::Yellow);
    emit lineShown(ChatEventId::Emote, account, event.text, line);
}

void ChatEvents::clearIfFull() {
    if (m_settings.autoClear)
        checkAutoClear(m_chat);
}
