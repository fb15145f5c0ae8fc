/*
 * Seals and opens a text with one secret key that is kept in a file and held in m_key after its
 * first use. protect() loads the key, or creates it when there is no key file, while open() only
 * loads it, since a new key could not open an old value. Each sealed value carries its own random
 * nonce, so protecting one password twice gives different texts. Loading or creating the key also
 * tightens the permissions of the folder and the file, and m_madePrivate remembers this until it
 * is asked for.
 */
#include "settings/PasswordProtector.h"

#include "platform/RegularFile.h"

#include <QFile>

#include <sodium.h>
#include <sys/stat.h>

#include <utility>

namespace {

const QString Prefix = QStringLiteral("kp1:");
const QString KeyFileName = QStringLiteral("password.key");
constexpr qsizetype KeySize = crypto_secretbox_KEYBYTES;
constexpr qsizetype NonceSize = crypto_secretbox_NONCEBYTES;
constexpr qsizetype MacSize = crypto_secretbox_MACBYTES;

bool sodiumReady() {
    // sodium_init() gives 0 the first time, 1 when it was already done and -1 on failure, hence
    // the test for 0 or more. The static runs it once.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

uchar* bytes(QByteArray& array) {
    return reinterpret_cast<uchar*>(array.data());
}

const uchar* bytes(const QByteArray& array) {
    return reinterpret_cast<const uchar*>(array.constData());
}

// Takes every group and other permission off `path`; true when there were some and they are gone.
bool takeOthersOff(const QString& path, mode_t mode) {
    struct stat info {};
    const QByteArray name = QFile::encodeName(path);
    // The mask 077 covers the group and other bits. A file with mode 0644 leaves 044 and is
    // changed; one with 0600 leaves 0 and is not touched or reported.
    if (::stat(name.constData(), &info) != 0 || (info.st_mode & 077) == 0)
        return false;
    return ::chmod(name.constData(), mode) == 0;
}

void wipe(QByteArray& array) {
    // Unlike a plain fill, this call is not optimised away. data() copies bytes that are shared
    // with another array, so wiping reaches the real bytes only when `array` is their sole holder.
    if (!array.isEmpty())
        sodium_memzero(array.data(), size_t(array.size()));
    array.clear();
}

} // namespace

PasswordProtector::PasswordProtector(const QString& keyFolder)
    : m_folder(keyFolder) {}

PasswordProtector::~PasswordProtector() {
    wipe(m_key);
}

QString PasswordProtector::keyFilePath() const {
    return m_folder + QLatin1Char('/') + KeyFileName;
}

bool PasswordProtector::isProtected(const QString& stored) {
    return stored.startsWith(Prefix);
}

bool PasswordProtector::takeMadePrivate() {
    return std::exchange(m_madePrivate, false);
}

void PasswordProtector::makePrivate() {
    // Both calls are made before the results are combined; joined directly with ||, a changed
    // folder would keep the file from being handled.
    const bool folder = takeOthersOff(m_folder, S_IRWXU);
    const bool file = takeOthersOff(keyFilePath(), S_IRUSR | S_IWUSR);
    if (folder || file)
        m_madePrivate = true;
}

bool PasswordProtector::loadKey() {
    // Once held, the key is not read again, so a key file changed later has no effect on this
    // object.
    if (!m_key.isEmpty())
        return true;
    // Read only when it is a regular file of the key's size: anything else is a damaged key.
    RegularFile::Contents file = RegularFile::read(keyFilePath(), KeySize);
    if (!file.isRead())
        return false;
    makePrivate();
    // Moves the bytes out of `file`, leaving `key` as their only holder, so that wipe() below
    // clears the bytes themselves and not a copy.
    QByteArray key = std::exchange(file.bytes, QByteArray());
    if (key.size() != KeySize) {
        wipe(key);
        return false;
    }
    m_key = key;
    return true;
}

bool PasswordProtector::createKey() {
    if (!ConfigFolder::ensureFolder(m_folder))
        return false;
    // Closes the folder to others before the key is written into it; the key file normally does
    // not exist yet and is skipped.
    makePrivate();
    // NewOnly: a key that is already there (made by another instance meanwhile) is never replaced.
    QFile file(keyFilePath());
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly,
                   QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return false;
    QByteArray key(KeySize, Qt::Uninitialized);
    randombytes_buf(key.data(), size_t(KeySize));
    // A partly written key must not remain: loadKey() would reject it, and protect() would then
    // refuse to work because the file exists.
    if (file.write(key) != KeySize || !file.flush()) {
        file.close();
        file.remove();
        wipe(key);
        return false;
    }
    // Kept only after the write succeeded, so nothing is sealed with a key that was not stored.
    m_key = key;
    return true;
}

QString PasswordProtector::protect(const QString& clear) {
    if (!sodiumReady())
        return QString();
    if (!loadKey()) {
        // A key file that is there but cannot be read whole is left for the user to mend or remove.
        if (QFile::exists(keyFilePath()))
            return QString();
        // When another instance creates the key between the check and here, createKey() fails on
        // the existing file and the second loadKey() picks up that key.
        if (!createKey() && !loadKey())
            return QString();
    }

    QByteArray message = clear.toUtf8();
    // Holds the nonce, then the authentication code, then the encrypted text. A password of 8
    // bytes gives 24 + 16 + 8 = 48 bytes, which is 64 characters of base64 and 68 with the prefix.
    QByteArray sealed(NonceSize + MacSize + message.size(), Qt::Uninitialized);
    uchar* nonce = bytes(sealed);
    // The nonce must be new for each message, as using one twice with the same key would break the
    // encryption. It need not be secret and is stored in front.
    randombytes_buf(nonce, size_t(NonceSize));
    crypto_secretbox_easy(nonce + NonceSize, bytes(std::as_const(message)), quint64(message.size()), nonce,
                          bytes(std::as_const(m_key)));
    wipe(message);
    return Prefix + QString::fromLatin1(sealed.toBase64());
}

std::optional<QString> PasswordProtector::open(const QString& stored) {
    if (!isProtected(stored) || !sodiumReady() || !loadKey())
        return std::nullopt;
    const auto decoded = QByteArray::fromBase64Encoding(stored.mid(Prefix.size()).toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    // The shortest valid value is 40 bytes, a nonce and a code around an empty text. It opens as
    // an empty string, which differs from nothing.
    if (!decoded || decoded.decoded.size() < NonceSize + MacSize)
        return std::nullopt;
    const QByteArray& sealed = decoded.decoded;
    const uchar* nonce = bytes(sealed);
    QByteArray message(sealed.size() - NonceSize - MacSize, Qt::Uninitialized);
    // The code is checked before the text is given out, so another key or a single changed byte
    // fails here. The length passed includes the code: of 48 bytes, 24 go in and 8 come out.
    if (crypto_secretbox_open_easy(bytes(message), nonce + NonceSize, quint64(sealed.size() - NonceSize),
                                   nonce, bytes(std::as_const(m_key))) != 0)
        return std::nullopt;
    const QString clear = QString::fromUtf8(message);
    wipe(message);
    return clear;
}
