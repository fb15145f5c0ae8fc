#pragma once

#include <QString>

// " - version 2.0 (build 239)": the end of every caption of the main window.
inline QString captionVersionSuffix() {
    return QStringLiteral(" - version %1.%2 (build %3)")
        .arg(KESTREL_VERSION_MAJOR)
        .arg(KESTREL_VERSION_MINOR)
        .arg(KESTREL_VERSION_BUILD);
}
