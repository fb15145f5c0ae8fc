/*
 * Reads a server setting into a host and port, or into the problem that kept it from being read.
 * fromText chooses the form by a leading bracket or by the number of colons. Whatever follows a
 * port's colon is checked in withPort, and each refusal is built by failed, so a refused address
 * has no host and port 0.
 */
#include "net/ServerAddress.h"

#include <QHostAddress>

namespace {

bool isIPv6(const QString& text) {
    const QHostAddress address(text);
    return !address.isNull() && address.protocol() == QAbstractSocket::IPv6Protocol;
}

ServerAddress failed(ServerAddress::Problem problem) {
    ServerAddress address;
    address.port = 0;
    address.problem = problem;
    return address;
}

// A host and the text behind its colon, which must be a port: decimal digits only, 1 to 65535.
ServerAddress withPort(const QString& host, const QString& portText) {
    if (host.isEmpty())
        return failed(ServerAddress::Problem::NoHost);
    const QString digits = portText.trimmed();
    // Five digits at most: "99999" is still converted and then refused by the range check, while
    // "006112" is refused for its length.
    bool allDigits = !digits.isEmpty() && digits.size() <= 5;
    for (QChar c : digits)
        allDigits = allDigits && c >= QLatin1Char('0') && c <= QLatin1Char('9');
    const uint port = allDigits ? digits.toUInt() : 0;
    if (port == 0 || port > 65535)
        return failed(ServerAddress::Problem::BadPort);
    ServerAddress address;
    address.host = host;
    address.port = quint16(port);
    return address;
}

} // namespace

ServerAddress ServerAddress::fromText(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return failed(Problem::Empty);

    if (trimmed.startsWith(QLatin1Char('['))) {
        const qsizetype close = trimmed.indexOf(QLatin1Char(']'));
        if (close < 0)
            return failed(Problem::Malformed);
        // For "[::1]:6113" the bracket closes at index 4, so the host is the three characters
        // "::1" and the rest is ":6113".
        const QString host = trimmed.mid(1, close - 1).trimmed();
        const QString rest = trimmed.mid(close + 1).trimmed();
        if (host.isEmpty())
            return failed(Problem::NoHost);
        if (!isIPv6(host))
            return failed(Problem::Malformed);
        if (rest.isEmpty()) {
            ServerAddress address;
            address.host = host;
            return address;
        }
        if (!rest.startsWith(QLatin1Char(':')))
            return failed(Problem::Malformed);
        return withPort(host, rest.mid(1));
    }

    switch (trimmed.count(QLatin1Char(':'))) {
    case 0: {
        ServerAddress address;
        address.host = trimmed;
        return address;
    }
    case 1: {
        const qsizetype colon = trimmed.indexOf(QLatin1Char(':'));
        return withPort(trimmed.left(colon).trimmed(), trimmed.mid(colon + 1));
    }
    // With two or more colons no port is split off: "::1:6113" is one IPv6 address on the default
    // port.
    default:
        if (!isIPv6(trimmed))
            return failed(Problem::Malformed);
        ServerAddress address;
        address.host = trimmed;
        return address;
    }
}
