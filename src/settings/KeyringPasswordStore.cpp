/*
 * Reads and writes passwords through QtKeychain jobs that finish later, each call returning a
 * request number that its signal repeats. The outcome of a job is translated into a PasswordStore
 * result before it is sent on. A read that finds nothing takes one more step, an asynchronous
 * D-Bus question, because a locked keyring can look like an empty one. Requests may overlap, as
 * each handler carries its own number.
 */
#include "settings/KeyringPasswordStore.h"

#include "base/PlainLine.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

#include <qt6keychain/keychain.h>

namespace {

const QString ServiceName = QStringLiteral("Kestrel");

// The bus names a keyring answers on: the Secret Service, and KWallet's own (which QtKeychain uses on
// a KDE desktop).
const QLatin1String KeyringNames[] = {
    QLatin1String("org.freedesktop.secrets"),
    QLatin1String("org.kde.kwalletd6"),
    QLatin1String("org.kde.kwalletd5"),
};

PasswordStore::Result resultOf(const QKeychain::Job& job) {
    PasswordStore::Result result;
    switch (job.error()) {
    case QKeychain::NoError:
        // Success leaves early, so `why` stays empty. The password is not filled in here, since
        // writes use this function too; read() adds it.
        return result;
    case QKeychain::EntryNotFound:
        result.fault = PasswordStore::Fault::NotFound;
        break;
    case QKeychain::AccessDeniedByUser:
    case QKeychain::AccessDenied:
        result.fault = PasswordStore::Fault::Refused;
        break;
    case QKeychain::NoBackendAvailable:
        result.fault = PasswordStore::Fault::NoService;
        break;
    case QKeychain::CouldNotDeleteEntry:
    case QKeychain::NotImplemented:
    case QKeychain::OtherError:
        result.fault = PasswordStore::Fault::Other;
        break;
    }
    result.why = plainLine(job.errorString());
    return result;
}

} // namespace

bool KeyringPasswordStore::serviceRuns() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || bus.interface() == nullptr)
        return false;
    QDBusConnectionInterface& names = *bus.interface();
    // Asked once, ahead of the loop. If this call fails, a keyring that is already running is
    // still found by the other test.
    const QDBusReply<QStringList> startable = names.activatableServiceNames();
    for (const QLatin1String name : KeyringNames) {
        if (names.isServiceRegistered(name).value() ||
            (startable.isValid() && startable.value().contains(name)))
            return true;
    }
    return false;
}

quint64 KeyringPasswordStore::read(const QString& key) {
    // Reads and writes draw on the same counter, so a number is not shared between them. The first
    // request gets 1.
    const quint64 request = ++m_lastRequest;
    auto* job = new QKeychain::ReadPasswordJob(ServiceName, this);
    // The job deletes itself after it has finished, so the pointer must not be used outside the
    // handler below.
    job->setAutoDelete(true);
    job->setKey(key);
    // With `this` as context, the handler no longer runs once the store is destroyed.
    connect(job, &QKeychain::Job::finished, this, [this, request, job] {
        Result result = resultOf(*job);
        if (result.fault == Fault::None)
            result.password = job->textData();
        // A locked keyring that was not unlocked reads as though it held nothing.
        if (result.fault == Fault::NotFound)
            askWhetherLocked(request, result);
        else
            emit readFinished(request, result);
    });
    job->start();
    return request;
}

quint64 KeyringPasswordStore::write(const QString& key, const QString& password) {
    const quint64 request = ++m_lastRequest;
    auto* job = new QKeychain::WritePasswordJob(ServiceName, this);
    job->setAutoDelete(true);
    job->setKey(key);
    job->setTextData(password);
    // A write reports its result directly; the question about a locked keyring is asked for reads
    // only.
    connect(job, &QKeychain::Job::finished, this,
            [this, request, job] { emit writeFinished(request, resultOf(*job)); });
    job->start();
    return request;
}

void KeyringPasswordStore::askWhetherLocked(quint64 request, const Result& notFound) {
    QDBusMessage question = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.secrets"), QStringLiteral("/org/freedesktop/secrets/aliases/default"),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    question << QStringLiteral("org.freedesktop.Secret.Collection") << QStringLiteral("Locked");
    auto* watcher = new QDBusPendingCallWatcher(
        QDBusConnection::sessionBus().asyncCall(question, LockedQuestionMs), this);
    // The result is captured by copy because the caller's object is gone by the time the answer
    // arrives.
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, request, notFound, watcher] {
        // Deletion is deferred because the watcher is still emitting its signal, and the next line
        // still reads from it.
        watcher->deleteLater();
        const QDBusPendingReply<QDBusVariant> reply = *watcher;
        Result result = notFound;
        // An error or a timeout is no proof of a lock, so the result then stays NotFound. This
        // also covers a desktop where nothing answers on the Secret Service name.
        if (reply.isValid() && reply.value().variant().toBool()) {
            result.fault = Fault::Refused;
            result.why = QStringLiteral("the keyring is locked");
        }
        emit readFinished(request, result);
    });
}
