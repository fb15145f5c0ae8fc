/*
 * Checks the conversion between bytes on the wire and QString. Reading takes valid UTF-8 as such
 * and other bytes as cp1252, while writing produces UTF-8, so written text reads back unchanged.
 */
#include "net/WireText.h"

#include <QtTest>

class TestWireText : public QObject {
    Q_OBJECT
private slots:
    void fromWire_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("ASCII") << QByteArray("hello") << QStringLiteral("hello");
        QTest::newRow("empty") << QByteArray() << QString();
        // A \x escape swallows every hex digit after it, so a letter from a to f must not directly
        // follow one in these literals.
        QTest::newRow("UTF-8") << QByteArray("gr\xC3\xBC\xC3\x9F \xE2\x82\xAC") << QStringLiteral("grüß €");
        QTest::newRow("UTF-8 outside the BMP")
            << QByteArray("\xF0\x9F\x99\x82") << QStringLiteral("\U0001F642");
        QTest::newRow("Latin-1 letters") << QByteArray("gr\xFC\xDF") << QStringLiteral("grüß");
        QTest::newRow("cp1252 punctuation")
            << QByteArray("\x80 \x93quoted\x94 \x85 \x99") << QStringLiteral("€ “quoted” … ™");
        QTest::newRow("cp1252 letters") << QByteArray("\x8A\x9A\x8E\x9E\x9F") << QStringLiteral("ŠšŽžŸ");
        QTest::newRow("unused cp1252 bytes keep their value")
            << QByteArray("\x81\x8D\x8F\x90\x9D") << QStringLiteral("\u0081\u008D\u008F\u0090\u009D");
        // C3 announces a second byte that never comes, so it is read as cp1252.
        QTest::newRow("cut-off UTF-8 sequence") << QByteArray("ab\xC3") << QStringLiteral("abÃ");
        // A lax decoder would turn C0 AF into a slash; strict UTF-8 forbids the longer form, which
        // leaves cp1252.
        QTest::newRow("overlong UTF-8") << QByteArray("\xC0\xAF") << QStringLiteral("À¯");
        QTest::newRow("byte order mark kept") << QByteArray("\xEF\xBB\xBFx") << QStringLiteral("\uFEFFx");
    }
    void fromWire() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QCOMPARE(textFromWire(bytes), text);
    }

    void toWireIsUtf8() {
        QCOMPARE(textToWire(QStringLiteral("grüß €")), QByteArray("gr\xC3\xBC\xC3\x9F \xE2\x82\xAC"));
        QCOMPARE(textToWire(QString()), QByteArray());
        const QString typed = QStringLiteral("/join Straße");
        QCOMPARE(textFromWire(textToWire(typed)), typed);
    }
};

QTEST_GUILESS_MAIN(TestWireText)
#include "tst_WireText.moc"
