/*
 * Builds the settings dialog once and carries values between its controls and the shared settings.
 * The constructor makes the controls and lays them out empty; load fills them from Settings and,
 * for the highlight words, from the options file. saveAndClose goes the other way in a fixed
 * order: settings in memory, idle timer, settings file, highlight words, and only then closing. A
 * failed write ends that sequence early and leaves the dialog open, so Ok can run it again from
 * the start.
 */
#include "gui/ConfigureDialog.h"

#include "base/Settings.h"
#include "chat/MentionMatcher.h"
#include "gui/LogOptionsDialog.h"
#include "gui/PlaceOnTop.h"
#include "gui/WindowStyle.h"
#include "platform/MessageBox.h"
#include "settings/OptionsFile.h"
#include "settings/SettingsFile.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Gives back the same pointer in its own type, so a control can be created, named and stored in
// its member in one expression. The name must be Latin-1 text, as it is read through
// QLatin1String.
template <typename Control> Control* named(Control* control, const char* name) {
    control->setObjectName(QLatin1String(name));
    return control;
}

// Makes a box without a title around a finished layout. The box takes over the layout, and
// setLayout makes the widgets in it children of the box, although they were created as children of
// the dialog.
QGroupBox* frame(QLayout* layout, QWidget* parent) {
    auto* box = new QGroupBox(parent);
    box->setLayout(layout);
    return box;
}

} // namespace

