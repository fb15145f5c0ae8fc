#include "commands/HostLookup.h"

#include "base/ChatSink.h"
#include "base/Colours.h"

#include <QHostAddress>
#include <QHostInfo>

#include <arpa/inet.h>

HostLookup::HostLookup(ChatSink& chat, QObject* parent)
    : QObject(parent)
    , m_chat(chat) {}

bool HostLookup::isHostName(const QString& word) {
    for (const QChar c : word) {
        switch (c.unicode()) {
        case 'a':
        case 'e':
        case 'i':
        case 'o':
        case 'u':
        case 'y':
            return true;
        default:
            break;
        }
    }
    return false;
}

bool HostLookup::isDottedAddress(const QString& word) {
    for (const QChar c : word) {
        if (c.unicode() > 0x7F)
            return false;
    }
    in_addr address{};
    return inet_pton(AF_INET, word.toLatin1().constData(), &address) == 1;
}

void HostLookup::notice(const QString& text) {
    m_chat.addChatText(text + QStringLiteral("\r\n"), Colour::Notice);
}

void HostLookup::lookUpHost(const QString& typed) {
    const QString word = typed.toLower();
    notice(QStringLiteral("Looking up ") + word + QStringLiteral("..."));
    if (isHostName(word))
        hostToAddress(word);
    else
        addressToHost(word);
}

void HostLookup::resolved(const QString& word, const QString& result) {
    notice(QStringLiteral("Resolved ") + word + QStringLiteral(" to ") + result + QStringLiteral("..."));
    emit finished(word, result);
}

void HostLookup::hostToAddress(const QString& word) {
    // Never answered when this object has gone first.
    QHostInfo::lookupHost(word, this, [this, word](const QHostInfo& answer) { nameAnswered(word, answer); });
}

void HostLookup::nameAnswered(const QString& word, const QHostInfo& answer) {
    // A failed lookup prints no line of its own: the result is just empty.
    QString result;
    for (const QHostAddress& address : answer.addresses()) {
        if (address.protocol() == QAbstractSocket::IPv4Protocol) {
            result = address.toString();
            break;
        }
    }
    resolved(word, result);
}

void HostLookup::addressToHost(const QString& word) {
    if (!isDottedAddress(word)) {
        notice(QStringLiteral("String passed is an invalid IP."));
        resolved(word, QString());
        return;
    }
    QHostInfo::lookupHost(word, this,
                          [this, word](const QHostInfo& answer) { addressAnswered(word, answer); });
}

void HostLookup::addressAnswered(const QString& word, const QHostInfo& answer) {
    // The resolver gives the address back in place of a name it did not find.
    const QString name = answer.hostName();
    if (answer.error() != QHostInfo::NoError || name.isEmpty() || QHostAddress(name) == QHostAddress(word)) {
        notice(QStringLiteral("Call to gethostbyaddr failed."));
        resolved(word, QString());
        return;
    }
    resolved(word, name);
}
