#include "gui/MessageBoxDialog.h"

#include "gui/WindowStyle.h"

#include <QMessageBox>

MessageBoxDialog::MessageBoxDialog(QWidget* parent)
    : m_parent(parent) {}

namespace {

// Every window of the program floats above the others, so a box does too: below one of them it could
// not be seen, and a box that waits would hold the program unseen.
void floatOnTop(QMessageBox& box) {
    box.setTextFormat(Qt::PlainText);
    box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
}

} // namespace

void MessageBoxDialog::inform(const QString& text) {
    m_informBoxes.removeAll(QPointer<QMessageBox>());
    for (const QPointer<QMessageBox>& open : m_informBoxes)
        if (open->isVisible() && open->text() == text)
            return;
    // Shown without an event loop of its own, so this may run inside the receive loop; and modal to
    // nothing, so the box blocks none of the program's windows while it waits for OK.
    QMessageBox* box = WindowStyle::showBox(informCaption(), text, m_parent);
    m_informBoxes.append(box);
}

void MessageBoxDialog::informAndWait(const QString& text) {
    QMessageBox box(QMessageBox::NoIcon, informCaption(), text, QMessageBox::Ok, m_parent);
    floatOnTop(box);
    box.exec();
}

bool MessageBoxDialog::confirm(const QString& title, const QString& text) {
    QMessageBox box(QMessageBox::NoIcon, title, text, QMessageBox::Ok | QMessageBox::Cancel, m_parent);
    floatOnTop(box);
    box.setDefaultButton(QMessageBox::Ok);
    box.setEscapeButton(QMessageBox::Cancel);
    return box.exec() == QMessageBox::Ok;
}
