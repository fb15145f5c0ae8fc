/*
 * Feeds byte streams to FrameCutter in differing pieces and compares the messages cut out, the
 * bytes left buffered and the reported bad lengths with known answers. A chat frame is a marker
 * byte, an id and a 16-bit length with the low byte first; a realm frame has the length first and
 * then the id, and both lengths count the header. Many tests go through Cut, which ties a cutter
 * to the list its callback fills; those on deliverNext(), throwing handlers and clear() drive a
 * FrameCutter directly. Recorded sessions are replayed as they arrived and in pieces of each
 * possible size, and must give the same messages.
 */
#include "net/FrameCutter.h"
#include "support/RecordedStreams.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QtTest>

#include <stdexcept>

namespace {

// fromHex() skips characters that are not hex digits, so the spaces in the test strings only group
// the fields: "FF0F 0000" is four bytes.
QByteArray Hex(const char* text) {
    return QByteArray::fromHex(QByteArray(text));
}

// A chat-server message of that id whose payload is `payloadSize` bytes counting up from 1.
QByteArray Message(quint8 id, int payloadSize) {
    QByteArray message;
    // The length counts the four header bytes as well. Message(0x0F, 6) gets length 10 and is FF
    // 0F 0A 00 01 02 03 04 05 06.
    const int length = payloadSize + 4;
    message.append('\xFF').append(static_cast<char>(id));
    message.append(static_cast<char>(length & 0xFF)).append(static_cast<char>(length >> 8));
    // Counting values make a lost, repeated or shifted byte show up in a comparison; past 255 the
    // cast keeps the low eight bits and the count wraps to 0.
    for (int i = 0; i < payloadSize; ++i)
        message.append(static_cast<char>(i + 1));
    return message;
}

// A realm-server message of that id with a payload of `payloadSize` zero bytes.
QByteArray RealmMessage(quint8 id, int payloadSize) {
    // Three header bytes and no marker: RealmMessage(0x02, 4) is 07 00 02 followed by four zero
    // bytes.
    const int length = payloadSize + 3;
    return QByteArray(1, char(length & 0xFF)) + char(length >> 8) + char(id) + QByteArray(payloadSize, '\0');
}

enum class Server { Chat, Realm };

FrameHeader HeaderOf(Server server) {
    return server == Server::Chat ? FrameHeader::chat() : FrameHeader::realm();
}

// Runs the bytes through a cutter in the given pieces and keeps what comes out.
struct Cut {
    // Members are built in declaration order, so the cutter has its header layout before the first
    // append().
    explicit Cut(Server server = Server::Chat)
        : cutter(HeaderOf(server)) {}
    FrameCutter cutter;
    QList<QByteArray> messages;

