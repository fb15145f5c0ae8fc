#pragma once

#include <QIcon>
#include <QWidget>

class Filters;
class MessageBox;
class QLineEdit;
class QPushButton;
class QTreeWidget;

// The filters window: the account and keyword entries of the filters in two lists to edit. Its changes
// reach the file and the filters in memory together, only through Close; closing it any other way
// forgets them. The lists are filled from the filters each time the window shows after being closed.
class frmFilters : public QWidget {
    Q_OBJECT
public:
    // `messages`, when given, tells the user that the file could not be written.
    explicit frmFilters(Filters& filters, QWidget* parent = nullptr, MessageBox* messages = nullptr);

    void setVisible(bool visible) override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void Form_Load();
    void cmdAddUser_Click();
    void cmdRemAccount_Click();
    void cmdAddKeyword_Click();
    void cmdRemKeyword_Click();
    void cmdOk_Click();

    void addItem(QTreeWidget* list, const QString& text);
    void addText(QTreeWidget* list);
    void removeText(QTreeWidget* list);
    static QStringList texts(const QTreeWidget* list);

    Filters& m_filters;
    MessageBox* m_messages;
    QIcon m_icon;
    bool m_loaded = false;

    QTreeWidget* lstAccounts;
    QTreeWidget* lstKeywords;
    QLineEdit* txtText;
    QPushButton* cmdAddUser;
    QPushButton* cmdRemAccount;
    QPushButton* cmdAddKeyword;
    QPushButton* cmdRemKeyword;
    QPushButton* cmdOk;
};
