#pragma once

#include "settings/PasswordStore.h"

// The desktop's keyring (the Secret Service: GNOME Keyring, KWallet, KeePassXC) through QtKeychain,
// under the service name "Kestrel".
class KeyringPasswordStore : public PasswordStore {
    Q_OBJECT
public:
    using PasswordStore::PasswordStore;

    // Whether a keyring runs on the session bus, or is there to be started by it.
    static bool serviceRuns();

    quint64 read(const QString& key) override;
    quint64 write(const QString& key, const QString& password) override;

private:
    // How long the Secret Service may take to say whether its keyring is locked.
    static constexpr int LockedQuestionMs = 10000;

    // Emits the read's result once the Secret Service said whether its default keyring is locked: a
    // locked one refused the read.
    void askWhetherLocked(quint64 request, const Result& notFound);

    quint64 m_lastRequest = 0;
};
