/*
 * Plays a list of steps in order against one client at a time. run() is entered when a client
 * connects, when bytes arrive and when a step is added while a client is there; it goes on until a
 * step needs bytes that have not come, the script ends or something fails. Arrived bytes wait in
 * m_inbound until an expecting step takes them. The first failure ends the play for good.
 * Everything is driven by socket signals, so the test has to keep its event loop running.
 */
#include "support/ScriptedServer.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QtEndian>

ScriptedServer::ScriptedServer(const QHostAddress& address, quint16 port, QObject* parent)
    : QObject(parent)
    , m_server(new QTcpServer(this)) {
    connect(m_server, &QTcpServer::newConnection, this, &ScriptedServer::onNewConnection);
    // A failed listen is stored as the failure, so run() plays no step and isDone() stays false.
    if (!m_server->listen(address, port))
        m_failure = QStringLiteral("cannot listen on %1:%2: %3")
                        .arg(address.toString())
                        .arg(port)
                        .arg(m_server->errorString());
}

ScriptedServer::~ScriptedServer() = default;

bool ScriptedServer::isListening() const {
    return m_server->isListening();
}

QHostAddress ScriptedServer::address() const {
    return m_server->serverAddress();
}

quint16 ScriptedServer::port() const {
    return m_server->serverPort();
}

QString ScriptedServer::serverText() const {
    return m_server->serverAddress().toString() + QLatin1Char(':') + QString::number(m_server->serverPort());
}

void ScriptedServer::stopListening() {
    m_server->close();
}

ScriptedServer& ScriptedServer::add(Step step) {
    m_steps.append(std::move(step));
    // With a client connected, no further signal need come to play the step, a send for one, so it
    // is tried now.
    if (m_client)
        run();
    return *this;
}

ScriptedServer& ScriptedServer::expect(const QByteArray& bytes) {
    return add({Kind::Expect, bytes, 0, {}, {}});
}

ScriptedServer& ScriptedServer::expectChatMessage(quint8 id, const Check& check) {
    return add({Kind::ExpectChat, {}, id, check, {}});
}

ScriptedServer& ScriptedServer::expectChatMessage(quint8 id, const QByteArray& payload) {
    return expect(chatFrame(id, payload));
}

ScriptedServer& ScriptedServer::send(const QByteArray& bytes) {
    return add({Kind::Send, bytes, 0, {}, {}});
}

ScriptedServer& ScriptedServer::sendChatMessage(quint8 id, const QByteArray& payload) {
    return send(chatFrame(id, payload));
}

ScriptedServer& ScriptedServer::expectRealmMessage(quint8 id, const QByteArray& payload) {
    return expect(realmFrame(id, payload));
}

ScriptedServer& ScriptedServer::sendRealmMessage(quint8 id, const QByteArray& payload) {
    return send(realmFrame(id, payload));
}

ScriptedServer& ScriptedServer::call(const std::function<void()>& action) {
    return add({Kind::Call, {}, 0, {}, action});
}

ScriptedServer& ScriptedServer::closeConnection() {
    return add({Kind::Close, {}, 0, {}, {}});
}

QByteArray ScriptedServer::chatFrame(quint8 id, const QByteArray& payload) {
    // The length counts the 4 header bytes: the payload "bnet" gives 8, sent as 08 00.
    const int length = int(payload.size()) + 4;
    QByteArray frame;
    frame.append(char(0xFF)).append(char(id)).append(char(length & 0xFF)).append(char((length >> 8) & 0xFF));
    return frame + payload;
}

QByteArray ScriptedServer::realmFrame(quint8 id, const QByteArray& payload) {
    const int length = int(payload.size()) + 3;
    QByteArray frame;
    frame.append(char(length & 0xFF)).append(char((length >> 8) & 0xFF)).append(char(id));
    return frame + payload;
}

QByteArray ScriptedServer::dword(quint32 value) {
    QByteArray bytes(4, '\0');
    qToLittleEndian(value, bytes.data());
    return bytes;
}

ScriptedServer& ScriptedServer::playLogon(quint32 serverToken, const QByteArray& account,
                                          const QByteArray& home) {
    return playAccountLogon(serverToken).expectEnterChat(account, home);
}

// The answer to 0x3A goes out only after 0x14 and 0x2D have come, so a client that held those back
// for the answer would stall the script.
ScriptedServer& ScriptedServer::playAccountLogon(quint32 serverToken) {
    return expect(QByteArray(1, '\x01'))
        .expectChatMessage(0x50)
        .sendChatMessage(0x50, dword(0) + dword(serverToken) + QByteArray(8, '\0'))
        .expectChatMessage(0x3A)
        .expectChatMessage(0x14, QByteArray("bnet"))
        .expectChatMessage(0x2D, QByteArray())
        .sendChatMessage(0x3A, dword(0));
}

