#pragma once

#include "platform/MessageBox.h"

#include <QList>
#include <QPointer>

class QMessageBox;
class QWidget;

// Message boxes on screen. `inform` opens its box and returns at once (the box closes itself when the
// user presses OK); the box is modal to nothing, so the program's windows, menus and keys stay usable
// while it is open. While a box with the same text is still open, no second one is opened, so a server
// that keeps sending damaged messages cannot bury the window under boxes. `informAndWait` and `confirm`
// wait for OK (or Cancel), so their boxes are modal: only the user's own actions open them. Every text
// is shown as plain text, never as markup.
class MessageBoxDialog : public MessageBox {
public:
    // The boxes open over `parent`, which also owns any still open when it goes.
    explicit MessageBoxDialog(QWidget* parent = nullptr);

    void inform(const QString& text) override;
    void informAndWait(const QString& text) override;
    bool confirm(const QString& title, const QString& text) override;

    static QString informCaption() { return QStringLiteral("Kestrel"); }

private:
    QPointer<QWidget> m_parent;
    QList<QPointer<QMessageBox>> m_informBoxes;
};
