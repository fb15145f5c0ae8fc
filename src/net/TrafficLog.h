#pragma once

#include "net/FrameHeader.h"

#include <QByteArray>
#include <QString>

// Every message to and from the servers, in hex, in the kestrel.traffic log at debug level (off unless
// switched on: QT_LOGGING_RULES="kestrel.traffic.debug=true"). The password hashes and the realm ticket
// never show: the hash of the account logon (0x3A), of the account creation (0x3D) and of the realm
// logon (0x3E), and the ticket block of the realm logon reply and of the realm start-up, are each
// shown as "<N bytes hidden>".
namespace TrafficLog {

enum class Direction { In, Out };

// "chat out 0x50, 58 bytes: FF 50 3A 00 ...": one whole frame, header included, its hidden fields left out.
QString line(const FrameHeader& header, Direction direction, const QByteArray& frame);
// Logs the frame's line when the traffic log is on; costs nothing more than that check when it is off.
void log(const FrameHeader& header, Direction direction, const QByteArray& frame);

} // namespace TrafficLog
