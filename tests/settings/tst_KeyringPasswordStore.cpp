/*
 * Tests the password store against a secret service started for the run. Requests are
 * asynchronous: read and write return a number at once, and the outcome comes later in a signal
 * that carries this number. The tests run in order of declaration and share one service, so a lock
 * set by one would still hold in the next.
 */
#include "settings/KeyringPasswordStore.h"

#include "support/SecretService.h"

#include <QSignalSpy>
#include <QtTest>

// Lets a QVariant hold a Result, which value() in resultOf needs.
Q_DECLARE_METATYPE(PasswordStore::Result)

namespace {

// The result of the request, once its signal came.
std::optional<PasswordStore::Result> resultOf(QSignalSpy& spy, quint64 request) {
    // Two requests can be open at once, so the number picks the right answer. While none has come
    // the result is empty, which is what the waiting tests poll for.
    for (const QList<QVariant>& call : spy) {
        if (call.at(0).toULongLong() == request)
            return call.at(1).value<PasswordStore::Result>();
    }
    return std::nullopt;
}

} // namespace

class TestKeyringPasswordStore : public QObject {
    Q_OBJECT
    SecretService m_service;
private slots:
    void initTestCase() {
        qRegisterMetaType<PasswordStore::Result>();
        // Checked before the start, so that the tests do not run against a service that was
        // already there.
        QVERIFY(!KeyringPasswordStore::serviceRuns());
        QVERIFY(m_service.start());
    }

    void aWrittenPasswordIsReadBack() {
        QVERIFY(KeyringPasswordStore::serviceRuns());
        KeyringPasswordStore store;
        // The spies are set up before the requests, so that no answer is missed.
        QSignalSpy written(&store, &PasswordStore::writeFinished);
        QSignalSpy read(&store, &PasswordStore::readFinished);

        const quint64 write =
            store.write(QStringLiteral("alice@chat.example.net"), QStringLiteral("hünter2"));
        QTRY_VERIFY_WITH_TIMEOUT(resultOf(written, write), 10000);
        QCOMPARE(int(resultOf(written, write)->fault), int(PasswordStore::Fault::None));

        const quint64 found = store.read(QStringLiteral("alice@chat.example.net"));
        const quint64 missing = store.read(QStringLiteral("bob@chat.example.net"));
        QTRY_VERIFY_WITH_TIMEOUT(resultOf(read, found) && resultOf(read, missing), 10000);
        QCOMPARE(resultOf(read, found)->password, QStringLiteral("hünter2"));
        QCOMPARE(int(resultOf(read, missing)->fault), int(PasswordStore::Fault::NotFound));
        QVERIFY(resultOf(read, missing)->password.isEmpty());
    }

    // Last: the keyring stays locked.
    void aLockedKeyringThatStaysLockedRefuses() {
        KeyringPasswordStore store;
        QSignalSpy written(&store, &PasswordStore::writeFinished);
        // A password is stored first, so that the later failure comes from the lock and not from
        // an entry that does not exist.
        const quint64 write =
            store.write(QStringLiteral("alice@chat.example.net"), QStringLiteral("hunter2"));
        QTRY_VERIFY_WITH_TIMEOUT(resultOf(written, write), 10000);

        // No prompt can be shown on the test's bus: the unlock is declined.
        QVERIFY(SecretService::lock());
        QSignalSpy read(&store, &PasswordStore::readFinished);
        const quint64 request = store.read(QStringLiteral("alice@chat.example.net"));
        QTRY_VERIFY_WITH_TIMEOUT(resultOf(read, request), 10000);
        QCOMPARE(int(resultOf(read, request)->fault), int(PasswordStore::Fault::Refused));
        QVERIFY(resultOf(read, request)->password.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestKeyringPasswordStore)
#include "tst_KeyringPasswordStore.moc"
