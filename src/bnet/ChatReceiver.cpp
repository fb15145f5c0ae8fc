#include "bnet/ChatReceiver.h"

#include "bnet/ChatDispatcher.h"
#include "net/Socket.h"

ChatReceiver::ChatReceiver(Socket& socket, const ChatDispatcher& dispatcher)
    : m_socket(socket)
    , m_dispatcher(dispatcher) {
    connect(&m_socket, &Socket::dataArrived, this, &ChatReceiver::onDataArrived);
}

void ChatReceiver::onDataArrived() {
    const bool lengthsGood = m_cutter.append(m_socket.readAll(), [this](const QByteArray& message) {
        // A handler may have closed the connection; what the old connection still had is not read.
        if (m_socket.state() == Socket::Connected)
            m_dispatcher.dispatch(message);
    });
    if (!lengthsGood)
        emit impossibleLength(m_cutter.badLength());
}
