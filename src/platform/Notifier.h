#pragma once

#include <QString>

// Something that shows the user a short notice outside the program's window.
class Notifier {
public:
    virtual ~Notifier() = default;
    // `sender` as the notice's title, `text` as its body; both plain text.
    virtual void notify(const QString& sender, const QString& text) = 0;
};
