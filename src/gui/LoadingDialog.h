#pragma once

#include <QDialog>

// A dialog that fills its controls each time it opens, so that it never shows what was typed and closed
// before: load() runs once per opening, just before the dialog shows.
class LoadingDialog : public QDialog {
    Q_OBJECT
public:
    using QDialog::QDialog;

    void setVisible(bool visible) override;

protected:
    virtual void load() = 0;

private:
    bool m_loaded = false;
};
