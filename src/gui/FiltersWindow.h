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
class FiltersWindow : public QWidget {
    Q_OBJECT
public:
    // `messages`, when given, tells the user that the file could not be written.
    explicit FiltersWindow(Filters& filters, QWidget* parent = nullptr, MessageBox* messages = nullptr);

    void setVisible(bool visible) override;

protected:
    void closeEvent(QCloseEvent* event) override;
    // Esc closes the window as its close box does; Alt+C is Close, also where the main window's menu
    // bar has a shortcut of its own for it.
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void startUp();
    void onAddAccount();
    void onRemoveAccount();
    void onAddKeyword();
    void onRemoveKeyword();
    void onOk();

    void addItem(QTreeWidget* list, const QString& text);
    void addText(QTreeWidget* list);
    void removeText(QTreeWidget* list);
    static QStringList texts(const QTreeWidget* list);

    Filters& m_filters;
    MessageBox* m_messages;
    QIcon m_icon;
    bool m_loaded = false;

    QTreeWidget* m_accounts;
    QTreeWidget* m_keywords;
    QLineEdit* m_text;
    QPushButton* m_addAccount;
    QPushButton* m_removeAccount;
    QPushButton* m_addKeyword;
    QPushButton* m_removeKeyword;
    QPushButton* m_ok;
};
