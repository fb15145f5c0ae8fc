#include "chat/AutoClear.h"

#include "chat/ChatSink.h"

void checkAutoClear(ChatSink& chat) {
    if (chat.length() >= AutoClearLimit)
        chat.clearBuffers();
}
