#pragma once

#include "net/MessageIds.h"

#include <QDBusAbstractAdaptor>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QTimer>

class ChatLines;
class Client;
struct ChatLine;

// One user of the channel as the bus tells it: the account, the product's code ("STAR", empty when
// unknown) and the flags.
struct BusUser {
    QString account;
    QString product;
    quint32 flags = 0;
};
Q_DECLARE_METATYPE(BusUser)
QDBusArgument& operator<<(QDBusArgument& argument, const BusUser& user);
const QDBusArgument& operator>>(const QDBusArgument& argument, BusUser& user);

// The interface org.kestrel.Kestrel1 (data/org.kestrel.Kestrel1.xml) over the session core, so that
// scripts in any language can drive the session: Send a line as if typed, read the channel's users and
// where the session stands, and follow the chat view's lines and the channel's comings and goings.
class KestrelAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kestrel.Kestrel1")
    Q_PROPERTY(QString Channel READ channel)
    Q_PROPERTY(QString Account READ account)
    Q_PROPERTY(bool Connected READ connected)
public:
    KestrelAdaptor(QObject* host, Client& client, ChatLines& lines, const QDBusConnection& bus);

    QString channel() const;
    QString account() const;
    bool connected() const;

    // The kind LineShown gives a chat event's line; "notice" for every other line.
    static QString kindOf(ChatEventId id);
    // The object is on the bus: the interface's signals go out from now on.
    void setExported() { m_exported = true; }

public slots:
    // The line exactly as if typed on the input line, commands included.
    void Send(const QString& line);
    QList<BusUser> Users() const;

signals:
    // The interface's signals, told to the bus by tell(), which builds each message directly: a signal
    // relayed by the adaptor has its parameters looked up anew every time, a cost on every chat line.
    // `stamp` is "hh:mm:ss", empty for a line printed without one.
    void LineShown(const QString& stamp, const QString& text, const QString& kind);
    void UserJoined(const QString& account);
    void UserLeft(const QString& account);
    void Whispered(const QString& account, const QString& text);

private:
    void onLine(const ChatLine& line);
    void onEventLine(ChatEventId id, const QString& account, const QString& text);
    // Sends the signal `name` of the interface with the arguments, once the object is on the bus.
    void tell(const QString& name, const QVariantList& arguments);
    // Tells the line kept back, of the given kind.
    void tellKept(const QString& kind);
    // Tells PropertiesChanged for the properties that changed since last told. Every change of where
    // the session stands prints a line, so it is looked at with each line.
    void tellChangedProperties();

    Client& m_client;
    QDBusConnection m_bus;
    bool m_exported = false;
    QString m_toldChannel;
    bool m_toldConnected = false;
    // A line is kept back until the chat event that printed it (which says so right after) or the end
    // of the event loop's turn, so that LineShown can tell its kind.
    bool m_haveKept = false;
    QString m_keptStamp;
    QString m_keptText;
    QTimer m_turnEnd;
};

// Puts the session core on a bus: the object /org/kestrel/Kestrel with the interface above, under the
// name org.kestrel.Kestrel1, or org.kestrel.Kestrel1.InstanceN (N from 2) when another running Kestrel
// holds that name already.
class KestrelBus : public QObject {
    Q_OBJECT
public:
    static inline const QString BaseName = QStringLiteral("org.kestrel.Kestrel1");
    static inline const QString InterfaceName = QStringLiteral("org.kestrel.Kestrel1");
    static inline const QString ObjectPath = QStringLiteral("/org/kestrel/Kestrel");

    KestrelBus(Client& client, ChatLines& lines, const QDBusConnection& bus = QDBusConnection::sessionBus());
    ~KestrelBus() override;

    // The name taken; empty when there is no bus or no name could be had (why: errorText()).
    QString serviceName() const { return m_serviceName; }
    QString errorText() const { return m_errorText; }

private:
    QDBusConnection m_bus;
    QString m_serviceName;
    QString m_errorText;
};
