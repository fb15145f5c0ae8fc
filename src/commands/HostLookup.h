#pragma once

#include <QObject>
#include <QString>

class ChatSink;
class QHostInfo;

// "/dns ": a host name to its first IPv4 address, or an IPv4 address to its host name, with the
// progress and the result printed in the chat view. The resolver answers in the background; the lines
// of one lookup come in their order, the last when the answer is there, and the window goes on meanwhile.
class HostLookup : public QObject {
    Q_OBJECT
public:
    explicit HostLookup(ChatSink& chat, QObject* parent = nullptr);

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
    void hostToAddress(const QString& word);
    void addressToHost(const QString& word);
    void nameAnswered(const QString& word, const QHostInfo& answer);
    void addressAnswered(const QString& word, const QHostInfo& answer);
    void notice(const QString& text);
    void resolved(const QString& word, const QString& result);

    ChatSink& m_chat;
};
