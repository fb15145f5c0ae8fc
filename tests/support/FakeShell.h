/*
 * Turns a client's requests to its windows into counts and last values that a test can compare.
 * listenTo() connects the signals to the virtual methods, and a subclass that overrides one takes
 * over its recording; only attentionWanted counts straight into alerts.
 */
#pragma once

#include "client/Client.h"

#include <QObject>
#include <QString>
#include <QStringList>

// Records what the session asked of the windows. listenTo() hears a session core's signals, with the
// window taken for the active one, as a test's window normally is.
class FakeShell {
public:
    virtual ~FakeShell() = default;

    // The client is the context of each connection while the lambdas hold this shell, so the shell
    // must live until the client has sent its last signal. A second call for the same client would
    // count everything twice.
    void listenTo(Client& client) {
        QObject::connect(&client, &Client::captionChanged, &client,
                         [this](const QString& text) { setCaption(text); });
        QObject::connect(&client, &Client::chatFontSizeChanged, &client,
                         [this](double points) { setChatFontSize(points); });
        QObject::connect(&client, &Client::accountManagerWanted, &client, [this] { showAccountManager(); });
        QObject::connect(&client, &Client::realmWindowWanted, &client, [this] { showRealmWindow(); });
        QObject::connect(&client, &Client::channelListChanged, &client,
                         [this](const QStringList& list) { setChannelList(list); });
        QObject::connect(&client, &Client::attentionWanted, &client, [this] { ++alerts; });
        // The connections come first, so a signal sent by this call is recorded too.
        client.setWindowActive(true);
    }

    virtual void setCaption(const QString& text) { captions.append(text); }
    virtual void setChatFontSize(double points) { fontSize = points; }
    virtual void showAccountManager() { ++accountManagerShown; }
    virtual void showRealmWindow() { ++realmWindowShown; }
    virtual void setChannelList(const QStringList& list) {
        channels = list;
        ++channelListSet;
    }

    QString caption() const { return captions.isEmpty() ? QString() : captions.last(); }

    QStringList captions;
    double fontSize = 0;
    int accountManagerShown = 0;
    int realmWindowShown = 0;
    int channelListSet = 0;
    QStringList channels;
    int alerts = 0;
};
