#include "net/NetLogging.h"

Q_LOGGING_CATEGORY(lcNet, "kestrel.net", QtWarningMsg)
