#pragma once

#include <QFont>

class QPushButton;
class QWidget;

// The look every window of the program shares.
namespace WindowStyle {

// The program's tool windows and dialogs: a title and a close box, no minimise or maximise box, no
// task-bar entry.
inline constexpr Qt::WindowFlags ToolWindow =
    Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;

// Tahoma 8.25 points (DejaVu Sans where Tahoma is not installed).
QFont font();

// Whether the text looks the same drawn glyph by glyph, without the shaping engine: Latin, Greek and
// Cyrillic letters without combining marks, and common punctuation. Shaping is most of the cost of laying
// out a line of chat; where this holds, views set QFont::PreferNoShaping on the text. Arabic, Indic and
// the other scripts that need shaping, and anything unsure, are shaped as usual.
bool drawsWithoutShaping(const QString& text);

// White text on black in every state, the disabled one included, for the input controls: their
// buttons and frames turn black too.
void paintInputWhiteOnBlack(QWidget* widget);

// A black text area with white text, for the views, whose scroll bars keep the style's colours.
void paintTextWhiteOnBlack(QWidget* widget);

// A push button named `name` (its role, for tests to find) that Enter in a text box does not press.
QPushButton* button(const QString& caption, const QString& name, QWidget* parent);

} // namespace WindowStyle
