/*
 * Collects a profile's fields and prints them to the chat in one go. load() starts a profile with
 * empty fields, the setters and appendDescription() fill them, and showWindow() prints them and
 * marks the profile as no longer loaded.
 */
#include "app/TextProfileDisplay.h"

#include "base/ChatSink.h"
#include "base/Colours.h"
#include "base/PlainLine.h"

#include <QRegularExpression>

void TextProfileDisplay::load(const QString& name, bool) {
    m_loaded = true;
    m_name = name;
    clearFields();
}

void TextProfileDisplay::clearFields() {
    m_fields = Fields();
}

// Pieces are joined as they come, without a break between them; their colour is dropped.
void TextProfileDisplay::appendDescription(const QString& text, quint32) {
    m_fields.description += text;
}

void TextProfileDisplay::showWindow() {
    // Nothing stays open: the next profile is printed afresh.
    m_loaded = false;
    m_chat.addChatText(QStringLiteral("Profile of ") + plainLine(m_name) + QLatin1Char(':') + LineEnd,
                       Colour::Yellow);
    const auto field = [this](const QString& label, const QString& value) {
        m_chat.addChatText(label, Colour::Grey, plainLine(value) + LineEnd, Colour::White);
    };
    field(QStringLiteral("Sex: "), m_fields.sex);
    field(QStringLiteral("Age: "), m_fields.age);
    field(QStringLiteral("Location: "), m_fields.location);
    if (m_fields.description.isEmpty())
        return;
    static const QRegularExpression lineBreak(QStringLiteral("\\r\\n|\\r|\\n"));
    // Empty parts are kept, unlike in a message box: "a\n\nb" gives three lines.
    const QStringList lines = m_fields.description.split(lineBreak);
    m_chat.addChatText(QStringLiteral("Description:") + LineEnd, Colour::Grey);
    for (const QString& line : lines)
        m_chat.addChatText(QStringLiteral("  ") + plainLine(line) + LineEnd, Colour::White);
}