// The settings, files, message box and chat log are held by reference and must outlive the dialog.
// The idle timer switch is held by value and may be empty.
ConfigureDialog::ConfigureDialog(Settings& settings, SettingsFile& file, IdleTimerSwitch idleTimer,
                                 MessageBox& messages, OptionsFile& options, ChatLog& chatLog,
                                 QWidget* parent)
    : LoadingDialog(parent, WindowStyle::ToolWindow)
    , m_settings(settings)
    , m_file(file)
    , m_idleTimer(std::move(idleTimer))
    , m_messages(messages)
    , m_options(options)
    , m_chatLog(chatLog) {
    setObjectName(QStringLiteral("configure"));
    setWindowTitle(QStringLiteral("Configure..."));
    setFont(WindowStyle::font());

    // Qt moves the focus with Tab in the order in which widgets are created, so reordering these
    // blocks changes the keyboard order even when the layouts below stay the same.
    m_username = named(new QLineEdit(this), "username");
    m_password = named(new QLineEdit(this), "password");
    WindowStyle::hidePassword(m_password);
    // textChanged also fires when setText changes the text, not only on typing, which is why load
    // clears the flag after filling the box. Once set, the flag stays set even if the old text is
    // typed again.
    connect(m_password, &QLineEdit::textChanged, this, [this] { m_passwordChanged = true; });
    m_server = named(new QLineEdit(this), "server");
    m_homeChannel = named(new QLineEdit(this), "homeChannel");
    m_idleMessage = named(new QLineEdit(this), "idleMessage");
    m_highlightWords = named(new QLineEdit(this), "highlightWords");
    m_highlightWords->setToolTip(QStringLiteral(
        "Words besides your account name that mark a line as meant for you, separated by commas"));
    m_showIdle = named(new QCheckBox(QStringLiteral("Show idle"), this), "showIdle");
    m_idleCustom = named(new QRadioButton(QStringLiteral("Custom"), this), "idleCustom");
    m_idleTime = named(new QRadioButton(QStringLiteral("Idle Time"), this), "idleTime");
    m_idleAway = named(new QRadioButton(QStringLiteral("Away"), this), "idleAway");
    m_lagPlug = named(new QCheckBox(QStringLiteral("-1 latency"), this), "lagPlug");
    m_spoofLag = named(new QCheckBox(QStringLiteral("plug icon"), this), "spoofLag");
    m_spoofLag->setEnabled(false);
    m_talksMessage = named(new QCheckBox(QStringLiteral("30 talks msg"), this), "talksMessage");
    m_autoRealm = named(new QCheckBox(QStringLiteral("AutoRealm"), this), "autoRealm");
    m_autoBnet = named(new QCheckBox(QStringLiteral("Auto Bnet"), this), "autoBnet");
    m_accountManager = named(new QCheckBox(QStringLiteral("Acct Mngr"), this), "accountManager");
    m_logOptions = named(new QPushButton(QStringLiteral("Log &Options"), this), "logOptions");
    m_autoChar = named(new QCheckBox(QStringLiteral("Auto Realm Char"), this), "autoChar");
    m_realm = named(new QComboBox(this), "realm");
    // Must come before lineEdit() is asked for below, which is null for a combo box that can't be
    // edited. It also lets load show a realm that is not among the four listed.
    m_realm->setEditable(true);
    // Keeps Enter in the field from adding the typed realm to the list.
    m_realm->setInsertPolicy(QComboBox::NoInsert);
    m_realm->addItems({QStringLiteral("USEast"), QStringLiteral("USWest"), QStringLiteral("Asia"),
                       QStringLiteral("Europe")});
    m_charName = named(new QLineEdit(this), "charName");
    m_autoClear = named(new QCheckBox(QStringLiteral("Auto Clear"), this), "autoClear");
    // Shown for the look of it: the view is cleared past a fixed length.
    m_clearLength = named(new QLineEdit(this), "clearLength");
    m_clearLength->setFixedWidth(48);
    for (QLineEdit* box : {m_username, m_password, m_server, m_homeChannel, m_idleMessage, m_highlightWords,
                           m_charName, m_clearLength})
        WindowStyle::paintOnBlack(box, WindowStyle::buttonFaceText());
    // The names and the password each go to a server in a message of their own.
    for (QLineEdit* box : {m_username, m_password, m_homeChannel, m_realm->lineEdit(), m_charName})
        WindowStyle::limitToFrame(box);
    m_ok = named(new QPushButton(QStringLiteral("Ok"), this), "ok");
    m_cancel = named(new QPushButton(QStringLiteral("Cancel"), this), "cancel");
    // Enter in a field keeps what was typed; Esc leaves it.
    m_ok->setDefault(true);

    auto* boxes = new QGridLayout;
    // The order here is the order of the rows from top to bottom. Each label has to end in its
    // colon, because the loop cuts off the last character for the accessible name.
    const std::pair<const char*, QLineEdit*> labelled[] = {
        {"Username:", m_username},        {"Password:", m_password}, {"Server:", m_server},
        {"Home channel:", m_homeChannel}, {"Idle:", m_idleMessage},  {"Highlight:", m_highlightWords}};
    int row = 0;
    for (const auto& [label, box] : labelled) {
        auto* name = new QLabel(QLatin1String(label), this);
        // The label names its box, for a screen reader too.
        name->setBuddy(box);
        // Drops the colon: "Home channel:" gives the name "Home channel".
        box->setAccessibleName(name->text().chopped(1));
        boxes->addWidget(name, row, 0);
        // The row moves on only after both cells are placed: "Username:" and its box share row 0,
        // "Password:" and its box row 1, down to "Highlight:" in row 5.
        boxes->addWidget(box, row++, 1);
    }
    // These three have no label as their buddy, so their names are given by hand, before the tips
    // loop looks for empty ones.
    m_realm->setAccessibleName(QStringLiteral("Realm"));
    m_charName->setAccessibleName(QStringLiteral("Character name"));
    m_clearLength->setAccessibleName(QStringLiteral("Clear after characters"));
    // The short labels explained.
    const std::pair<QWidget*, const char*> tips[] = {
        {m_username, "The account to log on with."},
        {m_password, "The account's password; the settings file keeps it only protected."},
        {m_server, "The Battle.net server: a host name or an address, with :port when the port is not 6112."},
        {m_homeChannel, "The channel joined after the logon."},
        {m_idleMessage, "The idle message's text, when the kind is Custom; also said after every 30 talks."},
        {m_showIdle, "Say the idle message in the channel every five minutes."},
        {m_idleCustom, "The idle message is the text in the Idle box."},
        {m_idleTime, "The idle message tells how long Kestrel and the connection have been running."},
        {m_idleAway, "The idle message marks you away, with the system's uptime."},
        {m_lagPlug, "Leave the server's pings unanswered: others see a plug icon instead of your latency."},
        {m_spoofLag, "Not available."},
        {m_talksMessage, "Say the idle message after every 30 lines others talk in the channel."},
        {m_autoRealm, "Show the realm and character window after entering the chat."},
        {m_autoBnet, "Connect to the Battle.net server when Kestrel starts."},
        {m_accountManager, "Open the account manager instead of logging on, to create or choose an account."},
        {m_logOptions, "What the chat log keeps."},
        {m_autoChar, "Log on to the realm and its character below after entering the chat."},
        {m_realm, "The realm of the character."},
        {m_charName, "The character to log on with."},
        {m_autoClear, "Clear the chat view when it grows long."},
        {m_clearLength, "Shown only: the view is cleared at a fixed length."},
        {m_ok, "Save the settings and close (Enter)."},
        {m_cancel, "Close and keep the settings as they were (Esc)."}};
    // Has to run after the accessible names are set: a control that is no button and still has an
    // empty name takes its whole tip as its name. The highlight box is not in the table, having
    // received its tip when it was created.
    for (const auto& [control, tip] : tips) {
        control->setToolTip(QLatin1String(tip));
        // A control with a caption of its own has that for its name; the others are named above.
        if (control->accessibleName().isEmpty() && !qobject_cast<QAbstractButton*>(control))
            control->setAccessibleName(QLatin1String(tip));
    }

    auto* idleKinds = new QVBoxLayout;
    idleKinds->addWidget(m_idleCustom);
    idleKinds->addWidget(m_idleTime);
    idleKinds->addWidget(m_idleAway);
    auto* lag = new QVBoxLayout;
    lag->addWidget(m_lagPlug);
    lag->addWidget(m_spoofLag);
    lag->addWidget(m_talksMessage);
    auto* automation = new QVBoxLayout;
    automation->addWidget(m_autoRealm);
    automation->addWidget(m_autoBnet);
    automation->addWidget(m_accountManager);
    automation->addWidget(m_logOptions);
    auto* realmCharacter = new QVBoxLayout;
    realmCharacter->addWidget(m_autoChar);
    realmCharacter->addWidget(m_realm);
    realmCharacter->addWidget(m_charName);
    auto* clearing = new QHBoxLayout;
    clearing->addWidget(m_autoClear);
    clearing->addWidget(new QLabel(QStringLiteral("after"), this));
    clearing->addWidget(m_clearLength);
    clearing->addWidget(new QLabel(QStringLiteral("characters"), this));
    // Takes up the spare width, so that the check box, the field and their captions stay together
    // at the left.
    clearing->addStretch(1);

    auto* frames = new QGridLayout;
    frames->addWidget(m_showIdle, 0, 0);
    frames->addWidget(frame(idleKinds, this), 1, 0);
    frames->addWidget(frame(lag, this), 1, 1);
    frames->addWidget(frame(automation, this), 2, 0);
    frames->addWidget(frame(realmCharacter, this), 2, 1);
    // Spans one row and both columns, under the two columns of frames.
    frames->addWidget(frame(clearing, this), 3, 0, 1, 2);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);

    // Given the dialog as its parent, this becomes the dialog's own layout, and it takes ownership
    // of the three layouts added to it.
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(boxes);
    layout->addLayout(frames);
    layout->addLayout(buttons);
    // Holds the dialog at its size hint, so the user can't resize it and it follows its contents
    // when they need more or less room.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(m_ok, &QPushButton::clicked, this, &ConfigureDialog::saveAndClose);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_logOptions, &QPushButton::clicked, this, &ConfigureDialog::openLogOptions);
}

