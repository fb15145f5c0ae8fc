#pragma once

#include <QByteArray>
#include <QStringList>

class Shell;

// The server's list of channels (0x0B), handed to the channel list window.
class ChannelList {
public:
    explicit ChannelList(Shell& shell);

    void onChannelList(const QByteArray& message);

    // The names of the list, which ends with an empty string: a list without that end holds none. Each
    // name is kept on its line (plainLine), in the list and in the join it may become.
    static QStringList channelsOf(const QByteArray& message);

private:
    Shell& m_shell;
};
