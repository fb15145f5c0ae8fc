/*
 * Loads recorded streams and cuts them into messages by walking from one length field to the next.
 */
#include "support/RecordedStreams.h"

#include "support/TestFiles.h"

namespace RecordedStreams {

QByteArray read(const QString& file) {
    return readFile(QStringLiteral(KESTREL_FIXTURES "/") + file);
}

QList<QByteArray> chatMessages(const QByteArray& stream) {
    QList<QByteArray> messages;
    qsizetype at = 0;
    while (at + 4 <= stream.size()) {
        const int length = quint8(stream.at(at + 2)) | (quint8(stream.at(at + 3)) << 8);
        // A length of 0 would leave `at` where it is and loop for ever.
        if (length < 4 || at + length > stream.size())
            break;
        messages.append(stream.mid(at, length));
        at += length;
    }
    return messages;
}

} // namespace RecordedStreams
