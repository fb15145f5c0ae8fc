#include "commands/HostLookup.h"

#include "base/ChatSink.h"
#include "base/Colours.h"

#include <QLoggingCategory>
#include <QUrl>

#include <atomic>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

Q_LOGGING_CATEGORY(lcLookup, "kestrel.lookup", QtWarningMsg)

namespace {

// Lookups out in the whole program: a resolver that never answers keeps its thread for good.
std::atomic<int> outstanding{0};

QString addressOfName(const QString& name) {
    const QByteArray host = QUrl::toAce(name);
    if (host.isEmpty())
        return QString();
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* answer = nullptr;
    if (getaddrinfo(host.constData(), nullptr, &hints, &answer) != 0 || !answer)
        return QString();
    QString address;
    for (const addrinfo* entry = answer; entry; entry = entry->ai_next) {
        if (entry->ai_family != AF_INET || !entry->ai_addr)
            continue;
        char text[INET_ADDRSTRLEN] = {};
        const auto* ipv4 = reinterpret_cast<const sockaddr_in*>(entry->ai_addr);
        if (inet_ntop(AF_INET, &ipv4->sin_addr, text, sizeof text)) {
            address = QString::fromLatin1(text);
            break;
        }
    }
    freeaddrinfo(answer);
    return address;
}

QString nameOfAddress(const QString& address) {
    sockaddr_in ipv4{};
    ipv4.sin_family = AF_INET;
    if (inet_pton(AF_INET, address.toLatin1().constData(), &ipv4.sin_addr) != 1)
        return QString();
    char host[NI_MAXHOST] = {};
    if (getnameinfo(reinterpret_cast<const sockaddr*>(&ipv4), sizeof ipv4, host, sizeof host, nullptr, 0,
                    NI_NAMEREQD) != 0)
        return QString();
    return QUrl::fromAce(QByteArray(host));
}

} // namespace

// Shared by the object and the threads that ask for it: the threads outlive it when the resolver is slow.
struct HostLookup::Link {
    std::mutex mutex;
    HostLookup* lookup;
};

int HostLookup::lookupsOut() {
    return outstanding.load();
}

HostLookup::Resolver HostLookup::systemResolver() {
    return {addressOfName, nameOfAddress};
}

HostLookup::HostLookup(ChatSink& chat, Resolver resolver, QObject* parent)
    : QObject(parent)
    , m_chat(chat)
    , m_resolver(std::move(resolver))
    , m_link(std::make_shared<Link>()) {
    m_link->lookup = this;
}

HostLookup::~HostLookup() {
    // A thread that answers after this has nobody to tell; one that answered just now has posted its
    // answer to this object, and the answer goes with it.
    const std::lock_guard<std::mutex> lock(m_link->mutex);
    m_link->lookup = nullptr;
}

void HostLookup::ask(std::function<QString()> question, std::function<void(const QString& answer)> answered) {
    ++outstanding;
    try {
        // Never joined: the end of the run does not wait for a resolver that does not answer.
        std::thread([link = m_link, question = std::move(question), answered] {
            const QString answer = question();
            {
                const std::lock_guard<std::mutex> lock(link->mutex);
                if (link->lookup) {
                    QMetaObject::invokeMethod(
                        link->lookup, [answered, answer] { answered(answer); }, Qt::QueuedConnection);
                }
            }
            --outstanding;
        }).detach();
    } catch (const std::system_error& error) {
        // No thread to spare: the lookup ends as one the resolver could not answer.
        --outstanding;
        qCWarning(lcLookup) << "no thread for the resolver:" << error.what();
        answered(QString());
    }
}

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
    const bool hostName = isHostName(word);
    if (!hostName && !isDottedAddress(word)) {
        notice(QStringLiteral("String passed is an invalid IP."));
        resolved(word, QString());
        return;
    }
    if (outstanding.load() >= MaxOut) {
        notice(QStringLiteral("Too many lookups wait for the resolver: this one was not started."));
        resolved(word, QString());
        return;
    }
    if (hostName) {
        // A failed lookup prints no line of its own: the result is just empty.
        ask([resolver = m_resolver.addressOf, word] { return resolver(word); },
            [this, word](const QString& address) { resolved(word, address); });
        return;
    }
    ask([resolver = m_resolver.nameOf, word] { return resolver(word); },
        [this, word](const QString& name) {
            if (name.isEmpty())
                notice(QStringLiteral("Call to gethostbyaddr failed."));
            resolved(word, name);
        });
}

void HostLookup::resolved(const QString& word, const QString& result) {
    notice(QStringLiteral("Resolved ") + word + QStringLiteral(" to ") + result + QStringLiteral("..."));
    emit finished(word, result);
}
