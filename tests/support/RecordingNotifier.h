#pragma once

#include "platform/Notifier.h"

#include <QList>
#include <QPair>
#include <QString>

// Keeps every desktop notification asked for: (sender, text).
class RecordingNotifier : public Notifier {
public:
    void notify(const QString& sender, const QString& text) override { notices.append({sender, text}); }

    QList<QPair<QString, QString>> notices;
};