    // The lambda adds to this object's list, so messages pile up over several calls. False means
    // that the cutter met an impossible length; messages cut ahead of it in the same call are
    // already in the list.
    bool append(const QByteArray& bytes) {
        return cutter.append(bytes, [this](const QByteArray& message) { messages.append(message); });
    }
};

// Gives an empty list as soon as one append() fails, so a rejected stream cannot pass for one that
// merely yielded fewer messages. Bytes beyond the sum of the pieces are not fed, which is why
// callers also compare the joined messages with the stream.
QList<QByteArray> Replay(Server server, const QByteArray& stream, const QList<int>& pieces) {
    Cut cut(server);
    qsizetype at = 0;
    for (int size : pieces) {
        if (!cut.append(stream.mid(at, size)))
            return {};
        at += size;
    }
    return cut.messages;
}

// The last piece may reach past the end, where mid() cuts it short: 10 bytes in pieces of 4 are
// asked for as 4, 4, 4 and fed as 4, 4, 2. The size must be above 0 or the loop does not end.
QList<QByteArray> ReplayInPiecesOf(Server server, const QByteArray& stream, int size) {
    QList<int> pieces;
    for (qsizetype at = 0; at < stream.size(); at += size)
        pieces.append(size);
    return Replay(server, stream, pieces);
}

// A file that does not open or does not parse gives an empty object instead of an error, so tests
// relying on it check for emptiness.
QJsonObject RecordedReads() {
    QFile file(QStringLiteral(KESTREL_FIXTURES "/recv-sizes.json"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

// A name without an entry falls through the JSON conversions as an empty list, and a replay with
// no pieces then feeds nothing.
QList<int> RecordedReadSizes(const QString& file) {
    QList<int> reads;
    const QJsonArray sizes =
        RecordedReads().value(file).toObject().value(QStringLiteral("recv_sizes")).toArray();
    for (const QJsonValue& size : sizes)
        reads.append(size.toInt());
    return reads;
}

// The ids of the realm session recorded from a real server, in order.
const QByteArray RecordedRealmIds = Hex("01 17 02 02 02 02 02 17 17 17 07 12 0A 0A 17");

} // namespace

// Lets a QTest column hold a Server. The macro specialises a Qt template, so it has to stand
// outside the class and the unnamed namespace, and before the first use as a column type.
Q_DECLARE_METATYPE(Server)

class TestFrameCutter : public QObject {
    Q_OBJECT

    static void verifyRecordedRealmSession(const QList<QByteArray>& messages, const QByteArray& stream) {
        // A failing QCOMPARE returns from this helper only, not from the test that called it, so a
        // caller in a loop has to ask currentTestFailed() itself.
        QCOMPARE(messages.size(), RecordedRealmIds.size());
        QByteArray ids;
        QByteArray joined;
        for (const QByteArray& message : messages) {
            // The casts to quint8 come first because char may be signed, and a byte such as 0x80
            // would otherwise spread its sign bit over the whole number.
            QCOMPARE(int(quint8(message.at(0)) | (quint8(message.at(1)) << 8)), int(message.size()));
            ids.append(message.at(2));
            joined.append(message);
        }
        QCOMPARE(ids, RecordedRealmIds);
        // Joined again, the messages must be the stream itself: this catches bytes lost, doubled
        // or moved between neighbours even where ids and lengths still look right.
        QCOMPARE(joined, stream);
    }

private slots:
    // Runs after each test row and takes back the logging rules badLength() sets, even when that
    // test stopped early at a failed check.
    void cleanup() { QLoggingCategory::setFilterRules(QString()); }

    // The header size is also the shortest valid length, as a message may be a bare header. The
    // longest differs: chat stops at 0x7FFF, while realm uses all 16 bits.
    void headers() {
        const FrameHeader chat = FrameHeader::chat();
        QCOMPARE(chat.idAt, qsizetype(1));
        QCOMPARE(chat.lengthAt, qsizetype(2));
        QCOMPARE(chat.size, 4);
        QCOMPARE(chat.longest, 0x7FFF);
        const FrameHeader realm = FrameHeader::realm();
        QCOMPARE(realm.idAt, qsizetype(2));
        QCOMPARE(realm.lengthAt, qsizetype(0));
        QCOMPARE(realm.size, 3);
        QCOMPARE(realm.longest, 0xFFFF);
    }

    void pieces_data() {
        QTest::addColumn<Server>("server");
        QTest::addColumn<QList<QByteArray>>("pieces");
        QTest::addColumn<QList<QByteArray>>("messages");
        QTest::addColumn<int>("buffered");

        // Sizes used by the rows below: a has 10 bytes, b has 8, and keepAlive is a bare header of
        // 4 whose length field says 4.
        const QByteArray a = Message(0x0F, 6);
        const QByteArray b = Message(0x25, 4);
        const QByteArray keepAlive = Hex("FF000400");

        QTest::newRow("one whole message")
            << Server::Chat << QList<QByteArray>{a} << QList<QByteArray>{a} << 0;
        QTest::newRow("two in one read, in order")
            << Server::Chat << QList<QByteArray>{a + b} << QList<QByteArray>{a, b} << 0;
        QTest::newRow("split in two reads")
            << Server::Chat << QList<QByteArray>{a.left(5), a.mid(5)} << QList<QByteArray>{a} << 0;
        // The cut falls between the two length bytes, so the first read holds only half of the
        // length and nothing can be decided yet.
        QTest::newRow("split inside the header")
            << Server::Chat << QList<QByteArray>{a.left(3), a.mid(3)} << QList<QByteArray>{a} << 0;
        // Sixteen bytes go in; a takes ten, and six of the eight bytes of b stay buffered.
        QTest::newRow("one and a half")
            << Server::Chat << QList<QByteArray>{a + b.left(6)} << QList<QByteArray>{a} << 6;
        QTest::newRow("the rest of one and another")
            << Server::Chat << QList<QByteArray>{a.left(7), a.mid(7) + b} << QList<QByteArray>{a, b} << 0;
        QTest::newRow("a lone keep-alive is cut at once")
            << Server::Chat << QList<QByteArray>{keepAlive} << QList<QByteArray>{keepAlive} << 0;
        // The high length byte is still to come, so these bytes are neither a message nor an
        // error.
        QTest::newRow("three bytes of a header wait")
            << Server::Chat << QList<QByteArray>{keepAlive.left(3)} << QList<QByteArray>{} << 3;
        QTest::newRow("a keep-alive completed by its fourth byte")
            << Server::Chat << QList<QByteArray>{keepAlive.left(3), keepAlive.mid(3)}
            << QList<QByteArray>{keepAlive} << 0;
        QTest::newRow("a keep-alive and one byte more")
            << Server::Chat << QList<QByteArray>{keepAlive, Hex("FF")} << QList<QByteArray>{keepAlive} << 1;
        QTest::newRow("a message then a keep-alive")
            << Server::Chat << QList<QByteArray>{a + keepAlive} << QList<QByteArray>{a, keepAlive} << 0;
        QTest::newRow("four-byte messages in a row")
            << Server::Chat << QList<QByteArray>{keepAlive + keepAlive + keepAlive}
            << QList<QByteArray>{keepAlive, keepAlive, keepAlive} << 0;
        QTest::newRow("nothing") << Server::Chat << QList<QByteArray>{QByteArray()} << QList<QByteArray>{}
                                 << 0;
        // Only the length steers the cut: 05 00 takes five bytes and leaves 11 behind, although
        // the message does not begin with FF.
        QTest::newRow("first byte not checked here")
            << Server::Chat << QList<QByteArray>{Hex("00 01 05 00 AA 11")}
            << QList<QByteArray>{Hex("00 01 05 00 AA")} << 1;

        QTest::newRow("realm: one byte")
            << Server::Realm << QList<QByteArray>{Hex("07")} << QList<QByteArray>{} << 1;
        QTest::newRow("realm: length only")
            << Server::Realm << QList<QByteArray>{Hex("0700")} << QList<QByteArray>{} << 2;
        // The length says 7 and five bytes have come, so all five wait.
        QTest::newRow("realm: half a message")
            << Server::Realm << QList<QByteArray>{Hex("0700 07 0000")} << QList<QByteArray>{} << 5;
        // The second length is read from the byte right after the first message: 03 00 12 goes
        // out, and 07 00 07 waits for four more bytes.
        QTest::newRow("realm: a whole one and a part")
            << Server::Realm << QList<QByteArray>{Hex("0300 12 0700 07")} << QList<QByteArray>{Hex("0300 12")}
            << 3;
        QTest::newRow("realm: the shortest message is handed on at once")
            << Server::Realm << QList<QByteArray>{Hex("0300 12")} << QList<QByteArray>{Hex("0300 12")} << 0;
        // The low length byte comes alone and is joined with the 00 of the next read to make 7;
        // the final 03 is the start of another message.
        QTest::newRow("realm: split inside the length")
            << Server::Realm << QList<QByteArray>{Hex("07"), Hex("00 07 00000000 03")}
            << QList<QByteArray>{Hex("0700 07 00000000")} << 1;
    }
    void pieces() {
        QFETCH(Server, server);
        QFETCH(QList<QByteArray>, pieces);
        QFETCH(QList<QByteArray>, messages);
        QFETCH(int, buffered);
        Cut cut(server);
        // A read that completes no message still has to succeed, since waiting is not a failure.
        for (const QByteArray& piece : pieces)
            QVERIFY(cut.append(piece));
        QCOMPARE(cut.messages, messages);
        QCOMPARE(cut.cutter.buffered(), qsizetype(buffered));
    }

    // Lengths just outside the valid range: below the header size of 4 or 3 for both servers, and
    // above 0x7FFF for chat. Realm has no row for too large a length, as 16 bits cannot exceed its
    // limit.
    void badLength_data() {
        QTest::addColumn<Server>("server");
        QTest::addColumn<QByteArray>("header");
        QTest::addColumn<int>("length");
        QTest::newRow("0") << Server::Chat << Hex("FF0F 0000") << 0;
        QTest::newRow("1") << Server::Chat << Hex("FF0F 0100") << 1;
        QTest::newRow("3") << Server::Chat << Hex("FF0F 0300") << 3;
        // The bytes 00 80 are read low byte first and give 0x8000, one above the chat limit.
        QTest::newRow("0x8000") << Server::Chat << Hex("FF0F 0080") << 0x8000;
        QTest::newRow("0xFFFF") << Server::Chat << Hex("FF0F FFFF") << 0xFFFF;
        QTest::newRow("realm 0") << Server::Realm << Hex("0000 01") << 0;
        // Only the length bytes are given here; the first 'z' that badLength() adds stands where
        // the id would be.
        QTest::newRow("realm 1") << Server::Realm << Hex("0100") << 1;
        QTest::newRow("realm 2") << Server::Realm << Hex("0200 07") << 2;
    }
    void badLength() {
        QFETCH(Server, server);
        QFETCH(QByteArray, header);
        QFETCH(int, length);
        const QByteArray good = server == Server::Chat ? Message(0x0A, 3) : RealmMessage(0x02, 4);
        Cut cut(server);
        // The expected line is a debug message, so its category must be switched on first; an
        // ignoreMessage() that is never met fails the test.
        QLoggingCategory::setFilterRules(QStringLiteral("kestrel.net.debug=true"));
        // Must be registered before the append() that logs. The dropped count leaves out the good
        // message, which is already cut: for row "0" it is 4 header bytes and 10 of filler, so 14.
        QTest::ignoreMessage(QtDebugMsg,
                             qPrintable(QStringLiteral("%1: a header carries the impossible length %2; "
                                                       "%3 buffered bytes dropped")
                                            .arg(QLatin1String(HeaderOf(server).name))
                                            .arg(length)
                                            .arg(header.size() + 10)));
        QVERIFY(!cut.append(good + header + QByteArray(10, 'z')));
        // The message ahead of the bad header is still delivered, although the call as a whole
        // returns false.
        QCOMPARE(cut.messages, QList<QByteArray>{good});
        QCOMPARE(cut.cutter.badLength(), length);
        QCOMPARE(cut.cutter.buffered(), qsizetype(0));

        // Nothing of the bad stream is left to spoil what follows.
        QVERIFY(cut.append(good + QByteArray(1, '\x05')));
        // The same cutter goes on after a failure: the first entry is from the failed call and the
        // second from the new one.
        QCOMPARE(cut.messages, (QList<QByteArray>{good, good}));
    }

    // Shows that the length is judged as soon as its last byte is in: the fourth byte makes it 0,
    // and the call fails without waiting for any payload.
    void badLengthIsFoundInABareHeader() {
        Cut cut;
        QVERIFY(cut.append(Hex("FF0F 00")));
        QVERIFY(!cut.append(Hex("00")));
        QCOMPARE(cut.cutter.badLength(), 0);
        QCOMPARE(cut.cutter.buffered(), qsizetype(0));
    }

    // Taken one at a time, the messages come in order, and bytes added meanwhile queue behind them.
    void deliverNextTakesOneMessage() {
        const QByteArray a = Message(0x0F, 2);
        const QByteArray b = Message(0x25, 4);
        const QByteArray keepAlive = Hex("FF000400");
        FrameCutter cutter(FrameHeader::chat());
        QList<QByteArray> handed;
        const auto deliver = [&](const QByteArray& message) {
            handed.append(message);
        };
        // add() only stores bytes; the handler runs from deliverNext(). This leaves a whole and
        // five of the eight bytes of b.
        cutter.add(a + b.left(5));
        QCOMPARE(cutter.deliverNext(deliver), FrameCutter::Step::Delivered);
        QCOMPARE(handed, QList<QByteArray>{a});
        // Waiting leaves the handler uncalled and the partial message in place for the next add().
        QCOMPARE(cutter.deliverNext(deliver), FrameCutter::Step::Waiting);
        // Completes b and queues a whole message behind it, hence two deliveries before the next
        // Waiting.
        cutter.add(b.mid(5) + keepAlive);
        QCOMPARE(cutter.deliverNext(deliver), FrameCutter::Step::Delivered);
        QCOMPARE(cutter.deliverNext(deliver), FrameCutter::Step::Delivered);
        QCOMPARE(cutter.deliverNext(deliver), FrameCutter::Step::Waiting);
        QCOMPARE(handed, (QList<QByteArray>{a, b, keepAlive}));
        QCOMPARE(cutter.buffered(), qsizetype(0));
        // A length of 2 is shorter than the header itself, so the step reports it and the four
        // bytes are dropped.
        cutter.add(Hex("FF0F 0200"));
        QCOMPARE(cutter.deliverNext(deliver), FrameCutter::Step::BadLength);
        QCOMPARE(cutter.badLength(), 2);
        QCOMPARE(cutter.buffered(), qsizetype(0));
    }

    void largestLengthIsTaken_data() {
        QTest::addColumn<Server>("server");
        QTest::addColumn<QByteArray>("big");
        // The payload is the limit less the header, 32763 bytes here and 65532 for realm, so that
        // the length field holds exactly the largest value.
        QTest::newRow("chat") << Server::Chat << Message(0x0F, 0x7FFF - 4);
        QTest::newRow("realm") << Server::Realm << RealmMessage(0x17, 0xFFFF - 3);
    }
    void largestLengthIsTaken() {
        QFETCH(Server, server);
        QFETCH(QByteArray, big);
        Cut cut(server);
        // The extra byte must stay out of the message: the cut goes by the length, not by the end
        // of the read.
        QVERIFY(cut.append(big + Hex("FF")));
        QCOMPARE(cut.messages, QList<QByteArray>{big});
    }

    // A handler that throws is a fault: the log tells it, and the other messages are handled as usual.
    void errorEndsThatMessageOnly_data() {
        QTest::addColumn<Server>("server");
        QTest::addColumn<bool>("outOfRange");
        QTest::newRow("std::out_of_range") << Server::Chat << true;
        QTest::newRow("other std::exception") << Server::Chat << false;
        QTest::newRow("realm") << Server::Realm << false;
    }
    void errorEndsThatMessageOnly() {
        QFETCH(Server, server);
        QFETCH(bool, outOfRange);
        const bool chat = server == Server::Chat;
        // The payload sizes 2, 3 and 4 are what tells the three apart, as realm payloads are all
        // zeros and the ids are equal; so exactly b throws.
        const QByteArray a = chat ? Message(0x0F, 2) : RealmMessage(0x12, 2);
        const QByteArray b = chat ? Message(0x0F, 3) : RealmMessage(0x12, 3);
        const QByteArray c = chat ? Message(0x0F, 4) : RealmMessage(0x12, 4);
        FrameCutter cutter(HeaderOf(server));
        QList<QByteArray> handled;
        const auto deliver = [&](const QByteArray& message) {
            if (message == b) {
                if (outOfRange)
                    throw std::out_of_range("field missing");
                throw std::runtime_error("conversion failed");
            }
            handled.append(message);
        };
        // The warning has to carry the server name, the id as two hex digits and the text of the
        // exception.
        QTest::ignoreMessage(QtWarningMsg,
                             qPrintable(QStringLiteral("%1: handling message 0x%2 failed (%3); "
                                                       "the message was left")
                                            .arg(QLatin1String(HeaderOf(server).name),
                                                 chat ? QStringLiteral("0F") : QStringLiteral("12"),
                                                 outOfRange ? QStringLiteral("field missing")
                                                            : QStringLiteral("conversion failed"))));
        // A throwing handler is no fault of the stream, so the call still succeeds. The single FF
        // left over shows that cutting went on to the end of the read.
        QVERIFY(cutter.append(a + b + c + Hex("FF"), deliver));
        QCOMPARE(handled, (QList<QByteArray>{a, c}));
        QCOMPARE(cutter.buffered(), qsizetype(1));
    }

    void handlerMayClearTheBuffer_data() {
        QTest::addColumn<Server>("server");
        QTest::addColumn<QByteArray>("message");
        QTest::newRow("chat") << Server::Chat << Message(0x0F, 2);
        QTest::newRow("realm") << Server::Realm << Hex("0300 12");
    }
    void handlerMayClearTheBuffer() {
        QFETCH(Server, server);
        QFETCH(QByteArray, message);
        FrameCutter cutter(HeaderOf(server));
        int handled = 0;
        // The handler empties the buffer while append() is still cutting from it. Without clear()
        // it would run twice for chat and three times for realm, where the first three bytes are a
        // whole message.
        QVERIFY(cutter.append(message + message + message.left(3), [&](const QByteArray&) {
            ++handled;
            cutter.clear();
        }));
        QCOMPARE(handled, 1);
        QCOMPARE(cutter.buffered(), qsizetype(0));
    }

    // A million bytes in 5-byte messages. Moving the remainder forward after each message would
    // copy about 10^11 bytes, which would show as a very slow run; no time limit is checked.
    void bigReadInOnePiece() {
        const QByteArray one = Message(0x25, 1);
        const int count = 200000;
        Cut cut;
        QVERIFY(cut.append(one.repeated(count) + Hex("FF")));
        QCOMPARE(cut.messages.size(), count);
        QCOMPARE(cut.messages.last(), one);
        QCOMPARE(cut.cutter.buffered(), qsizetype(1));
    }

    void recordedChatStreams_data() {
        QTest::addColumn<QString>("file");
        const QJsonObject reads = RecordedReads();
        QVERIFY(!reads.isEmpty());
        const QStringList files = QDir(QStringLiteral(KESTREL_FIXTURES))
                                      .entryList({QStringLiteral("*-chat.bin")}, QDir::Files, QDir::Name);
        // Without this check, a wrong fixture path would give no rows and nothing would be tested.
        QVERIFY(!files.isEmpty());
        for (const QString& file : files)
            QTest::newRow(qPrintable(file)) << file;
    }
    void recordedChatStreams() {
        QFETCH(QString, file);
        const QByteArray stream = RecordedStreams::read(file);
        const QJsonObject recorded = RecordedReads().value(file).toObject();
        const QList<QByteArray> messages = Replay(Server::Chat, stream, RecordedReadSizes(file));
        // Replay() gives an empty list on failure, so a rejected stream shows up here as a wrong
        // count.
        QCOMPARE(messages.size(), recorded.value(QStringLiteral("message_count")).toInt());
        QByteArray joined;
        for (const QByteArray& message : messages) {
            QCOMPARE(message.at(0), '\xFF');
            // The shift binds tighter than the |, so only the high byte is moved up before the two
            // are joined.
            QCOMPARE(message.size(), static_cast<quint8>(message.at(2)) | static_cast<quint8>(message.at(3))
                                                                              << 8);
            joined += message;
        }
        QCOMPARE(joined, stream);

        // Starts with single bytes and ends with the whole stream in one read, so each message
        // boundary is met both inside a piece and at its edge.
        for (int size = 1; size <= stream.size(); ++size) {
            const QList<QByteArray> replayed = ReplayInPiecesOf(Server::Chat, stream, size);
            QVERIFY2(replayed == messages, qPrintable(QStringLiteral("pieces of %1 bytes").arg(size)));
        }
    }

    void recordedRealmSessionInChunksOfEverySize() {
        const QByteArray stream = RecordedStreams::read(QStringLiteral("realm-alice-realm.bin"));
        // Pins the size of the recording, so that a cut-off fixture fails here and not as a
        // puzzling mismatch in the loop.
        QCOMPARE(stream.size(), 613);
        for (int chunk = 1; chunk <= stream.size(); ++chunk) {
            verifyRecordedRealmSession(ReplayInPiecesOf(Server::Realm, stream, chunk), stream);
            // Stops at the first failing size and names it; the helper's own report does not say
            // which chunk size was in use.
            if (QTest::currentTestFailed())
                QFAIL(qPrintable(QStringLiteral("with chunks of %1 bytes").arg(chunk)));
        }
    }

    void recordedRealmSessionAsItArrived() {
        const QByteArray stream = RecordedStreams::read(QStringLiteral("realm-alice-realm.bin"));
        const QList<int> reads = RecordedReadSizes(QStringLiteral("realm-alice-realm.bin"));
        QVERIFY(!reads.isEmpty());
        // Uses Cut directly instead of Replay(), because the bytes left in the cutter are checked
        // at the end as well.
        Cut cut(Server::Realm);
        qsizetype at = 0;
        for (int size : reads) {
            QVERIFY(cut.append(stream.mid(at, size)));
            at += size;
        }
        // The recorded read sizes must add up to the whole stream, or its tail would never have
        // been fed.
        QCOMPARE(at, stream.size());
        QCOMPARE(cut.cutter.buffered(), qsizetype(0));
        verifyRecordedRealmSession(cut.messages, stream);
    }
};

QTEST_GUILESS_MAIN(TestFrameCutter)
#include "tst_FrameCutter.moc"
