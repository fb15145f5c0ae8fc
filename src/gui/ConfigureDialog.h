#pragma once

#include "gui/LoadingDialog.h"
#include <QPointer>

#include <functional>

class ChatLog;
class LogOptionsDialog;
class OptionsFile;
class MessageBox;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class SettingsFile;
struct Settings;

// The settings dialog: account, server, home channel, the idle answer, the highlight words, the
// automation switches and the automatic realm character. It copies the settings into its controls each
// time it opens and back only on Ok (also Enter, Ok being the default button), which also writes the
// settings file; Cancel, Esc and the close box leave both as they were.
class ConfigureDialog : public LoadingDialog {
    Q_OBJECT
public:
    // Starts (true) or stops the main window's idle timer.
    using IdleTimerSwitch = std::function<void(bool running)>;

    // `messages` tells the user when the settings file could not be written.
    // `options` and `chatLog` are for the log options dialog that the dialog opens.
    ConfigureDialog(Settings& settings, SettingsFile& file, IdleTimerSwitch idleTimer, MessageBox& messages,
                    OptionsFile& options, ChatLog& chatLog, QWidget* parent = nullptr);

    // Ok: copies the controls into the settings, switches the idle timer, writes the file and closes.
    // When the file cannot be written the dialog stays open with what the user entered, and says so.
    void saveAndClose();
    void openLogOptions();

signals:
    // Ok saved other highlight words (comma-separated, as kept in the file).
    void highlightWordsChanged(const QString& words);

private:
    void load() override;

    Settings& m_settings;
    SettingsFile& m_file;
    IdleTimerSwitch m_idleTimer;
    MessageBox& m_messages;
    OptionsFile& m_options;
    ChatLog& m_chatLog;

    QLineEdit* m_username;
    QLineEdit* m_password;
    // The password box was changed since it was loaded: an untouched box leaves the setting as it is.
    bool m_passwordChanged = false;
    QLineEdit* m_server;
    QLineEdit* m_homeChannel;
    QLineEdit* m_idleMessage;
    QLineEdit* m_highlightWords;
    QCheckBox* m_showIdle;
    QRadioButton* m_idleCustom;
    QRadioButton* m_idleTime;
    QRadioButton* m_idleAway;
    QCheckBox* m_lagPlug;
    QCheckBox* m_spoofLag;
    QCheckBox* m_talksMessage;
    QCheckBox* m_autoRealm;
    QCheckBox* m_autoBnet;
    QCheckBox* m_accountManager;
    QPushButton* m_logOptions;
    QCheckBox* m_autoChar;
    QComboBox* m_realm;
    QLineEdit* m_charName;
    QCheckBox* m_autoClear;
    QLineEdit* m_clearLength;
    QPushButton* m_ok;
    QPushButton* m_cancel;
    QPointer<LogOptionsDialog> m_logOptionsDialog;
};
