/*
 * Offers the chat session on D-Bus: calls go in to the client, and lines, user changes and
 * property changes go out as signals. A printed line arrives first from ChatLines without its
 * kind, and the chat event that names the kind follows, so the adaptor holds one line back until
 * it can send both together. KestrelBus owns the adaptor, exports the object and then takes a
 * service name. Until the export has worked, the adaptor sends nothing.
 */
#include "client/KestrelBus.h"

#include "client/ChatLines.h"
#include "client/Client.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>

namespace {
// How many numbered names are tried after the first.
constexpr int MaxInstance = 99;
// The kind of a line that no chat event printed: the program's own notices and the server's errors.
const QString NoticeKind = QStringLiteral("notice");
} // namespace

// Fields are written in the same order as the reading operator takes them. The order is also the
// wire format, a structure of two strings and an unsigned 32-bit number, so changing it breaks
// callers.
QDBusArgument& operator<<(QDBusArgument& argument, const BusUser& user) {
    argument.beginStructure();
    argument << user.account << user.product << user.flags;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, BusUser& user) {
    argument.beginStructure();
    argument >> user.account >> user.product >> user.flags;
    argument.endStructure();
    return argument;
}

// The told values start from the present state, so the first line reports a change only if
// something changed since. Their initialisers read m_client, which must stay declared before them.
KestrelAdaptor::KestrelAdaptor(QObject* host, Client& client, ChatLines& lines, const QDBusConnection& bus)
    : QDBusAbstractAdaptor(host)
    , m_client(client)
    , m_bus(bus)
    , m_toldChannel(channel())
    , m_toldConnected(connected()) {
    m_turnEnd.setSingleShot(true);
    // A zero interval fires when control is back in the event loop, after the code that printed
    // the line has had its chance to send the chat event.
    m_turnEnd.setInterval(0);
    connect(&m_turnEnd, &QTimer::timeout, this, [this] { tellKept(NoticeKind); });
    connect(&lines, &ChatLines::lineShown, this, &KestrelAdaptor::onLine);
    connect(&client.chatEvents(), &ChatEvents::lineShown, this,
            [this](ChatEventId id, const QString& account, const QString& text, const QString&) {
                onEventLine(id, account, text);
            });
}

// Empty while disconnected, even if the chat events still hold the last channel.
QString KestrelAdaptor::channel() const {
    return m_client.chatSocket().isConnected() ? m_client.chatEvents().currentChannel() : QString();
}

QString KestrelAdaptor::account() const {
    return m_client.settings.username;
}

bool KestrelAdaptor::connected() const {
    return m_client.chatSocket().isConnected();
}

QString KestrelAdaptor::kindOf(ChatEventId id) {
    switch (id) {
    case ChatEventId::Talk:
        return QStringLiteral("talk");
    case ChatEventId::Emote:
        return QStringLiteral("emote");
    case ChatEventId::Whisper:
        return QStringLiteral("whisper");
    case ChatEventId::WhisperSent:
        return QStringLiteral("whisper-sent");
    case ChatEventId::Join:
        return QStringLiteral("join");
    case ChatEventId::Leave:
        return QStringLiteral("leave");
    case ChatEventId::Info:
        return QStringLiteral("info");
    default:
        return NoticeKind;
    }
}

void KestrelAdaptor::Send(const QString& line) {
    // Takes the same entry point as typed input, which is why commands work here too.
    m_client.inputCommands().enter(line);
}

QList<BusUser> KestrelAdaptor::Users() const {
    const UserListModel& users = m_client.userList();
    QList<BusUser> list;
    list.reserve(users.count());
    for (qsizetype row = 0; row < users.count(); ++row) {
        const UserEntry& entry = users.entryAt(row);
        list.append({entry.name, entry.product, entry.flags});
    }
    return list;
}

void KestrelAdaptor::onLine(const ChatLine& line) {
    // Off the bus nothing is ever told: the line is not even looked at.
    if (!m_exported)
        return;
    // A line still held here got no event of its own, so it goes out as a notice. If A and B are
    // printed in one turn and a talk event follows B, A is told as "notice" and B as "talk".
    tellKept(NoticeKind);
    tellChangedProperties();
    // "[hh:mm:ss] " without its brackets and space.
    m_keptStamp = line.stamp.trimmed();
    // "[12:34:56] " is trimmed to 10 characters, and the 8 from index 1 give "12:34:56". A stamp
    // without brackets is only trimmed.
    if (m_keptStamp.startsWith(QLatin1Char('[')) && m_keptStamp.endsWith(QLatin1Char(']')))
        m_keptStamp = m_keptStamp.mid(1, m_keptStamp.size() - 2);
    m_keptText = line.text();
    m_haveKept = true;
    // One running timer serves the whole turn; if the line has been told by then, its timeout does
    // nothing.
    if (!m_turnEnd.isActive())
        m_turnEnd.start();
}

