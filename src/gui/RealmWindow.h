#pragma once

#include <QWidget>

class MessageBox;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QTreeWidget;

// The realm and character select window: pick a realm and log on to it, see the account's characters,
// log on to one, delete one or create one. It only reads its controls; each button asks for its action
// by a signal, which the program connects to the realm logon and the realm session.
//
// Closing it by its close box returns it to the state of a new window (the fixed lists, no characters,
// empty boxes), so one instance may serve the whole run: a character list that arrives while it is
// closed fills it without showing it.
class RealmWindow : public QWidget {
    Q_OBJECT
public:
    explicit RealmWindow(MessageBox& messageBox, QWidget* parent = nullptr);

    static const QStringList& realmNames();
    static const QStringList& classNames();

    void setCharacters(const QStringList& names);

signals:
    void connectRequested(const QString& realm);
    void disconnectRequested();
    void logOnRequested(const QString& character);
    void deleteRequested(const QString& character);
    // The class name ("" when none is selected), whether the Expansion and Hardcore boxes are checked,
    // the name.
    void createRequested(const QString& className, bool expansion, bool hardcore, const QString& name);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void startUp();
    void onConnect();
    void onLogon();
    void onDelete();
    void onCreate();

    MessageBox& m_messageBox;
    QTreeWidget* m_realms;
    QPushButton* m_connect;
    QPushButton* m_disconnect;
    QTreeWidget* m_characters;
    QPushButton* m_delete;
    QPushButton* m_logon;
    QLineEdit* m_newCharacterName;
    QCheckBox* m_hardcore;
    QCheckBox* m_expansion;
    QTreeWidget* m_classes;
    QPushButton* m_create;
};
