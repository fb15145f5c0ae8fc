#pragma once

#include "gui/LoadingDialog.h"

class ChatLog;
class MessageBox;
class OptionsFile;
class QCheckBox;
class QLineEdit;

// What the chat log keeps: whether to log at all, the events and the two pager words. Each opening shows
// the choices the chat log works with (those of the settings file, unless Ok changed them); Ok hands them
// to the chat log at once and stores them in the settings file. When the file cannot be written the
// dialog says so in `messages` and stays open with what the user chose, which is in use meanwhile.
class LogOptionsDialog : public LoadingDialog {
    Q_OBJECT
public:
    LogOptionsDialog(OptionsFile& options, ChatLog& chatLog, MessageBox& messages, QWidget* parent = nullptr);

private:
    void load() override;
    void onOk();

    OptionsFile& m_options;
    ChatLog& m_chatLog;
    MessageBox& m_messages;
    QCheckBox* m_logChat;
    QCheckBox* m_logTalk;
    QCheckBox* m_logEmote;
    QCheckBox* m_logWhisper;
    QCheckBox* m_logJoinLeave;
    QCheckBox* m_logInfo;
    QCheckBox* m_logPagers;
    QLineEdit* m_pager1;
    QLineEdit* m_pager2;
};
