#pragma once

#include <QString>

// Message boxes as the logic sees them. `inform` never blocks: it may be called from inside the receive
// loop, so an implementation shows its box without running a nested event loop. `confirm` asks OK or
// Cancel and waits; it is only called from the user's own actions.
class MessageBox {
public:
    virtual ~MessageBox() = default;
    virtual void inform(const QString& text) = 0;
    virtual bool confirm(const QString& title, const QString& text) = 0;
};
