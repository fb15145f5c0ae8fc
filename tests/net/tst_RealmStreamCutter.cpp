/*
 * Checks how RealmStreamCutter divides a byte stream into messages by the length at the start of
 * each. A recorded session is fed in pieces of many sizes, and the messages handed to the callback
 * must join up to the same stream. Short hand-made inputs cover what stays buffered while a
 * message is incomplete, what happens on an impossible length, and a callback that throws or
 * clears the cutter. In these tests append returns false just for a bad length.
 */
#include "net/RealmStreamCutter.h"
#include "support/RecordedStreams.h"
#include "support/TestFiles.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include <stdexcept>

namespace {
QByteArray Hex(const char* text) {
    return QByteArray::fromHex(text);
}

// The ids of the realm session recorded from a real server, in order.
const QByteArray RecordedIds = Hex("01 17 02 02 02 02 02 17 17 17 07 12 0A 0A 17");

// Looks up the sizes of the single reads under the stream's file name. A missing file name or key
// gives an empty list rather than an error, so the caller has to check for that.
QList<int> recordedReadSizes(const QString& file) {
    QList<int> result;
    const QJsonArray reads =
        QJsonDocument::fromJson(readFile(QStringLiteral(KESTREL_FIXTURES "/recv-sizes.json")))
            .object()
            .value(file)["recv_sizes"]
            .toArray();
    for (const QJsonValue& size : reads)
        result.append(size.toInt());
    return result;
}
} // namespace

class TestRealmStreamCutter : public QObject {
    Q_OBJECT

    // Feeds the stream in pieces of `chunk` bytes and collects what is handed on.
    static QList<QByteArray> cut(const QByteArray& stream, qsizetype chunk) {
        // A new cutter for each run keeps bytes of one chunk size from reaching the next. The last
        // piece may be shorter, as mid() stops at the end of the stream.
        RealmStreamCutter cutter;
        QList<QByteArray> messages;
        for (qsizetype at = 0; at < stream.size(); at += chunk)
            cutter.append(stream.mid(at, chunk),
                          [&](const QByteArray& message) { messages.append(message); });
        return messages;
    }

    static void verifyRecordedSession(const QList<QByteArray>& messages, const QByteArray& stream) {
        QCOMPARE(messages.size(), RecordedIds.size());
        QByteArray ids;
        QByteArray joined;
        for (const QByteArray& message : messages) {
            // The first two bytes are the length, low byte first, and count the whole message. The
            // casts to quint8 keep bytes from 0x80 up from turning negative.
            QCOMPARE(int(quint8(message.at(0)) | (quint8(message.at(1)) << 8)), int(message.size()));
            ids.append(message.at(2));
            joined.append(message);
        }
        QCOMPARE(ids, RecordedIds);
        // Equal bytes after joining show that the cutter lost, repeated and reordered nothing.
        QCOMPARE(joined, stream);
    }

private slots:
    void recordedSessionInChunksOfEverySize() {
        const QByteArray stream = RecordedStreams::read(QStringLiteral("realm-alice-realm.bin"));
        QCOMPARE(stream.size(), 613);
        // From 1 byte up to all 613 at once, so message boundaries fall at different places in the
        // pieces, also inside the two length bytes.
        for (qsizetype chunk = 1; chunk <= stream.size(); ++chunk) {
            const QList<QByteArray> messages = cut(stream, chunk);
            verifyRecordedSession(messages, stream);
            // A failed QCOMPARE returns from the helper alone. Without this check the loop would
            // go on, and the report would not name the chunk size.
            if (QTest::currentTestFailed())
                QFAIL(qPrintable(QStringLiteral("with chunks of %1 bytes").arg(chunk)));
        }
    }

    void recordedSessionAsItArrived() {
        const QByteArray stream = RecordedStreams::read(QStringLiteral("realm-alice-realm.bin"));
        const QList<int> reads = recordedReadSizes(QStringLiteral("realm-alice-realm.bin"));
        QVERIFY(!reads.isEmpty());
        RealmStreamCutter cutter;
        QList<QByteArray> messages;
        qsizetype at = 0;
        for (int size : reads) {
            QVERIFY(cutter.append(stream.mid(at, size), [&](const QByteArray& m) { messages.append(m); }));
            at += size;
        }
        // The recorded sizes have to add up to the stream, or the recording and its list of reads
        // do not belong together.
        QCOMPARE(at, stream.size());
        QCOMPARE(cutter.buffered(), 0);
        verifyRecordedSession(messages, stream);
    }

