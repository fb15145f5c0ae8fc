#include "app/HeadlessProgram.h"

#include "base/Colours.h"

HeadlessProgram::HeadlessProgram(const Options& options)
    : m_output(options.outputFd, TextOutput::wantsColours(options.outputFd, options.colours))
    , m_client({m_chatLines, m_ticks, m_messageBox, m_chatSocket, m_realmSocket, m_profileDisplay, m_notifier,
                m_mediaPlayer, m_hostLookup, options.chatLogFolder},
               options.folder)
    , m_input(options.inputFd) {
    QObject::connect(&m_chatLines, &ChatLines::lineShown, &m_output, &TextOutput::write);
    // Every line read goes through the input line's commands, as Enter on the window's input line.
    QObject::connect(&m_input, &StandardInput::lineEntered, &m_client,
                     [this](const QString& line) { m_client.inputCommands().enter(line); });
}

void HeadlessProgram::startUp() {
    if (m_bus.serviceName().isEmpty())
        m_chatLines.addChatText(QStringLiteral("Not on the session bus (") + m_bus.errorText() +
                                    QStringLiteral("): scripts cannot reach this Kestrel.") + LineEnd,
                                Colour::Notice);
    m_client.startUp();
}

bool HeadlessProgram::closeDown() {
    if (m_closed)
        return true;
    m_closed = true;
    const SettingsFile::SaveResult saved = m_client.saveSettings();
    m_chatLines.addChatText(QStringLiteral("Saving configs before exit..") + LineEnd, Colour::Notice);
    m_client.closeDown();
    if (!saved)
        m_chatLines.addChatText(saved.text + LineEnd, Colour::Red);
    return bool(saved);
}
