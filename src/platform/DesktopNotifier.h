#pragma once

#include "platform/DeferredBus.h"
#include "platform/Notifier.h"

#include <QList>
#include <QObject>
#include <QPair>

// Desktop notifications through the org.freedesktop.Notifications service on the session bus. Every
// call is asynchronous and bounded by CallTimeout, so a slow or missing service never holds up the
// program; a notification that cannot be delivered is dropped (and logged under kestrel.notify).
//
// Texts are plain: the service may read markup in a body, so where it says it does ("body-markup"
// among its capabilities, asked once before the first notification) "&", "<" and ">" are sent as
// entities; elsewhere the body goes as it is.
class DesktopNotifier : public QObject, public Notifier {
    Q_OBJECT
public:
    static constexpr int CallTimeout = 2000; // milliseconds
    // The name the program is known by on the desktop: the desktop entry's and the icon's.
    static QString desktopId();

    explicit DesktopNotifier(const DeferredBus& bus = DeferredBus(), QObject* parent = nullptr);

    void notify(const QString& sender, const QString& text) override;

    // `text` with "&", "<" and ">" written as entities.
    static QString escapedMarkup(const QString& text);

signals:
    // A Notify call was answered: with the service's id for it, or with an error.
    void delivered(quint32 id);
    void failed(const QString& error);

private:
    enum class Markup { Unknown, Asking, Read, Ignored };

    void askCapabilities();
    void send(const QString& sender, const QString& text);

    DeferredBus m_bus;
    Markup m_markup = Markup::Unknown;
    // Notifications waiting for the capabilities' answer.
    QList<QPair<QString, QString>> m_waiting;
};