ScriptedServer& ScriptedServer::expectEnterChat(const QByteArray& account, const QByteArray& home) {
    // The explicit length 2 keeps the 0 after L, at which a plain conversion of the literal would
    // stop.
    return expectChatMessage(0x0A, account + QByteArray(2, '\0'))
        .expectChatMessage(0x0B, QByteArray("PX2D"))
        .expectChatMessage(0x0C, dword(1) + QByteArray("L\0", 2))
        .expectChatMessage(0x0E, "/join " + home + QByteArray(1, '\0'));
}

void ScriptedServer::onNewConnection() {
    while (QTcpSocket* socket = m_server->nextPendingConnection()) {
        ++m_connectionCount;
        if (m_client) {
            // One client at a time: a new connection replaces the old one, as a reconnecting client's does.
            m_client->disconnect(this);
            // The handlers are disconnected before this, as the one for disconnected() would set
            // m_client to null and the next line uses it.
            m_client->abort();
            m_client->deleteLater();
            // Only the unread bytes of the old client go; m_next stays, so the new one carries on
            // with the script where the old one left it.
            m_inbound.clear();
        }
        m_client = socket;
        connect(socket, &QTcpSocket::readyRead, this, [this] {
            m_inbound += m_client->readAll();
            run();
        });
        connect(socket, &QTcpSocket::disconnected, this, [this] {
            m_client->deleteLater();
            m_client = nullptr;
        });
        run();
    }
}

void ScriptedServer::run() {
    if (m_running)
        return; // a step's own action added steps; the loop below plays them
    m_running = true;
    // Clears m_running on every way out, the early returns included; left set, it would stop all
    // later play.
    struct Done {
        bool& running;
        ~Done() { running = false; }
    } done{m_running};
    while (m_client && m_failure.isEmpty() && m_next < m_steps.size()) {
        const Step& step = m_steps.at(m_next);
        switch (step.kind) {
        case Kind::Expect: {
            // Compares what has come so far, so a wrong byte fails at once: of 5 bytes expected
            // with 2 there, only those 2 are compared.
            const qsizetype have = qMin(m_inbound.size(), step.bytes.size());
            if (m_inbound.left(have) != step.bytes.left(have))
                return fail(QStringLiteral("expected %1, got %2")
                                .arg(QString::fromLatin1(step.bytes.toHex(' ')),
                                     QString::fromLatin1(m_inbound.left(step.bytes.size()).toHex(' '))));
            if (have < step.bytes.size())
                return; // wait for the rest
            m_received.append(step.bytes);
            m_inbound.remove(0, step.bytes.size());
            break;
        }
        case Kind::ExpectChat: {
            if (m_inbound.size() < 4)
                return;
            if (quint8(m_inbound.at(0)) != 0xFF || quint8(m_inbound.at(1)) != step.id)
                return fail(QStringLiteral("expected a chat message 0x%1, got %2")
                                .arg(step.id, 2, 16, QLatin1Char('0'))
                                .arg(QString::fromLatin1(m_inbound.left(16).toHex(' '))));
            const int length = quint8(m_inbound.at(2)) | (quint8(m_inbound.at(3)) << 8);
            if (length < 4)
                return fail(QStringLiteral("chat message with length %1").arg(length));
            // The message may come in several pieces; nothing is taken until it is whole, and the
            // next readyRead tries this step again.
            if (m_inbound.size() < length)
                return;
            const QByteArray message = m_inbound.left(length);
            if (step.check) {
                const QString wrong = step.check(message);
                if (!wrong.isEmpty())
                    return fail(wrong);
            }
            m_received.append(message);
            m_inbound.remove(0, length);
            break;
        }
        case Kind::Send:
            m_client->write(step.bytes);
            m_client->flush();
            break;
        case Kind::Call: {
            // Copied, and m_next moved on, before the call: the action may add steps, which can
            // move the list's storage from under `step`.
            const std::function<void()> action = step.action;
            ++m_next;
            action();
            continue;
        }
        case Kind::Close:
            ++m_next;
            // This can end the connection at once and set m_client to null, so the loop tests it
            // again before the next step.
            m_client->disconnectFromHost();
            continue;
        }
        ++m_next;
    }
    if (m_client && m_failure.isEmpty() && m_next == m_steps.size() && !m_inbound.isEmpty())
        fail(QStringLiteral("unexpected bytes after the script: %1")
                 .arg(QString::fromLatin1(m_inbound.toHex(' '))));
}

void ScriptedServer::fail(const QString& why) {
    // The first failure is kept, as later ones may only follow from it; steps are counted from 1.
    if (m_failure.isEmpty())
        m_failure = QStringLiteral("step %1: %2").arg(m_next + 1).arg(why);
}
