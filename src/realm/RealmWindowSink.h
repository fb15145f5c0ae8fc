#pragma once

#include <QStringList>

// The realm window as the realm session sees it.
class RealmWindowSink {
public:
    virtual ~RealmWindowSink() = default;
    // Replaces the window's character list, in the order given. A window that is not open is not shown:
    // the list is there when it opens.
    virtual void setCharacters(const QStringList& names) = 0;
};
