#pragma once

#include "gui/LoadingDialog.h"

#include <functional>

class AccountCreation;
class QLineEdit;
class QPushButton;
class SettingsFile;
struct Settings;

// Creating an account, or logging on with another one, by hand. It opens with the account name and
// password of the settings and an empty confirmation each time; Create and Logon leave it open.
class AccountManagerDialog : public LoadingDialog {
    Q_OBJECT
public:
    // `sendLogon` sends the account logon with the account name and password of `settings` and says
    // whether it went out.
    AccountManagerDialog(Settings& settings, SettingsFile& file, AccountCreation& creation,
                         std::function<bool()> sendLogon, QWidget* parent = nullptr);

    static QString matchErrorTitle() { return QStringLiteral("Match error"); }
    static QString matchErrorText() {
        return QStringLiteral("The passwords do not match, please try again.");
    }

    // Create: when the password and its confirmation are the same (letter case counts), takes the name
    // and password into the settings (not the file) and asks the server to create the account; otherwise
    // says so in a box and does nothing else. A request that does not go out leaves the settings as they
    // were.
    void createAccount();
    // Logon: takes the name and password into the settings and logs on; once the logon went out, writes
    // the settings file. A logon that does not go out leaves the settings and the file as they were.
    void logOn();

private:
    void load() override;
    void restoreAccount(const Settings& before);

    Settings& m_settings;
    SettingsFile& m_file;
    AccountCreation& m_creation;
    std::function<bool()> m_sendLogon;

    QLineEdit* m_account;
    QLineEdit* m_password;
    QLineEdit* m_passwordConfirm;
    QPushButton* m_create;
    QPushButton* m_logon;
    QPushButton* m_changePassword;
    QPushButton* m_close;
};
