#include "tools/Profiles.h"

#include "base/ChatSink.h"
#include "base/Colours.h"
#include "base/PlainLine.h"
#include "base/Settings.h"
#include "net/Frame.h"
#include "net/MessageReader.h"
#include "net/Payload.h"
#include "net/WireText.h"
#include "platform/TickSource.h"
#include "tools/ProfileDisplay.h"

#include <QList>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcProfiles, "kestrel.profiles", QtWarningMsg)

namespace {

// The reply's request id follows the header, the account count and the key count; its values follow
// the request id.
constexpr qsizetype ReplyRequestIdOffset = 12;

const char* const ReadKeys[] = {"Profile\\Sex", "Profile\\Age", "Profile\\Location", "Profile\\Description"};
const char* const WriteKeys[] = {"profile\\sex", "profile\\age", "profile\\location", "profile\\description"};
constexpr quint32 KeyCount = 4;

// A string field ends at its first 0 byte: one inside the text would cut it short and shift every field
// after it, so it is left out.
QByteArray stringField(const QString& text) {
    QByteArray bytes = textToWire(text);
    bytes.replace('\0', QByteArray());
    return bytes;
}

} // namespace

Profiles::Profiles(const Seams& seams)
    : m_seams(seams) {}

void Profiles::requestProfile(const QString& account) {
    // The request id is the low 32 bits of the tick count, as a 32-bit millisecond counter gives them;
    // a request within the same millisecond as the one before takes the next id, so that each reply
    // tells which request it answers.
    quint32 requestId = quint32(m_seams.ticks.now());
    if (m_requested && qint32(requestId - m_requestId) <= 0)
        requestId = m_requestId + 1;
    Payload request;
    request.u32(1).u32(KeyCount).u32(requestId);
    request.string(stringField(account));
    for (const char* key : ReadKeys)
        request.string(QByteArray(key));
    // A request that cannot go out (not connected, or a name too long for a frame) shows nothing.
    const bool sent = Frame::send(m_seams.chatSocket, ChatMessageId::ReadUserData, request.toByteArray()) ==
                      Frame::Result::Sent;
    m_requested = true;
    m_requestId = requestId;
    m_waiting = sent;
    m_profileTarget = account;

    // The window stops showing the profile it showed, so that nothing of it is taken for the next
    // account's, or written back as our own.
    m_shownAccount.clear();
    ProfileDisplay& display = m_seams.display;
    if (display.isLoaded()) {
        display.clearFields();
        display.setCanSet(false);
    }
}

void Profiles::showProfile(const QByteArray& message) {
    MessageReader reader(message, ReplyRequestIdOffset);
    const quint32 requestId = reader.u32();
    if (!reader.ok() || reader.atEnd())
        return;
    // Only the answer to the newest request is shown, once; older and unasked replies are left.
    if (!m_waiting || requestId != m_requestId) {
        qCDebug(lcProfiles, "a profile reply to request %u, not the one waited for: left", requestId);
        return;
    }
    m_waiting = false;

    // The values are separated by 0 bytes; the last one present may end at the message's end instead.
    QList<QByteArray> values;
    bool foundZero = true;
    while (foundZero && values.size() < qsizetype(KeyCount))
        values.append(reader.readUntilZero(&foundZero));
    auto value = [&values](qsizetype index) {
        return plainLine(textFromWire(values.at(index)));
    };

    // The window shows this profile alone, and Set is there exactly when it is our own.
    const bool own = isOwnAccount(m_profileTarget);
    const QString shownTarget = plainLine(m_profileTarget);
    ProfileDisplay& display = m_seams.display;
    if (!display.isLoaded()) {
        display.load(shownTarget, own);
    } else {
        display.clearFields();
        display.setCanSet(own);
    }
    m_shownAccount = m_profileTarget;
    display.setCaption(shownTarget + QStringLiteral("'s profile..."));
    display.setName(shownTarget);
    // There is always a first value; the others may be missing.
    display.setSex(value(0));
    if (values.size() > 1)
        display.setAge(value(1));
    if (values.size() > 2)
        display.setLocation(value(2));
    if (values.size() > 3)
        addProfileText(plainLines(textFromWire(values.at(3))), Colour::Notice);
    display.showWindow();
}

bool Profiles::writeProfile(const QString& sex, const QString& age, const QString& location,
                            const QString& description) {
    Payload update;
    update.u32(1).u32(KeyCount);
    // The empty account: our own.
    update.string(QByteArray());
    for (const char* key : WriteKeys)
        update.string(QByteArray(key));
    for (const QString* text : {&sex, &age, &location, &description})
        update.string(stringField(*text));

    switch (Frame::send(m_seams.chatSocket, ChatMessageId::WriteUserData, update.toByteArray())) {
    case Frame::Result::Sent:
        return true;
    case Frame::Result::NotConnected:
        m_seams.chat.addChatText(QStringLiteral("Not connected to Battle.net: the profile was not sent.\r\n"),
                                 Colour::Red);
        return false;
    case Frame::Result::TooLong:
        m_seams.chat.addChatText(QStringLiteral("The profile is too long to send: it was not sent.\r\n"),
                                 Colour::Red);
        return false;
    }
    return false;
}

void Profiles::addProfileText(const QString& text1, quint32 colour1, const QString& text2, quint32 colour2) {
    if (!text1.isEmpty())
        m_seams.display.appendDescription(text1, colour1);
    if (!text2.isEmpty())
        m_seams.display.appendDescription(text2, colour2);
}

void Profiles::setOwnProfile() {
    ProfileDisplay& display = m_seams.display;
    if (!display.isLoaded() || !isOwnAccount(m_shownAccount))
        return;
    const ProfileDisplay::Fields fields = display.fields();
    if (!writeProfile(fields.sex, fields.age, fields.location, fields.description))
        return;
    display.setCaption(m_seams.settings.username + QStringLiteral("'s profile... (updated)"));
}

bool Profiles::isOwnAccount(const QString& name) const {
    return name == m_seams.settings.username;
}
