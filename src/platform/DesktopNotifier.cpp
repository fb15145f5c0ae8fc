/*
 * Sends notices to the desktop's notification service, learning first whether it reads markup in
 * bodies. The answer is kept in m_markup, which decides whether notify queues a notice or sends it
 * at once. The first notice starts the question, and later ones join m_waiting until the reply
 * handler empties the queue in order. Replies come back through the event loop, so nothing is sent
 * or reported without one running.
 */
#include "platform/DesktopNotifier.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QLoggingCategory>
#include <QVariantMap>

#include <utility>

// With this threshold the qCInfo lines below stay silent until a logging rule enables them.
Q_LOGGING_CATEGORY(lcNotify, "kestrel.notify", QtWarningMsg)

namespace {

const QString Service = QStringLiteral("org.freedesktop.Notifications");
const QString Path = QStringLiteral("/org/freedesktop/Notifications");
const QString Interface = QStringLiteral("org.freedesktop.Notifications");

// Waiting notifications beyond this many, while the capabilities are asked, are dropped.
constexpr int MaxWaiting = 16;

} // namespace

QString DesktopNotifier::desktopId() {
    return QStringLiteral("org.kestrel.Kestrel");
}

DesktopNotifier::DesktopNotifier(const DeferredBus& bus, QObject* parent)
    : QObject(parent)
    , m_bus(bus) {}

QString DesktopNotifier::escapedMarkup(const QString& text) {
    QString escaped;
    escaped.reserve(text.size());
    // Each source character is looked at once, so the ampersand of an entity just written is not
    // escaped again.
    for (const QChar c : text) {
        if (c == QLatin1Char('&'))
            escaped += QLatin1String("&amp;");
        else if (c == QLatin1Char('<'))
            escaped += QLatin1String("&lt;");
        else if (c == QLatin1Char('>'))
            escaped += QLatin1String("&gt;");
        else
            escaped += c;
    }
    return escaped;
}

void DesktopNotifier::notify(const QString& sender, const QString& text) {
    switch (m_markup) {
    case Markup::Unknown:
        // This moves the state to Asking; falling through then queues the very notice that
        // prompted the question.
        askCapabilities();
        [[fallthrough]];
    case Markup::Asking:
        if (m_waiting.size() < MaxWaiting)
            m_waiting.append({sender, text});
        break;
    case Markup::Read:
    case Markup::Ignored:
        send(sender, text);
        break;
    }
}

void DesktopNotifier::askCapabilities() {
    // Set before the call goes out, so notices arriving meanwhile queue up instead of asking
    // again.
    m_markup = Markup::Asking;
    const QDBusMessage call =
        QDBusMessage::createMethodCall(Service, Path, Interface, QStringLiteral("GetCapabilities"));
    auto* watcher = new QDBusPendingCallWatcher(m_bus.connection().asyncCall(call, CallTimeout), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* answer) {
        answer->deleteLater();
        const QDBusPendingReply<QStringList> reply = *answer;
        if (reply.isError()) {
            // Asked again before the next notification: the service may start later.
            qCInfo(lcNotify) << "no notification service:" << reply.error().message();
            // Reset before the signal, so a slot that calls notify starts a new question. One
            // failed signal stands for all the notices dropped here.
            m_markup = Markup::Unknown;
            m_waiting.clear();
            emit failed(reply.error().message());
            return;
        }
        // Must be settled before the queue is sent, as send reads it to choose the body's form.
        m_markup = reply.value().contains(QLatin1String("body-markup")) ? Markup::Read : Markup::Ignored;
        const QList<QPair<QString, QString>> waiting = std::exchange(m_waiting, {});
        for (const auto& [sender, text] : waiting)
            send(sender, text);
    });
}

void DesktopNotifier::send(const QString& sender, const QString& text) {
    QDBusMessage call = QDBusMessage::createMethodCall(Service, Path, Interface, QStringLiteral("Notify"));
    QVariantMap hints;
    hints.insert(QStringLiteral("desktop-entry"), desktopId());
    hints.insert(QStringLiteral("category"), QStringLiteral("im.received"));
    // The service expects exactly these types in this order. Id 0 makes a new notification rather
    // than replacing one, and -1 leaves the display time to the service.
    call << QStringLiteral("Kestrel") << quint32(0) << desktopId() << sender
         << (m_markup == Markup::Read ? escapedMarkup(text) : text) << QStringList() << hints << qint32(-1);
    auto* watcher = new QDBusPendingCallWatcher(m_bus.connection().asyncCall(call, CallTimeout), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* answer) {
        answer->deleteLater();
        const QDBusPendingReply<quint32> reply = *answer;
        if (reply.isError()) {
            qCInfo(lcNotify) << "notification not shown:" << reply.error().message();
            // m_markup keeps its value, so the next notice is sent without asking for the
            // capabilities again.
            emit failed(reply.error().message());
            return;
        }
        emit delivered(reply.value());
    });
}
