#pragma once

#include <QtGlobal>

class ChatSink;

// The chat view is cleared automatically once it holds this many characters; the limit is fixed.
constexpr qsizetype AutoClearLimit = 10000;

// Clears every buffer when the chat view holds AutoClearLimit characters or more; otherwise does nothing.
// Callers decide whether the automatic clear is switched on.
void checkAutoClear(ChatSink& chat);
