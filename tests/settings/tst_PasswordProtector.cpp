/*
 * Seals texts with a key kept in a file, opens them again, and checks what happens when the text
 * or the key is damaged. A sealed text starts with "kp1:"; on failure protect gives an empty
 * string and open gives nullopt. The key folders lie in one temporary directory shared by the
 * whole class, so the tests use different folder names to keep their keys apart. A second
 * protector on the same folder stands for a later run of the program.
 */
#include "settings/PasswordProtector.h"
#include "support/TestFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

namespace {
// Gives the permission bits without the file type, or -1 when stat fails, which no real mode can
// equal.
int modeOf(const QString& path) {
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
}
} // namespace

class TestPasswordProtector : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

    // The directory lives as long as the test object, so a data function and its test can share a
    // key folder by name.
    QString folder(const char* name) const { return m_dir.filePath(QString::fromLatin1(name)); }

private slots:
    void roundTrip_data() {
        QTest::addColumn<QString>("clear");
        QTest::newRow("plain") << QStringLiteral("hunter2");
        // An empty text is sealed too. Opening it must give an optional that holds an empty
        // string, which is not the same as nullopt.
        QTest::newRow("empty") << QString();
        QTest::newRow("not ASCII") << QStringLiteral("p\u00E4ss\u00DF \U0001F511");
        QTest::newRow("long") << QString(500, QLatin1Char('x'));
        // A clear text that happens to start with the prefix must be sealed like any other and not
        // be taken for a sealed one.
        QTest::newRow("looks protected") << QStringLiteral("kp1:abc");
    }
    void roundTrip() {
        QFETCH(QString, clear);
        PasswordProtector protector(folder("round"));
        const QString stored = protector.protect(clear);
        QVERIFY(PasswordProtector::isProtected(stored));
        QVERIFY(stored.startsWith(QStringLiteral("kp1:")));
        // Every string contains the empty string, so the check would fail for the empty row.
        if (!clear.isEmpty())
            QVERIFY(!stored.contains(clear));
        QCOMPARE(protector.open(stored), std::optional<QString>(clear));
        // Another protector with the same key folder (the next run) opens it as well.
        QCOMPARE(PasswordProtector(folder("round")).open(stored), std::optional<QString>(clear));
    }

    // Sealing the same text twice gives different results, so equal passwords cannot be recognised
    // by comparing stored values.
    void eachProtectionIsFresh() {
        PasswordProtector protector(folder("fresh"));
        QVERIFY(protector.protect(QStringLiteral("same")) != protector.protect(QStringLiteral("same")));
    }

    void theKeyIsMadeOnFirstUseForTheUserOnly() {
        const QString keys = folder("made/keys");
        PasswordProtector protector(keys);
        // The value has the right prefix but far too little behind it, and there is no key yet.
        // Opening has to fail without creating one.
        QVERIFY(!protector.open(QStringLiteral("kp1:AAAA")));
        QVERIFY2(!QFile::exists(protector.keyFilePath()), "opening alone makes no key");

        // The first protect makes both the folder, two levels deep, and the key: 32 bytes that
        // only the owner can read, in a folder only the owner can enter.
        QVERIFY(!protector.protect(QStringLiteral("pw")).isEmpty());
        QCOMPARE(protector.keyFilePath(), keys + QStringLiteral("/password.key"));
        QCOMPARE(readFile(protector.keyFilePath()).size(), 32);
        QCOMPARE(modeOf(protector.keyFilePath()), 0600);
        QCOMPARE(modeOf(keys), 0700);
    }

    void anotherUsersKeyOpensNothing() {
        PasswordProtector mine(folder("mine"));
        PasswordProtector theirs(folder("theirs"));
        // Without this, the open below could fail just because there is no key. Now it has to fail
        // because the key is the wrong one.
        QVERIFY(!theirs.protect(QStringLiteral("theirs too")).isEmpty()); // they have a key of their own
        QCOMPARE(theirs.open(mine.protect(QStringLiteral("secret"))), std::nullopt);
    }

    void damagedValuesOpenToNothing_data() {
        QTest::addColumn<QString>("stored");
        // The values are sealed with the key in the same folder the test opens later, so the key
        // is right and only the damage can make opening fail.
        PasswordProtector protector(folder("damaged"));
        const QString good = protector.protect(QStringLiteral("secret"));
        QString flipped = good;
        const qsizetype at = flipped.size() / 2;
        // Always changes the character: "A" becomes "B" and anything else becomes "A". The result
        // is still a valid base64 letter, so decoding alone does not catch it.
        flipped[at] = flipped[at] == QLatin1Char('A') ? QLatin1Char('B') : QLatin1Char('A');
        QTest::newRow("one character changed") << flipped;
        QTest::newRow("cut short") << good.left(good.size() - 4);
        QTest::newRow("shorter than nonce and tag") << QStringLiteral("kp1:AAAA");
        QTest::newRow("nothing after the prefix") << QStringLiteral("kp1:");
        QTest::newRow("not base64") << QStringLiteral("kp1:!!!not*base64!!!");
        QTest::newRow("not Latin-1") << QStringLiteral("kp1:\u4E2D\u6587");
        // Qt's base64 decoding skips foreign characters by default, so this value would open
        // unless the decoding is strict.
        QTest::newRow("blank inside") << good.left(10) + QLatin1Char(' ') + good.mid(10);
        QTest::newRow("clear value") << QStringLiteral("secret");
        QTest::newRow("prefix in another case") << QStringLiteral("KP1:") + good.mid(4);
    }
    void damagedValuesOpenToNothing() {
        QFETCH(QString, stored);
        QCOMPARE(PasswordProtector(folder("damaged")).open(stored), std::nullopt);
    }

    // Only the prefix is looked at, with case and at the very start. A true result does not mean
    // the value can be opened.
    void isProtected_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("expected");
        QTest::newRow("prefix") << QStringLiteral("kp1:xyz") << true;
        QTest::newRow("only the prefix") << QStringLiteral("kp1:") << true;
        QTest::newRow("clear") << QStringLiteral("hunter2") << false;
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("upper case") << QStringLiteral("KP1:xyz") << false;
        QTest::newRow("prefix later") << QStringLiteral(" kp1:xyz") << false;
    }
    void isProtected() {
        QFETCH(QString, stored);
        QFETCH(bool, expected);
        QCOMPARE(PasswordProtector::isProtected(stored), expected);
    }

    // The right size is 32 bytes. The rows lie just below and just above it, at nothing, and at
    // 64, the length of such a key in hex.
    void aDamagedKeyFileIsNeitherUsedNorReplaced_data() {
        QTest::addColumn<QByteArray>("key");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("31 bytes") << QByteArray(31, 'k');
        QTest::newRow("33 bytes") << QByteArray(33, 'k');
        QTest::newRow("as hex text") << QByteArray(64, 'a');
    }
    void aDamagedKeyFileIsNeitherUsedNorReplaced() {
        QFETCH(QByteArray, key);
        // The row's name is the folder's name, so each row starts with a key folder of its own.
        const QString keys = folder(QTest::currentDataTag());
        QString sealedEarlier;
        {
            // The first protector makes a good key and is gone before the file is overwritten, so
            // the second one has to read the damaged file.
            PasswordProtector before(keys);
            sealedEarlier = before.protect(QStringLiteral("secret"));
        }
        const QString keyFile = keys + QStringLiteral("/password.key");
        QVERIFY(writeFile(keyFile, key));

        PasswordProtector protector(keys);
        QCOMPARE(protector.open(sealedEarlier), std::nullopt);
        QCOMPARE(protector.protect(QStringLiteral("secret")), QString());
        // The file must be left as found. Writing a new key over it would make the values sealed
        // with the old one impossible to open.
        QCOMPARE(readFile(keyFile), key);
    }

    // A key file that is no regular file is not read (nor waited for), used or replaced.
    void aKeyInTheWayIsNeitherUsedNorReplaced_data() { addInTheWayRows(); }
    void aKeyInTheWayIsNeitherUsedNorReplaced() {
        QFETCH(InTheWay, inTheWay);
        const QString keys = folder(QTest::currentDataTag());
        QString sealedEarlier;
        {
            PasswordProtector before(keys);
            sealedEarlier = before.protect(QStringLiteral("secret"));
        }
        const QString keyFile = keys + QStringLiteral("/password.key");
        // The good key made above has to go first, so that something else can take its name.
        QVERIFY(QFile::remove(keyFile));
        QVERIFY(putInTheWay(keyFile, inTheWay));

        PasswordProtector protector(keys);
        QCOMPARE(protector.open(sealedEarlier), std::nullopt);
        QCOMPARE(protector.protect(QStringLiteral("secret")), QString());
        // QFileInfo::exists follows links and is false for one that leads nowhere, so a link is
        // asked for separately.
        QVERIFY(QFileInfo::exists(keyFile) || QFileInfo(keyFile).isSymLink());
        // Of the things put in the way, only the too large one is a regular file. Had protect put
        // a new key there, the other rows would find a regular file as well.
        QCOMPARE(QFileInfo(keyFile).isFile(), inTheWay == InTheWay::TooLarge);
    }

    void aKeyFolderThatCannotBeMadeProtectsNothing() {
        // A plain file stands where the parent folder should be, so the key folder cannot be made
        // and protect has to give up.
        QFile blocker(folder("blocker"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        PasswordProtector protector(blocker.fileName() + QStringLiteral("/keys"));
        QCOMPARE(protector.protect(QStringLiteral("secret")), QString());
    }

    // Compares the path only. Nothing is protected here, so the test does not ask for a key in the
    // real folder.
    void theDefaultKeyFolderIsTheSecretsFolder() {
        PasswordProtector protector;
        QCOMPARE(protector.keyFilePath(), ConfigFolder::secretsFolder() + QStringLiteral("/password.key"));
    }
};

QTEST_GUILESS_MAIN(TestPasswordProtector)
#include "tst_PasswordProtector.moc"
