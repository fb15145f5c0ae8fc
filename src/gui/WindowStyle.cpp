#include "gui/WindowStyle.h"

#include "base/Colours.h"
#include "net/Frame.h"

#include <QAbstractScrollArea>
#include <QLineEdit>
#include <QMessageBox>
#include <QPalette>
#include <QPushButton>
#include <QWidget>

namespace WindowStyle {

QFont font() {
    QFont tahoma(QStringLiteral("Tahoma"));
    tahoma.setPointSizeF(8.25);
    return tahoma;
}

bool drawsWithoutShaping(const QString& text) {
    for (const QChar ch : text) {
        const char16_t code = ch.unicode();
        // Cyrillic's combining marks (U+0483 to U+0489) are left to the shaping engine.
        const bool simple = code < 0x0300 || (code >= 0x0370 && code < 0x0483) ||
                            (code >= 0x048A && code < 0x0530) || (code >= 0x2010 && code < 0x2028) ||
                            (code >= 0x2030 && code < 0x205F);
        if (!simple)
            return false;
    }
    return true;
}

QColor buttonFaceText() {
    return Colour::toQColor(0x8000000F);
}

void paintOnBlack(QWidget* widget, const QColor& text) {
    // A scroll area's scroll bars take the area's button colours.
    const bool control = !qobject_cast<QAbstractScrollArea*>(widget);
    QPalette colours = widget->palette();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        colours.setColor(group, QPalette::Base, Qt::black);
        colours.setColor(group, QPalette::Window, Qt::black);
        colours.setColor(group, QPalette::Text, text);
        if (control) {
            colours.setColor(group, QPalette::WindowText, text);
            colours.setColor(group, QPalette::Button, Qt::black);
            colours.setColor(group, QPalette::ButtonText, text);
        }
    }
    widget->setPalette(colours);
}

void hidePassword(QLineEdit* box) {
    box->setEchoMode(QLineEdit::Password);
    // The style's own mark would be a dot; the style sheet sets no colour, so the palette stays.
    box->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));
}

void limitToFrame(QLineEdit* box) {
    box->setMaxLength(Frame::LongestTypedText);
}

QMessageBox* showBox(const QString& title, const QString& text, QWidget* owner) {
    auto* box = new QMessageBox(QMessageBox::NoIcon, title, text, QMessageBox::Ok, owner,
                                ToolWindow | Qt::WindowStaysOnTopHint);
    box->setTextFormat(Qt::PlainText);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // A message box starts application-modal. (QMessageBox::setWindowModality would also reset the
    // window flags.)
    box->setModal(false);
    box->show();
    // Window managers may leave a new tool window without the focus; the box takes it, so that Enter or
    // Escape closes it.
    box->activateWindow();
    return box;
}

QPushButton* button(const QString& caption, const QString& name, QWidget* parent) {
    auto* made = new QPushButton(caption, parent);
    made->setObjectName(name);
    made->setAutoDefault(false);
    return made;
}

} // namespace WindowStyle
