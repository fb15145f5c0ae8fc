#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The main window and the windows it opens, as the session logic sees them. The main window implements
// it; tests record the calls.
class Shell {
public:
    virtual ~Shell() = default;
    virtual void setCaption(const QString& caption) = 0;
    // The chat view's font size at start-up (no clearing, unlike the Font Size menu).
    virtual void setChatFontSize(double points) = 0;
    virtual void showAccountManager() = 0;
    virtual void showRealmWindow() = 0;
    // Replaces the channel list window's list; the window is not shown.
    virtual void setChannelList(const QStringList& channels) = 0;
    // Whether the main window is the active window, and asking for the user's attention when it is not.
    virtual bool isActive() const = 0;
    virtual void alert() = 0;
};
