#pragma once

#include <QByteArray>
#include <QString>

class ChatSink;
class ProfileDisplay;
class Socket;
class TickSource;
struct Settings;

// Reading any account's profile and writing our own. A request (0x26) names the account and carries a
// request id that the server's reply gives back; the reply carries no name, so it is shown under the
// name of the request it answers. Only the newest request's answer is shown: an answer to an older
// request, or to none, is left.
class Profiles {
public:
    struct Seams {
        Socket& chatSocket;
        const TickSource& ticks;
        // Our own account name is settings.username, read when it is needed.
        const Settings& settings;
        ProfileDisplay& display;
        ChatSink& chat;
    };

    explicit Profiles(const Seams& seams);

    // Sends 0x26 for the account, then remembers the account as the profile target, also when nothing
    // could be sent. An open window is emptied at once (its boxes and description, Set disabled) until
    // the answer comes.
    void requestProfile(const QString& account);
    // The handler of the 0x26 reply, given the whole message, header included. Shown only when it
    // answers the newest request that went out, and only once: in the window alone, Set enabled exactly
    // when the profile is our own. Every text goes in plain (plainLine; the description plainLines).
    // Every bit of it is optional: a reply with no values shows nothing, one with fewer than four fills
    // what it has.
    void showProfile(const QByteArray& message);
    // Sends 0x27 with our own profile. Returns whether it went out; when it did not, a red line in the
    // chat view says why.
    bool writeProfile(const QString& sex, const QString& age, const QString& location,
                      const QString& description);
    // Appends to the profile window's description: the first text in its colour, then the second text in
    // its colour when it is not empty.
    void addProfileText(const QString& text1, quint32 colour1, const QString& text2 = QString(),
                        quint32 colour2 = 0);
    // The window's Set button: writes what the boxes hold when the window shows our own profile, and
    // nothing while it shows another's or waits for an answer.
    void setOwnProfile();

    // The account of the last request; empty before the first.
    const QString& profileTarget() const { return m_profileTarget; }
    // Exactly our own account name, case included.
    bool isOwnAccount(const QString& name) const;

private:
    Seams m_seams;
    QString m_profileTarget;
    // The account whose profile the window shows; empty while it shows none.
    QString m_shownAccount;
    // The id of the newest request, and whether its answer is still to come.
    quint32 m_requestId = 0;
    bool m_requested = false;
    bool m_waiting = false;
};
