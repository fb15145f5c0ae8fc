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
    quint64 m_lastRequest = 0;
};
