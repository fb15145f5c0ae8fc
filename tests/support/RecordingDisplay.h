/*
 * Stands in for the profile window by turning calls into text lines, so a test compares a whole
 * sequence at once. The load state, the name and the boxes are kept as plain members beside the
 * lines: load() and setName() change the first two, and a test may set them itself, to stand for a
 * closed window or typed text. Reading them back adds no line.
 */
#pragma once

#include "tools/ProfileDisplay.h"

#include <QStringList>

// A profile window that writes down every call in order, one line each.
class RecordingDisplay : public ProfileDisplay {
public:
    static QString loadCall(const QString& name, bool canSet) {
        return QStringLiteral("load ") + name + (canSet ? QStringLiteral(" set") : QStringLiteral(" no set"));
    }

    bool isLoaded() const override { return loaded; }
    void load(const QString& name, bool canSet) override {
        loaded = true;
        shownName = name;
        calls.append(loadCall(name, canSet));
    }
    // Only the line is added: shownName and boxes keep their values.
    void clearFields() override { calls.append(QStringLiteral("clear")); }
    void setCanSet(bool canSet) override {
        calls.append(canSet ? QStringLiteral("set") : QStringLiteral("no set"));
    }
    void setCaption(const QString& caption) override { calls.append(QStringLiteral("caption ") + caption); }
    void setName(const QString& name) override {
        shownName = name;
        calls.append(QStringLiteral("name ") + name);
    }
    QString name() const override { return shownName; }
    void setSex(const QString& sex) override { calls.append(QStringLiteral("sex ") + sex); }
    void setAge(const QString& age) override { calls.append(QStringLiteral("age ") + age); }
    void setLocation(const QString& location) override {
        calls.append(QStringLiteral("location ") + location);
    }
    void appendDescription(const QString& text, quint32 colour) override {
        // Eight hex digits, so 0xFF is written as 000000ff.
        calls.append(QStringLiteral("description %1 %2").arg(colour, 8, 16, QLatin1Char('0')).arg(text));
    }
    Fields fields() const override { return boxes; }
    void showWindow() override { calls.append(QStringLiteral("show")); }

    bool loaded = false;
    QString shownName;
    Fields boxes;
    QStringList calls;
};
