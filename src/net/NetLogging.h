#pragma once

#include <QLoggingCategory>

// The framing's log (kestrel.net): what the cutter drops and why, and messages that were not sent.
// Silent below warnings unless switched on (QT_LOGGING_RULES="kestrel.net.debug=true").
Q_DECLARE_LOGGING_CATEGORY(lcNet)
// Every message in and out, in hex (kestrel.traffic, debug level; see TrafficLog).
Q_DECLARE_LOGGING_CATEGORY(lcTraffic)
