/*
 * Checks how ServerAddress::fromText divides a typed address into host and port, or names the
 * problem that stopped it. One table drives one test: the first rows are accepted forms, the rest
 * are refused ones with the expected Problem. A refused text leaves an empty host and port 0, so
 * no half-read address reaches the caller.
 */
#include "net/ServerAddress.h"

#include <QtTest>

using Problem = ServerAddress::Problem;

class TestServerAddress : public QObject {
    Q_OBJECT
private slots:
    void fromText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("port");
        QTest::addColumn<Problem>("problem");
        // Held as an int because the type of a value in a row has to match the type of its column.
        const int defaultPort = ServerAddress::DefaultPort;
        QTest::newRow("host") << "chat.example.net"
                              << "chat.example.net" << defaultPort << Problem::None;
        QTest::newRow("dotted address") << "127.0.0.1"
                                        << "127.0.0.1" << defaultPort << Problem::None;
        QTest::newRow("host:7000") << "chat.example.net:7000"
                                   << "chat.example.net" << 7000 << Problem::None;
        QTest::newRow("highest port") << "1.2.3.4:65535"
                                      << "1.2.3.4" << 65535 << Problem::None;
        QTest::newRow("lowest port") << "1.2.3.4:1"
                                     << "1.2.3.4" << 1 << Problem::None;
        // Leading zeros do not change the number and do not make it octal.
        QTest::newRow("leading zeros") << "host:07000"
                                       << "host" << 7000 << Problem::None;
        QTest::newRow("spaces around") << "  host:7000 \t"
                                       << "host" << 7000 << Problem::None;
        // Spaces are dropped on both sides of the colon as well as around the whole text.
        QTest::newRow("spaces around the colon") << "host : 7000"
                                                 << "host" << 7000 << Problem::None;
        QTest::newRow("spaces around a host") << " host "
                                              << "host" << defaultPort << Problem::None;
        // A bare IPv6 address has colons of its own, and none of them may be taken for the start
        // of a port. The default port applies.
        QTest::newRow("bare IPv6") << "::1"
                                   << "::1" << defaultPort << Problem::None;
        QTest::newRow("IPv6 in brackets") << "[2001:db8::7]"
                                          << "2001:db8::7" << defaultPort << Problem::None;
        // The brackets show where the address ends, so a port can follow. They are not part of the
        // host.
        QTest::newRow("IPv6 with a port") << "[::1]:7000"
                                          << "::1" << 7000 << Problem::None;

        QTest::newRow("empty") << ""
                               << "" << 0 << Problem::Empty;
        QTest::newRow("only spaces") << "  "
                                     << "" << 0 << Problem::Empty;
        QTest::newRow("port 0") << "host:0"
                                << "" << 0 << Problem::BadPort;
        // One above the highest port. Cut to 16 bits it would become 0.
        QTest::newRow("port 65536") << "host:65536"
                                    << "" << 0 << Problem::BadPort;
        QTest::newRow("port 70000") << "host:70000"
                                    << "" << 0 << Problem::BadPort;
        // The value would be 7000, yet the text is refused: the number of digits is limited,
        // although the five digits of "07000" pass.
        QTest::newRow("port of many digits") << "host:000000000007000"
                                             << "" << 0 << Problem::BadPort;
        QTest::newRow("colon without a port") << "host:"
                                              << "" << 0 << Problem::BadPort;
        QTest::newRow("letters for a port") << "host:abc"
                                            << "" << 0 << Problem::BadPort;
        // Digits alone are accepted, so a sign is an error even when the number behind it would be
        // a valid port.
        QTest::newRow("signed port") << "host:+7000"
                                     << "" << 0 << Problem::BadPort;
        QTest::newRow("negative port") << "host:-1"
                                       << "" << 0 << Problem::BadPort;
        // Spaces are dropped at the ends of the port but not within it.
        QTest::newRow("space inside the port") << "host:70 00"
                                               << "" << 0 << Problem::BadPort;
        QTest::newRow("no host") << ":7000"
                                 << "" << 0 << Problem::NoHost;
        // Both host and port are missing here; the missing host is the one reported.
        QTest::newRow("only a colon") << ":"
                                      << "" << 0 << Problem::NoHost;
        QTest::newRow("empty brackets") << "[]:7000"
                                        << "" << 0 << Problem::NoHost;
        // Two colons alone do not make an IPv6 address, and the text has one colon too many for a
        // host with a port.
        QTest::newRow("two ports") << "host:7000:7001"
                                   << "" << 0 << Problem::Malformed;
        QTest::newRow("unclosed bracket") << "[::1:7000"
                                          << "" << 0 << Problem::Malformed;
        // Brackets are for IPv6 alone; the same IPv4 address with its port is accepted without
        // them.
        QTest::newRow("IPv4 in brackets") << "[1.2.3.4]:7000"
                                          << "" << 0 << Problem::Malformed;
        QTest::newRow("text behind the brackets") << "[::1]7000"
                                                  << "" << 0 << Problem::Malformed;
        // The bracketed part is in order here, so the port is blamed and not the form of the text.
        QTest::newRow("bad port behind the brackets") << "[::1]:abc"
                                                      << "" << 0 << Problem::BadPort;
    }
    void fromText() {
        QFETCH(QString, text);
        QFETCH(QString, host);
        QFETCH(int, port);
        QFETCH(Problem, problem);
        const ServerAddress address = ServerAddress::fromText(text);
        // Compared first because QCOMPARE ends the test at the first difference, and the problem
        // says more than a wrong host or port.
        QCOMPARE(address.problem, problem);
        QCOMPARE(address.isValid(), problem == Problem::None);
        QCOMPARE(address.host, host);
        // QCOMPARE wants both sides to have the same type, and the column holds an int.
        QCOMPARE(int(address.port), port);
    }
};

// Parsing needs no window system, so a plain application object will do.
QTEST_GUILESS_MAIN(TestServerAddress)
#include "tst_ServerAddress.moc"
