#pragma once

#include "tools/ProfileDisplay.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// The profile window: a small tool window with the name of the account, its sex, age, location and
// description. Everything in it that came from a server is shown as plain text. Enter in a single-line
// box is Set (the default button). Close (or Escape, or the close box) unloads it: the next load() starts
// it afresh.
class ProfileWindow : public QDialog, public ProfileDisplay {
    Q_OBJECT
public:
    explicit ProfileWindow(QWidget* parent = nullptr);

    bool isLoaded() const override { return m_loaded; }
    void load(const QString& name, bool canSet) override;
    void clearFields() override;
    void setCanSet(bool canSet) override;
    void setCaption(const QString& caption) override;
    void setName(const QString& name) override;
    QString name() const override;
    void setSex(const QString& sex) override;
    void setAge(const QString& age) override;
    void setLocation(const QString& location) override;
    void appendDescription(const QString& text, quint32 colour) override;
    Fields fields() const override;
    void showWindow() override;

    // Ends every way of closing the window: the Close button, Escape and the close box.
    void done(int result) override;

signals:
    // The Set button was clicked.
    void setClicked();

private:
    QLabel* m_name;
    QLineEdit* m_sex;
    QLineEdit* m_age;
    QLineEdit* m_location;
    QPlainTextEdit* m_description;
    QPushButton* m_set;
    QPushButton* m_close;
    bool m_loaded = false;
};