// Overwrites whatever an earlier opening left in the controls, including entries that were
// cancelled. A setting added to the dialog needs a line here and one in saveAndClose; with only
// the latter, Ok would store the control's stale or empty state.
void ConfigureDialog::load() {
    placeOnTop(this);
    m_username->setText(m_settings.username);
    m_password->setText(m_settings.password);
    // Must follow the setText above, whose textChanged sets the flag at once; otherwise the loaded
    // password would count as typed by the user.
    m_passwordChanged = false;
    m_server->setText(m_settings.server);
    m_homeChannel->setText(m_settings.home);
    m_idleMessage->setText(m_settings.idleMessage);
    m_showIdle->setChecked(m_settings.idleUse);
    m_lagPlug->setChecked(m_settings.lagPlugIcon);
    m_autoRealm->setChecked(m_settings.autoRealm);
    m_autoBnet->setChecked(m_settings.autoBnet);
    m_autoClear->setChecked(m_settings.autoClear);
    m_talksMessage->setChecked(m_settings.talksMessage);
    m_autoChar->setChecked(m_settings.autoChar);
    // As the box is editable, this shows the text even when it matches no item in the list.
    m_realm->setCurrentText(m_settings.realm);
    m_charName->setText(m_settings.charName);
    m_accountManager->setChecked(m_settings.accountManager);
    // The highlight words live in the options file, not in Settings, and are asked for anew at
    // each opening.
    m_highlightWords->setText(m_options.loadKestrel().highlightWords);
    // The dialog offers three kinds; any other shows as Away, which Ok then keeps.
    switch (m_settings.idleType) {
    case IdleType::Custom:
        // The three radio buttons share one parent box and exclude each other, so checking one
        // clears the other two.
        m_idleCustom->setChecked(true);
        break;
    case IdleType::Time:
        m_idleTime->setChecked(true);
        break;
    case IdleType::Away:
    case IdleType::Other:
        m_idleAway->setChecked(true);
        break;
    }
}

