/*
 * Times the chat entry and, if needed, a channel rejoin around the realm character's logon. While
 * the wait timer runs, the character's arrival, its absence or the timeout leads to entering the
 * chat. After that, a character logging on causes a leave and a join of the current channel, put
 * off until a channel is known. A new wait or an ended connection resets this state.
 */
#include "bnet/CharacterPresence.h"

#include "base/ChatSink.h"
#include "base/Colours.h"
#include "base/PlainLine.h"
#include "net/Frame.h"
#include "net/MessageIds.h"
#include "net/Payload.h"
#include "net/WireText.h"

namespace {
// Joins the named channel, making it when it is missing.
constexpr quint32 ForcedJoin = 2;
} // namespace

CharacterPresence::CharacterPresence(const Seams& seams, QObject* parent)
    : QObject(parent)
    , m_seams(seams)
    , m_waitTimer(seams.ticks) {
    m_waitTimer.setSingleShot(true);
    m_waitTimer.setInterval(EntryWaitMs);
    connect(&m_waitTimer, &ClockTimer::timeout, this, [this] {
        m_seams.chat.addChatText(QStringLiteral("The realm character did not log on within %1 s: entering "
                                                "the chat without it.")
                                         .arg(EntryWaitMs / 1000) +
                                     LineEnd,
                                 Colour::Grey);
        m_seams.enterChat();
    });
}

void CharacterPresence::waitForCharacter() {
    m_channel.clear();
    m_rejoinDue = false;
    m_waitTimer.start();
}

void CharacterPresence::characterLoggedOn() {
    if (isWaiting()) {
        enterNow();
        return;
    }
    // No channel yet means the join is still under way, so the rejoin is left to channelEntered.
    if (m_channel.isEmpty())
        m_rejoinDue = true;
    else
        rejoin();
}

void CharacterPresence::characterMissing() {
    // Outside the wait, the chat entry is not held up by the character, so nothing is told or
    // entered.
    if (!isWaiting())
        return;
    m_seams.chat.addChatText(QStringLiteral("Entering the chat without the realm character.") + LineEnd,
                             Colour::Grey);
    enterNow();
}

void CharacterPresence::channelEntered(const QString& channel) {
    m_channel = channel;
    if (m_rejoinDue) {
        // Cleared before rejoining, because the rejoin itself brings another channel entry, which
        // must not start a second one.
        m_rejoinDue = false;
        rejoin();
    }
}

void CharacterPresence::connectionEnded() {
    m_waitTimer.stop();
    m_channel.clear();
    m_rejoinDue = false;
}

void CharacterPresence::enterNow() {
    // Stopped first, so that the timeout cannot enter the chat a second time.
    m_waitTimer.stop();
    m_seams.enterChat();
}

void CharacterPresence::rejoin() {
    const QByteArray join = Payload().u32(ForcedJoin).string(textToWire(m_channel)).toByteArray();
    m_seams.chat.addChatText(QStringLiteral("Rejoining ") + plainLine(m_channel) +
                                 QStringLiteral(" so that the others see the realm character.") + LineEnd,
                             Colour::Grey);
    // The leave has to go out before the join, since the server takes the statstring anew only at
    // a join.
    Frame::send(m_seams.chatSocket, ChatMessageId::LeaveChat, QByteArray());
    Frame::send(m_seams.chatSocket, ChatMessageId::JoinChannel, join);
}
