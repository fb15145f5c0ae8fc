/*
 * Builds a small tool window for typing an account name and password, and passes them on either to
 * account creation or to the logon. Both actions work through the shared settings: the typed pair
 * is copied in first, the request is tried, and the former pair is put back when the request
 * reports false. Only the logon goes on to write the settings file. Until one of the two actions
 * runs, edits exist in the text boxes alone.
 */
#include "gui/AccountManagerDialog.h"

#include "base/Settings.h"
#include "bnet/AccountCreation.h"
#include "gui/PlaceOnTop.h"
#include "gui/WindowStyle.h"
#include "settings/SettingsFile.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The parent owns the box, so callers keep a plain pointer and never delete it.
QLineEdit* textBox(const char* name, QWidget* parent) {
    auto* box = new QLineEdit(parent);
    box->setObjectName(QLatin1String(name));
    WindowStyle::limitToFrame(box);
    WindowStyle::paintOnBlack(box, WindowStyle::buttonFaceText());
    return box;
}

} // namespace

// The settings, file and account creation are kept as references and must outlive the dialog.
// `sendLogon` may be empty; logOn() then treats the logon as not sent.
AccountManagerDialog::AccountManagerDialog(Settings& settings, SettingsFile& file, AccountCreation& creation,
                                           std::function<bool()> sendLogon, QWidget* parent)
    : LoadingDialog(parent, WindowStyle::ToolWindow)
    , m_settings(settings)
    , m_file(file)
    , m_creation(creation)
    , m_sendLogon(std::move(sendLogon)) {
    setObjectName(QStringLiteral("accountManager"));
    setWindowTitle(QStringLiteral("Account Manager"));
    setFont(WindowStyle::font());

    m_account = textBox("account", this);
    m_password = textBox("password", this);
    WindowStyle::hidePassword(m_password);
    m_passwordConfirm = textBox("passwordConfirm", this);
    WindowStyle::hidePassword(m_passwordConfirm);
    m_create = WindowStyle::button(QStringLiteral("&Create"), QStringLiteral("create"), this);
    m_logon = WindowStyle::button(QStringLiteral("&Logon"), QStringLiteral("logon"), this);
    m_changePassword =
        WindowStyle::button(QStringLiteral("C&hange pass"), QStringLiteral("changePassword"), this);
    m_changePassword->setEnabled(false);
    m_close = WindowStyle::button(QStringLiteral("Cl&ose"), QStringLiteral("close"), this);
    auto* explanation = new QLabel(
        QStringLiteral("Confirm password is only needed if your making a new account, or if your "
                       "changing your current password. Leaving it blank otherwise won't cause any "
                       "harm."),
        this);
    explanation->setObjectName(QStringLiteral("explanation"));
    explanation->setWordWrap(true);
    explanation->setFixedWidth(150);

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Account name"), this), 0, 0);
    grid->addWidget(m_account, 1, 0);
    grid->addWidget(new QLabel(QStringLiteral("Password"), this), 2, 0);
    grid->addWidget(m_password, 3, 0);
    grid->addWidget(new QLabel(QStringLiteral("Confirm password"), this), 4, 0);
    grid->addWidget(m_passwordConfirm, 5, 0);
    // The explanation spans all six rows of the second column, beside the three captions and their
    // three boxes.
    grid->addWidget(explanation, 0, 1, 6, 1);

    auto* buttons = new QHBoxLayout;
    for (QPushButton* each : {m_create, m_logon, m_changePassword, m_close})
        buttons->addWidget(each);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    // The window stays at the size its contents ask for, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(m_create, &QPushButton::clicked, this, &AccountManagerDialog::createAccount);
    connect(m_logon, &QPushButton::clicked, this, &AccountManagerDialog::logOn);
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
}

// Overwrites whatever was typed earlier. After a request that went out, the settings hold the pair
// it used, so that pair is what shows here next time.
void AccountManagerDialog::load() {
    placeOnTop(this);
    m_account->setText(m_settings.username);
    m_password->setText(m_settings.password);
    m_passwordConfirm->clear();
}

void AccountManagerDialog::createAccount() {
    // With "abc" as the password and the confirmation still empty from load(), this stops before
    // the settings are touched. Two empty boxes count as equal and pass.
    if (m_password->text() != m_passwordConfirm->text()) {
        // Shown without an event loop of its own, and blocking no window of the program.
        WindowStyle::showBox(matchErrorTitle(), matchErrorText(), this)
            ->setObjectName(QStringLiteral("matchError"));
        return;
    }
    // This has to be a copy: m_settings refers to the shared object, so a reference would change
    // along with the two assignments below.
    const Settings before = m_settings;
    m_settings.username = m_account->text();
    m_settings.password = m_password->text();
    // A request that did not go out leaves the settings as they were.
    if (!m_creation.createAccount(m_settings.username, m_settings.password))
        restoreAccount(before);
}

void AccountManagerDialog::logOn() {
    const Settings before = m_settings;
    // The callback takes no arguments and reads the account from the settings, so both fields must
    // be filled in before it is called.
    m_settings.username = m_account->text();
    m_settings.password = m_password->text();
    // The settings file gets the account once the logon went out; one that did not (the session said
    // why) leaves the settings as they were. A failed write is told by the settings file itself.
    if (!m_sendLogon || !m_sendLogon()) {
        restoreAccount(before);
        return;
    }
    m_file.saveSettings(m_settings);
}

// Puts back just the two fields the actions change, not the whole struct, so other settings
// altered while the request ran keep their new values.
void AccountManagerDialog::restoreAccount(const Settings& before) {
    m_settings.username = before.username;
    m_settings.password = before.password;
}
