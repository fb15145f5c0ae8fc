#pragma once

#include <QLoggingCategory>

// The framing's log: what the cutter drops and why. Silent below warnings unless switched on
// (QT_LOGGING_RULES="kestrel.net.debug=true").
Q_DECLARE_LOGGING_CATEGORY(lcNet)
