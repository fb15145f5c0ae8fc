#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>

class QTcpServer;
class QTcpSocket;

// A chat or realm server on a loopback address that plays a script: it expects the client's bytes step by
// step and sends its answers between them. Any byte the script does not expect is a failure. It listens
// on a port the system chooses unless it is given one; port() and serverText() tell the client where.
class ScriptedServer : public QObject {
    Q_OBJECT
public:
    // Returns an empty text when the message is as expected, otherwise what is wrong with it.
    using Check = std::function<QString(const QByteArray& message)>;

    explicit ScriptedServer(const QHostAddress& address = QHostAddress(QHostAddress::LocalHost),
                            quint16 port = 0, QObject* parent = nullptr);
    ~ScriptedServer() override;

    bool isListening() const;
    QHostAddress address() const;
    // The port listened on; 0 when it could not listen.
    quint16 port() const;
    // "address:port", as the settings' Server names this server.
    QString serverText() const;
    // Stops listening, leaving a port that nothing listens on (port() and serverText() then tell
    // nothing); a client connected stays connected.
    void stopListening();

    // Exactly these bytes from the client.
    ScriptedServer& expect(const QByteArray& bytes);
    // One chat-server frame (FF, id, 16-bit length) with this id; `check` looks at the whole frame.
    ScriptedServer& expectChatMessage(quint8 id, const Check& check = Check());
    // Exactly this chat-server frame.
    ScriptedServer& expectChatMessage(quint8 id, const QByteArray& payload);
    // Exactly this realm-server frame (16-bit length counting itself and the id, id, payload).
    ScriptedServer& expectRealmMessage(quint8 id, const QByteArray& payload);
    ScriptedServer& send(const QByteArray& bytes);
    ScriptedServer& sendChatMessage(quint8 id, const QByteArray& payload);
    ScriptedServer& sendRealmMessage(quint8 id, const QByteArray& payload);
    // Runs code of the test's own at this point of the script (to read what came so far, say).
    ScriptedServer& call(const std::function<void()>& action);
    ScriptedServer& closeConnection();

    // Every step has been played and nothing unexpected came.
    bool isDone() const { return m_next == m_steps.size() && m_failure.isEmpty(); }
    QString failure() const { return m_failure; }
    // The messages matched so far, in order.
    const QList<QByteArray>& received() const { return m_received; }
    int connectionCount() const { return m_connectionCount; }

    static QByteArray chatFrame(quint8 id, const QByteArray& payload);
    static QByteArray realmFrame(quint8 id, const QByteArray& payload);
    static QByteArray dword(quint32 value);

    // The script of an accepted logon up to the home channel: playAccountLogon, then expectEnterChat.
    ScriptedServer& playLogon(quint32 serverToken, const QByteArray& account, const QByteArray& home);
    // The protocol byte, 0x50 answered with the server token, 0x3A, 0x14 and 0x2D answered with success.
    ScriptedServer& playAccountLogon(quint32 serverToken);
    // The enter-chat messages and "/join " + home.
    ScriptedServer& expectEnterChat(const QByteArray& account, const QByteArray& home);

private:
    enum class Kind { Expect, ExpectChat, Send, Call, Close };
    struct Step {
        Kind kind;
        QByteArray bytes;
        quint8 id = 0;
        Check check;
        std::function<void()> action;
    };

    ScriptedServer& add(Step step);
    void onNewConnection();
    void run();
    void fail(const QString& why);

    QTcpServer* m_server;
    QTcpSocket* m_client = nullptr;
    QList<Step> m_steps;
    qsizetype m_next = 0;
    QByteArray m_inbound;
    QList<QByteArray> m_received;
    QString m_failure;
    int m_connectionCount = 0;
    bool m_running = false;
};
