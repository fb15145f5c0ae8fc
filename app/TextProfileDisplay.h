#pragma once

#include "tools/ProfileDisplay.h"

class ChatSink;

// The profile window for a program without one: a profile, once it has come, is printed as lines in
// the chat ("Profile of bob:", its fields, the description's lines), and nothing stays open.
class TextProfileDisplay : public ProfileDisplay {
public:
    explicit TextProfileDisplay(ChatSink& chat)
        : m_chat(chat) {}

    bool isLoaded() const override { return m_loaded; }
    void load(const QString& name, bool canSet) override;
    void clearFields() override;
    void setCanSet(bool) override {}
    void setCaption(const QString&) override {}
    void setName(const QString& name) override { m_name = name; }
    QString name() const override { return m_name; }
    void setSex(const QString& sex) override { m_fields.sex = sex; }
    void setAge(const QString& age) override { m_fields.age = age; }
    void setLocation(const QString& location) override { m_fields.location = location; }
    void appendDescription(const QString& text, quint32 colour) override;
    Fields fields() const override { return m_fields; }
    void showWindow() override;

private:
    ChatSink& m_chat;
    bool m_loaded = false;
    QString m_name;
    Fields m_fields;
};
