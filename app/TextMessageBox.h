#pragma once

#include "platform/MessageBox.h"

class ChatSink;

// Message boxes for a program without a window: each text becomes red lines in the chat, and a question
// nobody is there to answer is answered Cancel.
class TextMessageBox : public MessageBox {
public:
    explicit TextMessageBox(ChatSink& chat)
        : m_chat(chat) {}

    void inform(const QString& text) override;
    bool confirm(const QString& title, const QString& text) override;

private:
    ChatSink& m_chat;
};
