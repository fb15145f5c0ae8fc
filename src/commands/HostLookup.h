#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class ChatSink;

// "/dns ": a host name to its first IPv4 address, or an IPv4 address to its host name, with the
// progress and the result printed in the chat view. The resolver answers on a thread of its own; the
// lines of one lookup come in their order, the last when the answer is there, and the window goes on
// meanwhile. Nothing waits for the resolver: a lookup still out when this object goes (at the end of
// the run, say) is abandoned, and its answer, should one come, is dropped.
class HostLookup : public QObject {
    Q_OBJECT
public:
    // The resolver's two questions. Each is asked on a thread of its own and may take as long as it
    // takes; both must be safe to call from any thread.
    struct Resolver {
        // The first IPv4 address of the host as dotted text; empty when there is none.
        std::function<QString(const QString& name)> addressOf;
        // The host name of a dotted IPv4 address; empty when the resolver gives none.
        std::function<QString(const QString& address)> nameOf;
    };
    // The operating system's resolver (getaddrinfo and getnameinfo).
    static Resolver systemResolver();

    // Lookups out at one time, in the whole program; one more is refused with a line that says so.
    static constexpr int MaxOut = 16;
    // The lookups the resolver has not answered yet, abandoned ones included.
    static int lookupsOut();

    explicit HostLookup(ChatSink& chat, Resolver resolver = systemResolver(), QObject* parent = nullptr);
    ~HostLookup() override;

    // Looks the word up, lower-cased: as a host name when it holds one of the letters a, e, i, o, u
    // or y, otherwise as a dotted IPv4 address.
    void lookUpHost(const QString& word);

    // Whether a lower-cased word is taken for a host name.
    static bool isHostName(const QString& word);
    // Whether the word is an IPv4 address of four decimal numbers 0 to 255 joined by ".".
    static bool isDottedAddress(const QString& word);

signals:
    // The lookup of the lower-cased word has printed its last line.
    void finished(const QString& word, const QString& result);

private:
    struct Link;

    // Asks the resolver on a thread of its own; `answered` runs here with its answer.
    void ask(std::function<QString()> question, std::function<void(const QString& answer)> answered);
    void notice(const QString& text);
    void resolved(const QString& word, const QString& result);

    ChatSink& m_chat;
    Resolver m_resolver;
    // What the resolver's threads reach this object through; cut when it goes.
    std::shared_ptr<Link> m_link;
};
