#include "tools/ChannelList.h"

#include "base/PlainLine.h"
#include "net/MessageReader.h"
#include "net/WireText.h"

QStringList ChannelList::channelsOf(const QByteArray& message) {
    // Every whole string but the last, which closes the list (empty on a real server).
    MessageReader reader(message, 4);
    QStringList channels;
    QByteArray name = reader.string();
    while (reader.ok()) {
        const QByteArray next = reader.string();
        if (!reader.ok())
            break;
        channels.append(plainLine(textFromWire(name)));
        name = next;
    }
    return channels;
}
