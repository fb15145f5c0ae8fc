/*
 * Gives the user's wording for a kind of connection failure.
 */
#include "net/Socket.h"

QString Socket::failureText(Failure failure, const QString& description) {
    // There is no default label, so a compiler that checks enum switches can point out a new
    // Failure without a text.
    switch (failure) {
    case Failure::Refused:
        return QStringLiteral("the connection was refused");
    case Failure::HostNotFound:
        return QStringLiteral("the server's name was not found");
    case Failure::Unreachable:
        return QStringLiteral("the server cannot be reached");
    case Failure::TimedOut:
        return QStringLiteral("the connection timed out");
    case Failure::NotIPv4:
        return QStringLiteral("the address is not an IPv4 address");
    case Failure::Other:
        break;
    }
    return description;
}
