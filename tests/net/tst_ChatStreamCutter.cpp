/*
 * Feeds byte streams to ChatStreamCutter in pieces of different sizes and checks which messages
 * come out, how many bytes stay buffered and what happens on a bad length. A message's third and
 * fourth bytes hold its total size, low byte first, and the cutter goes by that number alone. Most
 * tests go through Cut, which gathers the delivered messages; those that need their own handler
 * use the cutter directly. The last test replays recorded streams, first in their recorded read
 * sizes and then in pieces of each size from one byte up.
 */
#include "net/ChatStreamCutter.h"

#include <QtTest>

#include <stdexcept>

namespace {

QByteArray Hex(const char* text) {
    return QByteArray::fromHex(QByteArray(text));
}

// A chat-server message of that id whose payload is `payloadSize` bytes counting up from 1.
QByteArray Message(quint8 id, int payloadSize) {
    QByteArray message;
    // The length counts the four header bytes too, so a payload of 6 gives 10, written as 0A 00.
    const int length = payloadSize + 4;
    message.append('\xFF').append(static_cast<char>(id));
    message.append(static_cast<char>(length & 0xFF)).append(static_cast<char>(length >> 8));
    for (int i = 0; i < payloadSize; ++i)
        message.append(static_cast<char>(i + 1));
    return message;
}

// Runs the bytes through a cutter in the given pieces and keeps what comes out.
struct Cut {
    ChatStreamCutter cutter;
    QList<QByteArray> messages;