void KestrelAdaptor::onEventLine(ChatEventId id, const QString& account, const QString& text) {
    if (!m_exported)
        return;
    // The line goes out before the signal about the user, so listeners get LineShown and then
    // UserJoined, UserLeft or Whispered.
    tellKept(kindOf(id));
    switch (id) {
    case ChatEventId::Join:
        tell(QStringLiteral("UserJoined"), {account});
        break;
    case ChatEventId::Leave:
        tell(QStringLiteral("UserLeft"), {account});
        break;
    case ChatEventId::Whisper:
        tell(QStringLiteral("Whispered"), {account, text});
        break;
    default:
        break;
    }
}

void KestrelAdaptor::tellKept(const QString& kind) {
    if (!m_haveKept)
        return;
    // Cleared first, so that each held line is told once, whether the event, the next line or the
    // timer gets here first.
    m_haveKept = false;
    tell(QStringLiteral("LineShown"), {m_keptStamp, m_keptText, kind});
}

void KestrelAdaptor::tell(const QString& name, const QVariantList& arguments) {
    if (!m_exported)
        return;
    // The signal's name and arguments are not checked against the class's declared signals by the
    // compiler; keep both in step by hand.
    QDBusMessage message =
        QDBusMessage::createSignal(KestrelBus::ObjectPath, KestrelBus::InterfaceName, name);
    message.setArguments(arguments);
    m_bus.send(message);
}

void KestrelAdaptor::tellChangedProperties() {
    QVariantMap changed;
    // Both properties are compared in one pass, so a connection change that also alters the
    // channel goes out as one message.
    if (const QString now = channel(); now != m_toldChannel) {
        m_toldChannel = now;
        changed.insert(QStringLiteral("Channel"), now);
    }
    if (const bool now = connected(); now != m_toldConnected) {
        m_toldConnected = now;
        changed.insert(QStringLiteral("Connected"), now);
    }
    if (changed.isEmpty() || !m_bus.isConnected())
        return;
    QDBusMessage message =
        QDBusMessage::createSignal(KestrelBus::ObjectPath, QStringLiteral("org.freedesktop.DBus.Properties"),
                                   QStringLiteral("PropertiesChanged"));
    // The standard signal's arguments are the interface, the changed values and the names of
    // invalidated properties. The last list is empty because the new values are sent along.
    message << KestrelBus::InterfaceName << changed << QStringList();
    m_bus.send(message);
}

KestrelBus::KestrelBus(Client& client, ChatLines& lines, const QDBusConnection& bus)
    : m_bus(bus) {
    // The types must be known to Qt D-Bus before the object is exported, or the user list could
    // not be sent.
    qDBusRegisterMetaType<BusUser>();
    qDBusRegisterMetaType<QList<BusUser>>();
    // Being a child of this object, the adaptor is found by ExportAdaptors and deleted along with
    // it.
    auto* adaptor = new KestrelAdaptor(this, client, lines, m_bus);
    if (!m_bus.isConnected()) {
        m_errorText = QStringLiteral("no session bus: ") + m_bus.lastError().message();
        return;
    }
    // The object is registered before the name, so whoever sees the name appear can call it at
    // once.
    if (!m_bus.registerObject(ObjectPath, this, QDBusConnection::ExportAdaptors)) {
        m_errorText = QStringLiteral("the object path is taken: ") + m_bus.lastError().message();
        return;
    }
    adaptor->setExported();
    for (int instance = 1; instance <= MaxInstance; ++instance) {
        // The first try is the plain name, the second ends in ".Instance2" and the last in
        // ".Instance99".
        const QString name =
            instance == 1 ? BaseName : BaseName + QStringLiteral(".Instance%1").arg(instance);
        if (m_bus.registerService(name)) {
            m_serviceName = name;
            return;
        }
    }
    m_errorText = QStringLiteral("every name is taken");
}

KestrelBus::~KestrelBus() {
    if (!m_bus.isConnected())
        return;
    // Empty when no name was taken, and then there is none to give back.
    if (!m_serviceName.isEmpty())
        m_bus.unregisterService(m_serviceName);
    m_bus.unregisterObject(ObjectPath);
}
