#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

// A real PvPGN chat server (bnetd) with its Diablo II realm server (d2cs), run for a test by the helper
// script pvpgn.sh from the build in PVPGN_PREFIX. Each instance is a fresh folder of its own (no account
// or character of an earlier run) on two loopback addresses nothing else listens on, chosen at random
// so that suites and a developer's own server can run beside each other. The servers listen on the
// usual port of both addresses. The instance is stopped when the object goes.
class PvpgnInstance {
public:
    // The realm the realm server announces.
    static const QString RealmName;

    // Why the suite cannot run on this machine (PVPGN_PREFIX unset, or no build in it), one line; empty
    // when it can.
    static QString missingBuild();

    PvpgnInstance();
    ~PvpgnInstance();
    PvpgnInstance(const PvpgnInstance&) = delete;
    PvpgnInstance& operator=(const PvpgnInstance&) = delete;

    // Starts both servers with these accounts ("name:password"), returning once the realm has linked to
    // the chat server; false when they did not start, with failure() saying why.
    bool start(const QStringList& accounts);
    // Stops both servers (also when start failed half-way); the folder goes with the object.
    void stop();
    // Restarts the chat server alone, as an operator would: its users lose their connections, and the
    // realm server links back to it only some seconds after it answers again. Returns once it answers.
    bool restartChatServer();

    QString chatAddress() const { return m_chatAddress; }
    QString realmAddress() const { return m_realmAddress; }
    QString failure() const { return m_failure; }
    // The chat server's log, for a failure message.
    QString chatLogTail(int lines = 40) const;

private:
    // The helper script: PVPGN_SCRIPT, or pvpgn.sh in the shared folder beside the checkout.
    static QString script();
    bool run(const QStringList& arguments, int timeoutMs);
    bool runShell(const QString& commands, const QStringList& arguments, int timeoutMs);
    bool chooseAddresses();

    std::unique_ptr<QTemporaryDir> m_folder;
    QString m_chatAddress;
    QString m_realmAddress;
    QString m_failure;
    bool m_started = false;
};
