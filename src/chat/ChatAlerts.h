#pragma once

#include <QString>

class Notifier;

// When a chat line asks for the user while the user looks elsewhere: a whisper to us, or a talk line
// that names our account, arriving while the main window is not the active window. Each such line sends
// one notification (the sender's account as its title, the line as its body) and tells the caller to
// mark the window urgent. Lines hidden by the filters never reach here.
//
// It is on unless switched off (KestrelOptions::notify, "Notify=no" in the settings file).
class ChatAlerts {
public:
    explicit ChatAlerts(Notifier& notifier);

    void setEnabled(bool enabled) { m_enabled = enabled; }
    bool isEnabled() const { return m_enabled; }

    // A whisper from `account`. True when the user was alerted: the window is then to be marked urgent.
    bool whisperReceived(const QString& account, const QString& text, bool windowActive);
    // A talk line of the channel; it alerts when `text` contains `ourAccount`, compared without case.
    bool talkReceived(const QString& account, const QString& text, const QString& ourAccount,
                      bool windowActive);

private:
    bool alert(const QString& account, const QString& text);

    Notifier& m_notifier;
    bool m_enabled = true;
};
