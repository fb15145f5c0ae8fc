#pragma once

#include <QDialog>

class QCheckBox;
class QLineEdit;

// Event selections for a chat log. Nothing is logged and nothing is kept: every opening starts clear
// and empty, and Ok only closes the dialog.
class LogOptionsDialog : public QDialog {
    Q_OBJECT
public:
    explicit LogOptionsDialog(QWidget* parent = nullptr);

    void setVisible(bool visible) override;

private:
    void load();

    bool m_loaded = false;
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