    // Messages gather across calls, so a test compares the whole list after its last piece. The
    // result is the cutter's own: false once a bad length is met.
    bool append(const QByteArray& bytes) {
        return cutter.append(bytes, [this](const QByteArray& message) { messages.append(message); });
    }
};

// A refused piece gives an empty list, even if messages were cut before it, so a failed replay
// can't pass for a short one. Bytes beyond the sum of the pieces are not fed.
QList<QByteArray> Replay(const QByteArray& stream, const QList<int>& pieces) {
    Cut cut;
    qsizetype at = 0;
    for (int size : pieces) {
        if (!cut.append(stream.mid(at, size)))
            return {};
        at += size;
    }
    return cut.messages;
}

// The last piece may reach past the end, where mid() returns just what is left: 10 bytes in pieces
// of 4 are fed as 4, 4 and 2. The size must be above zero, or the loop doesn't end.
QList<QByteArray> ReplayInPiecesOf(const QByteArray& stream, int size) {
    QList<int> pieces;
    for (qsizetype at = 0; at < stream.size(); at += size)
        pieces.append(size);
    return Replay(stream, pieces);
}

// A file that can't be opened or parsed gives an empty object, which recordedStreams_data() turns
// into a failure.
QJsonObject RecordedReads() {
    QFile file(QStringLiteral(KESTREL_FIXTURES "/recv-sizes.json"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

} // namespace

class TestChatStreamCutter : public QObject {
    Q_OBJECT
private slots:
    void pieces_data() {
        QTest::addColumn<QList<QByteArray>>("pieces");
        QTest::addColumn<QList<QByteArray>>("messages");
        QTest::addColumn<int>("buffered");

        // With their headers, a is 10 bytes long and b is 8; the cuts in the rows below are
        // counted on these sizes.
        const QByteArray a = Message(0x0F, 6);
        const QByteArray b = Message(0x25, 4);
        const QByteArray keepAlive = Hex("FF000400");

        QTest::newRow("one whole message") << QList<QByteArray>{a} << QList<QByteArray>{a} << 0;
        QTest::newRow("two in one read, in order")
            << QList<QByteArray>{a + b} << QList<QByteArray>{a, b} << 0;
        QTest::newRow("split in two reads")
            << QList<QByteArray>{a.left(5), a.mid(5)} << QList<QByteArray>{a} << 0;
        QTest::newRow("split inside the header")
            << QList<QByteArray>{a.left(3), a.mid(3)} << QList<QByteArray>{a} << 0;
        // The six bytes of b hold its full header and two of its four payload bytes, so its length
        // is known but it still has to wait.
        QTest::newRow("one and a half") << QList<QByteArray>{a + b.left(6)} << QList<QByteArray>{a} << 6;
        QTest::newRow("the rest of one and another")
            << QList<QByteArray>{a.left(7), a.mid(7) + b} << QList<QByteArray>{a, b} << 0;
        // A length of 4 is the header alone. Nothing more will follow for it, so waiting for a
        // fifth byte would hold the message back.
        QTest::newRow("a lone keep-alive is cut at once")
            << QList<QByteArray>{keepAlive} << QList<QByteArray>{keepAlive} << 0;
        QTest::newRow("three bytes of a header wait")
            << QList<QByteArray>{keepAlive.left(3)} << QList<QByteArray>{} << 3;
        QTest::newRow("a keep-alive completed by its fourth byte")
            << QList<QByteArray>{keepAlive.left(3), keepAlive.mid(3)} << QList<QByteArray>{keepAlive} << 0;
        QTest::newRow("a keep-alive and one byte more")
            << QList<QByteArray>{keepAlive, Hex("FF")} << QList<QByteArray>{keepAlive} << 1;
        QTest::newRow("a message then a keep-alive")
            << QList<QByteArray>{a + keepAlive} << QList<QByteArray>{a, keepAlive} << 0;
        QTest::newRow("four-byte messages in a row")
            << QList<QByteArray>{keepAlive + keepAlive + keepAlive}
            << QList<QByteArray>{keepAlive, keepAlive, keepAlive} << 0;
        QTest::newRow("nothing") << QList<QByteArray>{QByteArray()} << QList<QByteArray>{} << 0;
        // The length 5 takes 00 01 05 00 AA as one message and leaves 11 in the buffer, though the
        // stream doesn't start with FF.
        QTest::newRow("first byte not checked here")
            << QList<QByteArray>{Hex("00 01 05 00 AA 11")} << QList<QByteArray>{Hex("00 01 05 00 AA")} << 1;
    }
    void pieces() {
        QFETCH(QList<QByteArray>, pieces);
        QFETCH(QList<QByteArray>, messages);
        QFETCH(int, buffered);
        Cut cut;
        for (const QByteArray& piece : pieces)
            QVERIFY(cut.append(piece));
        QCOMPARE(cut.messages, messages);
        QCOMPARE(cut.cutter.buffered(), qsizetype(buffered));
    }

    // Lengths from 4 to 0x7FFF are good. Below 4 the message would be shorter than its own header;
    // from 0x8000 the top bit is set. The rejected value is reported unsigned, so FF FF reads as
    // 65535 and not as -1.
    void badLength_data() {
        QTest::addColumn<QByteArray>("header");
        QTest::addColumn<int>("length");
        QTest::newRow("0") << Hex("FF0F 0000") << 0;
        QTest::newRow("1") << Hex("FF0F 0100") << 1;
        QTest::newRow("3") << Hex("FF0F 0300") << 3;
        QTest::newRow("0x8000") << Hex("FF0F 0080") << 0x8000;
        QTest::newRow("0xFFFF") << Hex("FF0F FFFF") << 0xFFFF;
    }
    void badLength() {
        QFETCH(QByteArray, header);
        QFETCH(int, length);
        const QByteArray good = Message(0x0A, 3);
        Cut cut;
        // The good message in front is still delivered before the bad header stops the cutting.
        // The header and the ten bytes behind it are then dropped, as no later message start can
        // be found without a length.
        QVERIFY(!cut.append(good + header + QByteArray(10, 'z')));
        QCOMPARE(cut.messages, QList<QByteArray>{good});
        QCOMPARE(cut.cutter.badLength(), length);
        QCOMPARE(cut.cutter.buffered(), qsizetype(0));

        // Nothing of the bad stream is left to spoil what follows.
        QVERIFY(cut.append(good + QByteArray(1, '\xFF')));
        QCOMPARE(cut.messages, (QList<QByteArray>{good, good}));
    }

    void badLengthIsFoundInABareHeader() {
        Cut cut;
        QVERIFY(cut.append(Hex("FF0F 00")));
        // The fourth byte completes the length, so the refusal comes here and doesn't wait for
        // payload.
        QVERIFY(!cut.append(Hex("00")));
        QCOMPARE(cut.cutter.badLength(), 0);
        QCOMPARE(cut.cutter.buffered(), qsizetype(0));
    }

    // Taken one at a time, the messages come in order, and bytes added meanwhile queue behind them.
    void deliverNextTakesOneMessage() {
        const QByteArray a = Message(0x0F, 2);
        const QByteArray b = Message(0x25, 4);
        const QByteArray keepAlive = Hex("FF000400");
        ChatStreamCutter cutter;
        QList<QByteArray> handed;
        const auto deliver = [&](const QByteArray& message) {
            handed.append(message);
        };
        // Five bytes of b are its header and one payload byte, so the second call finds no whole
        // message and must not call the handler.
        cutter.add(a + b.left(5));
        QCOMPARE(cutter.deliverNext(deliver), ChatStreamCutter::Step::Delivered);
        QCOMPARE(handed, QList<QByteArray>{a});
        QCOMPARE(cutter.deliverNext(deliver), ChatStreamCutter::Step::Waiting);
        // The remaining three bytes complete b, and the keep-alive queues behind it. Each call
        // hands over one message, so it takes two calls before Waiting comes back.
        cutter.add(b.mid(5) + keepAlive);
        QCOMPARE(cutter.deliverNext(deliver), ChatStreamCutter::Step::Delivered);
        QCOMPARE(cutter.deliverNext(deliver), ChatStreamCutter::Step::Delivered);
        QCOMPARE(cutter.deliverNext(deliver), ChatStreamCutter::Step::Waiting);
        QCOMPARE(handed, (QList<QByteArray>{a, b, keepAlive}));
        QCOMPARE(cutter.buffered(), qsizetype(0));
        cutter.add(Hex("FF0F 0200"));
        QCOMPARE(cutter.deliverNext(deliver), ChatStreamCutter::Step::BadLength);
        QCOMPARE(cutter.badLength(), 2);
        QCOMPARE(cutter.buffered(), qsizetype(0));
    }

    void largestLengthIsTaken() {
        // The payload of 32763 bytes and the header make 32767, the largest length accepted. The
        // FF after it begins a further message and must not make the call fail.
        const QByteArray big = Message(0x0F, 0x7FFF - 4);
        Cut cut;
        QVERIFY(cut.append(big + Hex("FF")));
        QCOMPARE(cut.messages, QList<QByteArray>{big});
    }

    void errorEndsThatMessageOnly_data() {
        QTest::addColumn<bool>("outOfRange");
        QTest::newRow("std::out_of_range") << true;
        QTest::newRow("other std::exception") << false;
    }
    void errorEndsThatMessageOnly() {
        QFETCH(bool, outOfRange);
        const QByteArray a = Message(0x0F, 2);
        const QByteArray b = Message(0x0F, 3);
        const QByteArray c = Message(0x0F, 4);
        ChatStreamCutter cutter;
        QList<QByteArray> handled;
        // The handler throws for b only. The two exceptions share no base below std::exception, so
        // catching just std::out_of_range would fail the second row.
        const auto deliver = [&](const QByteArray& message) {
            if (message == b) {
                if (outOfRange)
                    throw std::out_of_range("field missing");
                throw std::runtime_error("conversion failed");
            }
            handled.append(message);
        };
        // The exception must not leave append(), and b must count as consumed: c is still handed
        // over, and just the final FF stays buffered.
        QVERIFY(cutter.append(a + b + c + Hex("FF"), deliver));
        QCOMPARE(handled, (QList<QByteArray>{a, c}));
        QCOMPARE(cutter.buffered(), qsizetype(1));
    }

    void handlerMayClearTheBuffer() {
        const QByteArray a = Message(0x0F, 2);
        ChatStreamCutter cutter;
        int handled = 0;
        // The handler empties the buffer while append() is still working through it. The two
        // messages behind the first must not be delivered, so the cutter can't rely on positions
        // it took before the call.
        QVERIFY(cutter.append(a + a + a, [&](const QByteArray&) {
            ++handled;
            cutter.clear();
        }));
        QCOMPARE(handled, 1);
        QCOMPARE(cutter.buffered(), qsizetype(0));
    }

    void bigReadInOnePiece() {
        const QByteArray one = Message(0x25, 1);
        const int count = 200000;
        Cut cut;
        // One read of 1,000,001 bytes: 200,000 messages of five bytes and one byte over. Work that
        // grows with the rest of the buffer at each message would show here as a very slow test.
        QVERIFY(cut.append(one.repeated(count) + Hex("FF")));
        QCOMPARE(cut.messages.size(), count);
        QCOMPARE(cut.messages.last(), one);
        QCOMPARE(cut.cutter.buffered(), qsizetype(1));
    }

    void recordedStreams_data() {
        QTest::addColumn<QString>("file");
        const QJsonObject reads = RecordedReads();
        QVERIFY(!reads.isEmpty());
        // Rows come from the files on disk. An empty list is a failure, as otherwise the test
        // would have no recordings to check.
        const QStringList files = QDir(QStringLiteral(KESTREL_FIXTURES))
                                      .entryList({QStringLiteral("*-chat.bin")}, QDir::Files, QDir::Name);
        QVERIFY(!files.isEmpty());
        for (const QString& file : files)
            QTest::newRow(qPrintable(file)) << file;
    }
    void recordedStreams() {
        QFETCH(QString, file);
        QFile in(QStringLiteral(KESTREL_FIXTURES "/") + file);
        QVERIFY(in.open(QIODevice::ReadOnly));
        const QByteArray stream = in.readAll();
        // A recording without an entry gets no read sizes, so no messages come out and the count
        // matches as 0 and 0. The comparison of the joined bytes with the stream then fails for
        // it.
        const QJsonObject recorded = RecordedReads().value(file).toObject();
        QList<int> reads;
        for (const QJsonValue& size : recorded.value(QStringLiteral("recv_sizes")).toArray())
            reads.append(size.toInt());

        const QList<QByteArray> messages = Replay(stream, reads);
        QCOMPARE(messages.size(), recorded.value(QStringLiteral("message_count")).toInt());
        QByteArray joined;
        for (const QByteArray& message : messages) {
            QCOMPARE(message.at(0), '\xFF');
            // The casts keep a byte such as 0xFF from being widened to -1 where char is signed.
            // The shift binds tighter than the OR, so 0A 00 gives 10.
            QCOMPARE(message.size(), static_cast<quint8>(message.at(2)) | static_cast<quint8>(message.at(3))
                                                                              << 8);
            joined += message;
        }
        // Joined again, the messages must give the stream byte for byte, so nothing is lost,
        // doubled or left over at its end.
        QCOMPARE(joined, stream);

        // However the stream is split, the result must be the one already checked above. Size 1
        // stops at each place inside a header, and the largest size feeds the stream whole.
        for (int size = 1; size <= stream.size(); ++size) {
            const QList<QByteArray> replayed = ReplayInPiecesOf(stream, size);
            QVERIFY2(replayed == messages, qPrintable(QStringLiteral("pieces of %1 bytes").arg(size)));
        }
    }
};

QTEST_GUILESS_MAIN(TestChatStreamCutter)
#include "tst_ChatStreamCutter.moc"
