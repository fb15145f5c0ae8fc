#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// The byte streams recorded from a real chat server, in tests/fixtures.
namespace RecordedStreams {

// The whole file of tests/fixtures, as readFile reads it.
QByteArray read(const QString& file);
// The whole chat-server messages of a stream, in order, cut by the length in each header; a message
// with an impossible length or cut short ends the list.
QList<QByteArray> chatMessages(const QByteArray& stream);

} // namespace RecordedStreams
