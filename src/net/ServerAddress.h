#pragma once

#include <QString>

// The chat server as the settings name it: "host" or "host:port". A host that is an IPv6 address is
// written bare ("::1", on the default port) or in brackets ("[::1]:6113"); it is read here, and the socket
// tells that it cannot connect to one. Whitespace around the text and around its parts is left out.
struct ServerAddress {
    // The port of a text that names none.
    static constexpr quint16 DefaultPort = 6112;

    enum class Problem {
        None,
        Empty,     // nothing but whitespace
        NoHost,    // a port without a host (":7000")
        BadPort,   // a colon without a port from 1 to 65535 behind it ("host:", "host:abc", "host:0")
        Malformed, // none of the forms: more colons outside an IPv6 address, brackets that do not close
    };

    QString host;
    quint16 port = DefaultPort;
    Problem problem = Problem::None;

    bool isValid() const { return problem == Problem::None; }

    // The address the text names; one with a problem and no host when the text is not of the forms.
    static ServerAddress fromText(const QString& text);
};
