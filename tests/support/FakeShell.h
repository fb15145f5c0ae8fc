#pragma once

#include "platform/Shell.h"

// Records what the session logic asked of the windows.
class FakeShell : public Shell {
public:
    void setCaption(const QString& text) override { captions.append(text); }
    void setChatFontSize(double points) override { fontSize = points; }
    void showAccountManager() override { ++accountManagerShown; }
    void showRealmWindow() override { ++realmWindowShown; }
    void setChannelList(const QStringList& list) override {
        channels = list;
        ++channelListSet;
    }

    bool isActive() const override { return active; }
    void alert() override { ++alerts; }

    QString caption() const { return captions.isEmpty() ? QString() : captions.last(); }

    QStringList captions;
    double fontSize = 0;
    int accountManagerShown = 0;
    int realmWindowShown = 0;
    int channelListSet = 0;
    QStringList channels;
    bool active = true;
    int alerts = 0;
};
