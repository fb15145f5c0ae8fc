#include "chat/AutoClear.h"

#include "chat/ChatSink.h"

void CheckAutoClear(ChatSink& chat) {
    if (chat.length() >= AutoClearLimit)
        chat.ClearBuffers();
}
