#pragma once

#include <QStringList>

#include <functional>

// Records the character lists the realm session hands the window; `forward`, when set, passes them on
// (to a real window, say).
class FakeRealmWindow {
public:
    void setCharacters(const QStringList& names) {
        characters = names;
        ++filled;
        if (forward)
            forward(names);
    }
    QStringList characters;
    int filled = 0;
    std::function<void(const QStringList&)> forward;
};
