#pragma once

#include <QLoggingCategory>

// The realm session's log (kestrel.realm): realm messages left because they are short, broken or of an
// id without a handler. Silent below warnings unless switched on
// (QT_LOGGING_RULES="kestrel.realm.debug=true").
Q_DECLARE_LOGGING_CATEGORY(lcRealm)
