/*
 * Defines the one category object that the header's declaration refers to.
 */
#include "realm/RealmLogging.h"

Q_LOGGING_CATEGORY(lcRealm, "kestrel.realm", QtWarningMsg)
