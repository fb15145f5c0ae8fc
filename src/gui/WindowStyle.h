#pragma once

#include <QColor>
#include <QFont>

class QLineEdit;
class QMessageBox;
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

// The text of the dialogs' boxes: the system's button-face colour, a light grey that reads on black.
QColor buttonFaceText();

// Black behind `text` in every state, the disabled one included: the one look of every black text box,
// view and label of the program. A control (a line edit, a combo box) turns its buttons and frame black
// too; a view (a scroll area) keeps the style's colours on its scroll bars.
void paintOnBlack(QWidget* widget, const QColor& text = Qt::white);

// Makes `box` a password box, whose characters each show as "*".
void hidePassword(QLineEdit* box);

// Makes `box` a box for a name, a password or another text that goes to a server in a message of its
// own: it takes at most Frame::LongestTypedText code units, so that the message always fits its frame.
void limitToFrame(QLineEdit* box);

// Opens a box of the program with `text` (plain text, never markup) and an OK button, and returns at once:
// the box floats above the program's windows and is freed when closed. It is modal to nothing, so every
// other window stays usable while it is open; and it is a tool window of `owner`, so while it has the
// focus the keys of the menus of `owner`'s window (Alt+B for Bot) still reach them.
QMessageBox* showBox(const QString& title, const QString& text, QWidget* owner);

// A push button named `name` (its role, for tests to find) that Enter in a text box does not press.
QPushButton* button(const QString& caption, const QString& name, QWidget* parent);

} // namespace WindowStyle
