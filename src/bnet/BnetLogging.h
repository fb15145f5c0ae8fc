#pragma once

#include <QLoggingCategory>

// The chat session's log (kestrel.bnet): server messages left because they are short or broken, and
// messages dropped with an ended connection. Silent below warnings unless switched on
// (QT_LOGGING_RULES="kestrel.bnet.debug=true").
Q_DECLARE_LOGGING_CATEGORY(lcBnet)
