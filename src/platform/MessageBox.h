#pragma once

#include <QString>

// Message boxes as the logic sees them. `inform` never blocks: it may be called from inside the receive
// loop, so an implementation shows its box without running a nested event loop. `informAndWait` shows
// its text with OK and returns once the user closed it, and `confirm` asks OK or Cancel and waits; both
// are only called from the user's own actions (closing the program, a menu, a button).
class MessageBox {
public:
    virtual ~MessageBox() = default;
    virtual void inform(const QString& text) = 0;
    virtual bool confirm(const QString& title, const QString& text) = 0;
    // By default as inform, for implementations that never wait.
    virtual void informAndWait(const QString& text) { inform(text); }
};
