#pragma once

#include <QFont>

class QWidget;

// The look every window of the program shares.
namespace WindowStyle {

// Tahoma 8.25 points (DejaVu Sans where Tahoma is not installed).
QFont font();

// White text on black in every state, the disabled one included, for the input controls: their
// buttons and frames turn black too.
void paintInputWhiteOnBlack(QWidget* widget);

// A black text area with white text, for the views, whose scroll bars keep the style's colours.
void paintTextWhiteOnBlack(QWidget* widget);

} // namespace WindowStyle
