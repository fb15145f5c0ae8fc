#pragma once

#include "gui/LoadingDialog.h"

class ChatLog;
class OptionsFile;
class QCheckBox;
class QLineEdit;

// What the chat log keeps: whether to log at all, the events and the two pager words. Each opening shows
// the choices of the settings file; Ok stores them there and hands them to the chat log at once.
class LogOptionsDialog : public LoadingDialog {
    Q_OBJECT
public:
    LogOptionsDialog(OptionsFile& options, ChatLog& chatLog, QWidget* parent = nullptr);

private:
    void load() override;
    void onOk();

    OptionsFile& m_options;
    ChatLog& m_chatLog;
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