// Takes the texts as they were typed, without trimming or checking them. Settings in memory change
// before anything is written, so after a failed write the new values are already in use. Each
// failure returns before accept(), and the next Ok repeats every step, including the idle timer
// switch.
void ConfigureDialog::saveAndClose() {
    m_settings.username = m_username->text();
    // An untouched box keeps the saved password, also one the keyring handed in after the dialog opened.
    if (m_passwordChanged)
        m_settings.password = m_password->text();
    m_settings.server = m_server->text();
    m_settings.home = m_homeChannel->text();
    m_settings.idleMessage = m_idleMessage->text();
    m_settings.idleUse = m_showIdle->isChecked();
    // Calling an empty std::function throws, hence the test. The switch is called on each Ok,
    // whether or not the check box changed, and does not wait for the file to be written.
    if (m_idleTimer)
        m_idleTimer(m_settings.idleUse);
    // Away is what remains when neither of the first two is checked, so a setting of
    // IdleType::Other that load showed as Away is stored as Away.
    if (m_idleCustom->isChecked())
        m_settings.idleType = IdleType::Custom;
    else if (m_idleTime->isChecked())
        m_settings.idleType = IdleType::Time;
    else
        m_settings.idleType = IdleType::Away;
    m_settings.lagPlugIcon = m_lagPlug->isChecked();
    m_settings.autoRealm = m_autoRealm->isChecked();
    m_settings.autoBnet = m_autoBnet->isChecked();
    m_settings.autoClear = m_autoClear->isChecked();
    m_settings.talksMessage = m_talksMessage->isChecked();
    m_settings.autoChar = m_autoChar->isChecked();
    // Reads the autoChar value stored on the line before, so that line has to stay first. With the
    // box unchecked, what was entered is not kept: "Europe" and "Sorc" are stored as "USEast" and
    // "none", and these show at the next opening.
    m_settings.realm = m_settings.autoChar ? m_realm->currentText() : QStringLiteral("USEast");
    m_settings.charName = m_settings.autoChar ? m_charName->text() : QStringLiteral("none");
    m_settings.accountManager = m_accountManager->isChecked();
    // One message for one fault: a file that could not be written is told here, and the dialog stays;
    // a password that could not be protected (the rest is saved) is told as a red line.
    const SettingsFile::SaveResult saved = m_file.saveSettings(m_settings, SettingsFile::Telling::ToCaller);
    // Only NotSaved stops here. Any other result goes on to the highlight words and is handed to
    // tellInChat at the end.
    if (saved.fault == SettingsFile::SaveResult::NotSaved) {
        m_messages.inform(
            saved.text +
            QStringLiteral(" They are in use until Kestrel closes; press Ok to try saving again."));
        return;
    }
    // The typed text is turned into words and back into text, so the comparison, the file and the
    // signal all use the same form.
    const QString words = MentionMatcher::textOf(MentionMatcher::wordsOf(m_highlightWords->text()));
    // Compares with what the options hold now rather than with what load showed. Unchanged words
    // cause neither a write nor a signal, and words whose saving failed still differ at the next
    // Ok and are tried again.
    if (words != m_options.loadKestrel().highlightWords) {
        // By now the settings file has been written; a failure here holds back only the words,
        // their signal and the closing.
        if (!m_options.saveHighlightWords(words)) {
            m_messages.inform(QStringLiteral("The highlight words could not be saved (") +
                              m_options.lastError() + QStringLiteral("); press Ok to try again."));
            return;
        }
        // Sent only after the words were saved, so a receiver does not take up words that the file
        // lacks.
        emit highlightWordsChanged(words);
    }
    // saveSettings was asked to leave the telling to its caller, so its result is passed on here,
    // once nothing can keep the dialog open any more.
    m_file.tellInChat(saved);
    accept();
}

// Creates the log options dialog at the first use and shows the same one afterwards. The QPointer
// turns null if that dialog is destroyed, and the next call then makes a new one. As a child of
// this dialog it is deleted along with it.
void ConfigureDialog::openLogOptions() {
    if (m_logOptionsDialog == nullptr)
        m_logOptionsDialog = new LogOptionsDialog(m_options, m_chatLog, m_messages, this);
    m_logOptionsDialog->show();
    // show() does nothing for a dialog that is already visible; raise() brings it in front in that
    // case.
    m_logOptionsDialog->raise();
}
