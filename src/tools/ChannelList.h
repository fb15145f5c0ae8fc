#pragma once

#include <QByteArray>
#include <QStringList>

// The server's list of channels (0x0B), for the channel list window.
class ChannelList {
public:
    // The names of the list, which ends with an empty string: a list without that end holds none. Each
    // name is kept on its line (plainLine), in the list and in the join it may become.
    static QStringList channelsOf(const QByteArray& message);
};
