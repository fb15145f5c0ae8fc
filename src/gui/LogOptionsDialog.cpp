/*
 * Builds the form for the chat log's choices and moves them between its controls and the chat log.
 * The constructor makes the controls once and leaves them unfilled; load() copies the choices in
 * before each showing, and onOk() collects them again, hands them to the chat log and then has the
 * settings file written. A new choice therefore needs a control, a line in load() and a line in
 * onOk().
 */
#include "gui/LogOptionsDialog.h"

#include "gui/PlaceOnTop.h"
#include "gui/WindowStyle.h"
#include "platform/MessageBox.h"
#include "settings/ChatLog.h"
#include "settings/OptionsFile.h"

#include <QCheckBox>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QCheckBox* checkBox(const QString& caption, const char* name, QWidget* parent) {
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(QLatin1String(name));
    return box;
}

QLineEdit* textBox(const char* name, QWidget* parent) {
    auto* box = new QLineEdit(parent);
    box->setObjectName(QLatin1String(name));
    return box;
}

} // namespace

// The options, chat log and message box are kept as references, so they must outlive the dialog.
LogOptionsDialog::LogOptionsDialog(OptionsFile& options, ChatLog& chatLog, MessageBox& messages,
                                   QWidget* parent)
    : LoadingDialog(parent, WindowStyle::ToolWindow)
    , m_options(options)
    , m_chatLog(chatLog)
    , m_messages(messages) {
    setObjectName(QStringLiteral("logOptions"));
    setWindowTitle(QStringLiteral("Log Options..."));
    setFont(WindowStyle::font());

    m_logChat = checkBox(QStringLiteral("Enable logging"), "logChat", this);
    m_logTalk = checkBox(QStringLiteral("Talk"), "logTalk", this);
    m_logEmote = checkBox(QStringLiteral("Emote"), "logEmote", this);
    m_logWhisper = checkBox(QStringLiteral("Whispers"), "logWhisper", this);
    m_logJoinLeave = checkBox(QStringLiteral("Join/Leave"), "logJoinLeave", this);
    m_logInfo = checkBox(QStringLiteral("Info"), "logInfo", this);
    m_logPagers = checkBox(QStringLiteral("Pagers"), "logPagers", this);
    m_pager1 = textBox("pager1", this);
    m_pager2 = textBox("pager2", this);
    auto* ok = new QPushButton(QStringLiteral("Ok"), this);
    ok->setObjectName(QStringLiteral("ok"));

    auto* events = new QVBoxLayout;
    // These boxes move from the dialog to the group box when setLayout() is called below. "Enable
    // logging" stays outside and is not wired to them, so they keep their ticks while it is off.
    for (QCheckBox* box : {m_logTalk, m_logEmote, m_logWhisper, m_logJoinLeave, m_logInfo, m_logPagers})
        events->addWidget(box);
    auto* selections = new QGroupBox(QStringLiteral("Event Selections"), this);
    selections->setLayout(events);

    auto* pagers = new QGridLayout;
    // The heading spans both columns of row 0; each later row pairs a label with its text box.
    pagers->addWidget(new QLabel(QStringLiteral("Pagers"), this), 0, 0, 1, 2);
    pagers->addWidget(new QLabel(QStringLiteral("#1"), this), 1, 0);
    pagers->addWidget(m_pager1, 1, 1);
    pagers->addWidget(new QLabel(QStringLiteral("#2"), this), 2, 0);
    pagers->addWidget(m_pager2, 2, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_logChat);
    layout->addWidget(selections);
    layout->addLayout(pagers);
    layout->addWidget(ok, 0, Qt::AlignRight);
    // Holds the dialog at its size hint, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Only this button leads to onOk(): closing the dialog another way drops the edits, and the
    // next load() overwrites them.
    connect(ok, &QPushButton::clicked, this, &LogOptionsDialog::onOk);
}

void LogOptionsDialog::load() {
    placeOnTop(this);
    // Read from the chat log, not the file, so choices that could not be saved still show at the
    // next opening.
    const LogChoices& choices = m_chatLog.choices();
    m_logChat->setChecked(choices.enabled);
    m_logTalk->setChecked(choices.talk);
    m_logEmote->setChecked(choices.emote);
    m_logWhisper->setChecked(choices.whispers);
    m_logJoinLeave->setChecked(choices.joinLeave);
    m_logInfo->setChecked(choices.info);
    m_logPagers->setChecked(choices.pagers);
    m_pager1->setText(choices.pager1);
    m_pager2->setText(choices.pager2);
}

void LogOptionsDialog::onOk() {
    // Starts afresh instead of from the choices in use, so a field not set below would lose its
    // current value. The pager words are taken as typed, even with "Pagers" unticked.
    LogChoices choices;
    choices.enabled = m_logChat->isChecked();
    choices.talk = m_logTalk->isChecked();
    choices.emote = m_logEmote->isChecked();
    choices.whispers = m_logWhisper->isChecked();
    choices.joinLeave = m_logJoinLeave->isChecked();
    choices.info = m_logInfo->isChecked();
    choices.pagers = m_logPagers->isChecked();
    choices.pager1 = m_pager1->text();
    choices.pager2 = m_pager2->text();
    // In use at once, saved or not.
    m_chatLog.setChoices(choices);
    if (!m_options.saveLog(choices)) {
        m_messages.inform(
            QStringLiteral("The log options could not be saved to ") +
            QDir::toNativeSeparators(m_options.path()) + QStringLiteral(" (") + m_options.lastError() +
            QStringLiteral("). They are in use until Kestrel closes; press Ok to try saving again."));
        // Skips accept(), so another press of Ok reads the controls again and includes any edits
        // made since.
        return;
    }
    accept();
}
