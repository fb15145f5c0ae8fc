#pragma once

#include "platform/MessageBox.h"

#include <QStringList>

// Records what would have been shown; `confirm` answers with `answer`.
class FakeMessageBox : public MessageBox {
public:
    void inform(const QString& text) override { informed.append(text); }
    bool confirm(const QString& title, const QString& text) override {
        confirmed.append(title + QLatin1Char('|') + text);
        return answer;
    }

    QStringList informed;
    QStringList confirmed;
    bool answer = true;
};
