#pragma once

#include <QObject>
#include <QString>

// Where the saved password lives outside the settings file: a store of secrets by key, read and written
// without blocking, each request answered once by its signal. The settings file then holds only a
// marker that the password is in the store. Without a store the settings file keeps the password in the
// protected file form (PasswordProtector).
class PasswordStore : public QObject {
    Q_OBJECT
public:
    // Why a request gave no password.
    enum class Fault {
        None,
        // The store holds nothing under the key.
        NotFound,
        // The store refused: it is locked and was not unlocked, or access was denied.
        Refused,
        // No store answered.
        NoService,
        Other,
    };
    struct Result {
        Fault fault = Fault::None;
        // The password read; empty for a write and for a fault.
        QString password;
        // The store's own words for the fault, on one line; empty for None.
        QString why;
    };

    using QObject::QObject;

    // Each request's number, handed back by its signal.
    virtual quint64 read(const QString& key) = 0;
    virtual quint64 write(const QString& key, const QString& password) = 0;

signals:
    void readFinished(quint64 request, const PasswordStore::Result& result);
    void writeFinished(quint64 request, const PasswordStore::Result& result);
};