    void partsWaitForTheRest_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<qsizetype>("waiting");
        QTest::newRow("one byte") << Hex("07") << qsizetype(1);
        QTest::newRow("length only") << Hex("0700") << qsizetype(2);
        // The length says 7 and five bytes are there, so all five wait.
        QTest::newRow("half a message") << Hex("0700 07 0000") << qsizetype(5);
        // The first three bytes are a whole message and are handed on; the next message has three
        // of its seven bytes.
        QTest::newRow("a whole one and a part") << Hex("0300 12 0700 07") << qsizetype(3);
    }
    void partsWaitForTheRest() {
        QFETCH(QByteArray, bytes);
        QFETCH(qsizetype, waiting);
        RealmStreamCutter cutter;
        int handed = 0;
        QVERIFY(cutter.append(bytes, [&](const QByteArray&) { ++handed; }));
        QCOMPARE(cutter.buffered(), waiting);
        // Bytes that are not waiting must have been handed on. In the last row 6 - 3 leaves 3, one
        // message; in the others nothing is left over.
        QCOMPARE(handed, bytes.size() - waiting > 0 ? 1 : 0);
    }

    // Three bytes, the length and the id, are the smallest message; it must not wait for more
    // data.
    void shortestMessageIsHandedOnAtOnce() {
        RealmStreamCutter cutter;
        QList<QByteArray> messages;
        QVERIFY(cutter.append(Hex("0300 12"), [&](const QByteArray& m) { messages.append(m); }));
        QCOMPARE(messages, QList<QByteArray>{Hex("0300 12")});
        QCOMPARE(cutter.buffered(), 0);
    }

    void lengthBelowThreeDropsTheBuffer_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("length");
        // A well-formed message of seven bytes follows the bad length, to show that the cutter
        // does not look for a new start behind it.
        QTest::newRow("0") << Hex("0000 01 0700 07 00000000") << 0;
        // Two bytes are enough to reject a length; the cutter does not wait for an id.
        QTest::newRow("1") << Hex("0100") << 1;
        QTest::newRow("2 after a good message") << Hex("0300 12 0200 0700 07 00000000") << 2;
    }
    void lengthBelowThreeDropsTheBuffer() {
        QFETCH(QByteArray, bytes);
        QFETCH(int, length);
        RealmStreamCutter cutter;
        QList<QByteArray> messages;
        QVERIFY(!cutter.append(bytes, [&](const QByteArray& m) { messages.append(m); }));
        // The rejected length stays readable after the buffer has been dropped.
        QCOMPARE(cutter.badLength(), length);
        QCOMPARE(cutter.buffered(), 0);
        // Nothing behind the bad length is read as a message.
        for (const QByteArray& message : messages)
            QCOMPARE(message, Hex("0300 12"));
    }

    void failingHandlerEndsOnlyItsMessage() {
        RealmStreamCutter cutter;
        QList<QByteArray> messages;
        // The exception must not leave append: the second message is still handed on and the call
        // still returns true.
        QVERIFY(cutter.append(Hex("0300 12 0300 17"), [&](const QByteArray& m) {
            messages.append(m);
            if (m.at(2) == 0x12)
                throw std::runtime_error("field missing");
        }));
        QCOMPARE(messages, (QList<QByteArray>{Hex("0300 12"), Hex("0300 17")}));
    }

    void handlerMayClearTheCutter() {
        RealmStreamCutter cutter;
        QList<QByteArray> messages;
        QVERIFY(cutter.append(Hex("0300 12 0300 17 07"), [&](const QByteArray& m) {
            messages.append(m);
            // The callback clears the cutter while append is still working through the buffer. The
            // second message and the single byte behind it are then gone, and append must stop
            // without reading on from its old position.
            cutter.clear();
        }));
        QCOMPARE(messages, QList<QByteArray>{Hex("0300 12")});
        QCOMPARE(cutter.buffered(), 0);
    }
};

// An application object without a window system is enough here.
QTEST_GUILESS_MAIN(TestRealmStreamCutter)
#include "tst_RealmStreamCutter.moc"
