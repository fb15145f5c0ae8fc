/*
 * Empties the chat buffers once the view reaches its limit.
 */
#include "chat/AutoClear.h"

#include "base/ChatSink.h"

void checkAutoClear(ChatSink& chat) {
    if (chat.length() >= AutoClearLimit)
        chat.clearBuffers();
}
