#pragma once

#include "settings/ConfigFolder.h"

#include <QByteArray>
#include <QString>

#include <optional>

// Keeps the saved password protected: encrypted (libsodium's crypto_secretbox) with a random per-user key
// kept in a file of its own, readable by the user only, in the user's data folder and never beside the
// settings, so a settings file that is copied or shared gives nothing away.
//
// The protected form is "kp1:" followed by the base64 of the nonce and the sealed text.
class PasswordProtector {
public:
    // `keyFolder` holds the key file; it and the key are created on the first protect().
    explicit PasswordProtector(const QString& keyFolder = ConfigFolder::secretsFolder());
    ~PasswordProtector();
    PasswordProtector(const PasswordProtector&) = delete;
    PasswordProtector& operator=(const PasswordProtector&) = delete;

    QString keyFilePath() const;
    const QString& keyFolder() const { return m_folder; }

    // Whether the key file or its folder was open to other users and has been made the user's alone
    // (0600 and 0700) since the last call; true once per such change.
    bool takeMadePrivate();

    // The protected form of `clear`, or the empty text when no key can be had (the folder cannot be
    // made, or the key file is there but damaged: it is never replaced, as that would lose for good
    // whatever it protected).
    QString protect(const QString& clear);
    // Whether `stored` is in the protected form (whether or not it can be opened).
    static bool isProtected(const QString& stored);
    // The clear text of a protected value; nothing when it cannot be opened (no key, another key, a
    // damaged value, or a value not in the protected form).
    std::optional<QString> open(const QString& stored);

private:
    bool loadKey();
    bool createKey();
    // Takes group and other permissions off the key folder and the key file.
    void makePrivate();

    QString m_folder;
    QByteArray m_key; // empty until read or made
    bool m_madePrivate = false;
};
