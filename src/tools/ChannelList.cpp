#include "tools/ChannelList.h"

#include "base/PlainLine.h"
#include "net/FieldReaders.h"
#include "net/WireText.h"
#include "platform/Shell.h"

ChannelList::ChannelList(Shell& shell)
    : m_shell(shell) {}

void ChannelList::onChannelList(const QByteArray& message) {
    m_shell.setChannelList(channelsOf(message));
}

QStringList ChannelList::channelsOf(const QByteArray& message) {
    // The closing empty string leaves two empty pieces after the last 0 byte.
    const QList<QByteArray> pieces = bytesAt(message, 4, -1).split('\0');
    QStringList channels;
    for (qsizetype i = 0; i + 2 < pieces.size(); ++i)
        channels.append(plainLine(textFromWire(pieces.at(i))));
    return channels;
}
