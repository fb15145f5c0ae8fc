/*
 * Joins the session core to text input and output. Lines added to m_chatLines come out through
 * m_output, and each line that m_input reads is entered as a command in m_client. The client's
 * requests for a window and its changed lists become notice lines on the same way out. startUp()
 * comes after construction, and closeDown() saves the settings before it ends the connections.
 */
#include "app/HeadlessProgram.h"

#include "base/Colours.h"
#include "base/PlainLine.h"

HeadlessProgram::HeadlessProgram(const Options& options)
    : m_output(options.outputFd, TextOutput::wantsColours(options.outputFd, options.colours))
    , m_client({m_chatLines, m_ticks, m_messageBox, m_chatSocket, m_realmSocket, m_profileDisplay, m_notifier,
                m_mediaPlayer, m_hostLookup, options.chatLogFolder},
               options.folder)
    , m_input(options.inputFd) {
    // The members are all built before this connection exists, so a line added to m_chatLines
    // while they are built would not reach m_output.
    QObject::connect(&m_chatLines, &ChatLines::lineShown, &m_output, &TextOutput::write);
    // Every line read goes through the input line's commands, as Enter on the window's input line.
    QObject::connect(&m_input, &StandardInput::lineEntered, &m_client,
                     [this](const QString& line) { m_client.inputCommands().enter(line); });

    // What the window would open or fill is told in lines.
    const auto notice = [this](const QString& text) {
        m_chatLines.addChatText(text + LineEnd, Colour::Notice);
    };
    QObject::connect(&m_client, &Client::accountManagerWanted, &m_client, [notice] {
        notice(QStringLiteral("The account manager needs the window: create the account with the windowed "
                              "program, or switch Acct Mngr off."));
    });
    QObject::connect(&m_client, &Client::realmWindowWanted, &m_client, [notice] {
        notice(QStringLiteral("The realm window needs the windowed program: AutoChar logs on to the realm "
                              "without it."));
    });
    QObject::connect(&m_client, &Client::charactersChanged, &m_client, [notice](const QStringList& names) {
        QStringList shown;
        for (const QString& name : names)
            shown << plainLine(name);
        notice(QStringLiteral("Characters on the realm: ") + shown.join(QStringLiteral(", ")));
    });
    QObject::connect(&m_client, &Client::channelListChanged, &m_client,
                     [notice](const QStringList& channels) {
                         QStringList shown;
                         for (const QString& channel : channels)
                             shown << plainLine(channel);
                         notice(QStringLiteral("Channels: ") + shown.join(QStringLiteral(", ")));
                     });
}

void HeadlessProgram::startUp() {
    if (m_bus.serviceName().isEmpty())
        m_chatLines.addChatText(QStringLiteral("Not on the session bus (") + m_bus.errorText() +
                                    QStringLiteral("): scripts cannot reach this Kestrel.") + LineEnd,
                                Colour::Notice);
    m_client.startUp();
}

bool HeadlessProgram::closeDown() {
    // The signal handler in main and the code after the event loop both call this. The second call
    // does nothing and returns true, even when the first one's save failed.
    if (m_closed)
        return true;
    m_closed = true;
    // The result is kept until the connections have ended, so a failed save is told in red after
    // the exit notice and whatever closing down prints.
    const SettingsFile::SaveResult saved = m_client.saveSettings();
    m_chatLines.addChatText(QStringLiteral("Saving configs before exit..") + LineEnd, Colour::Notice);
    m_client.closeDown();
    if (!saved)
        m_chatLines.addChatText(saved.text + LineEnd, Colour::Red);
    return bool(saved);
}
