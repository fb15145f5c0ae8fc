/*
 * Drives the configure dialog through its real widgets and compares what reaches the live
 * settings, the ini file, the idle timer callback, the message box and the chat. A test writes an
 * ini file into a temporary folder, loads it and shows the dialog by open(), changes controls
 * found by object name, leaves by a click or key, then reads the results from memory and from
 * disk. Settings, file, fakes and dialog are shared fields rebuilt around each run, so put() has
 * to come before open(), and controls can be looked up only after it.
 */
#include "gui/ConfigureDialog.h"

#include "base/Colours.h"
#include "base/Settings.h"
#include "gui/LogOptionsDialog.h"
#include "settings/ChatLog.h"
#include "settings/OptionsFile.h"
#include "settings/PasswordProtector.h"
#include "settings/SettingsFile.h"
#include "support/FakeMessageBox.h"
#include "support/RecordingChatSink.h"
#include "support/TestFiles.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <optional>

// Lets IdleType be a column type in a data table: addColumn and QFETCH pass values through
// QMetaType. The macro has to stand outside the namespace below.
Q_DECLARE_METATYPE(IdleType)

namespace {

// A file as a user might have it: every key set, in sections and lines of its own choosing, with a
// comment and a key nobody reads.
const QByteArray StartFile = "; kept by hand\r\n"
                             "[Main]\r\nUsername=alice\r\nPassword=hunter2\r\nServer=chat.example.net\r\n"
                             "Home=Op Kestrel\r\nExtra=kept\r\n"
                             "[Idle]\r\nUse=True\r\nType=custom\r\nMessage=back soon\r\n"
                             "[Other]\r\nLagPlugIcon=no\r\nAutoRealm=yes\r\nAutoBnet=no\r\nAutoClear=yes\r\n"
                             "TalksMessage=no\r\nFontSize=10\r\nAccountManager=no\r\n"
                             "[AutoChar]\r\nAutoChar=yes\r\nRealm=Europe\r\nCharName=Zarra\r\n";

// Object names of the check boxes kept as "yes" or "no" in the file. The order matters:
// loadsEveryControl() pairs its expected values with these names by index.
const char* const YesNoBoxes[] = {"lagPlug",      "autoRealm", "autoBnet",      "autoClear",
                                  "talksMessage", "autoChar",  "accountManager"};
// The ini keys in the same order as the boxes above. AutoChar is kept in a section of its own, the
// others in [Other].
const char* const YesNoKeys[] = {"LagPlugIcon",  "AutoRealm", "AutoBnet",      "AutoClear",
                                 "TalksMessage", "AutoChar",  "AccountManager"};

} // namespace

// Qt Test runs the private slots as tests, and a slot whose name ends in _data supplies the rows
// for its namesake. The helpers stay above "private slots" so that they are not taken for tests.
// The fields are declared so that what is used comes before its user: destruction runs in reverse,
// and the dialog goes first.
class TestConfigureDialog : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    // Keeps its key below the temporary folder. The file under test and reloaded() share this one
    // object, so a password protected by the first can be read back by the second.
    std::unique_ptr<PasswordProtector> m_protector;
    std::unique_ptr<SettingsFile> m_file;
    // Collects message texts in its informed list, so a test can count them and compare the exact
    // wording.
    FakeMessageBox m_messages;
    // Stands where the chat window would be and keeps the coloured runs of text written to it.
    RecordingChatSink m_chat;
    // The live settings the dialog works on. Tests look here for what is in use and in the file
    // for what was saved; after a failed write the two differ.
    Settings m_settings;
    // Works on the same ini file as m_file, but for the log options and the [Kestrel] keys.
    std::unique_ptr<OptionsFile> m_options;
    std::unique_ptr<ChatLog> m_chatLog;
    std::unique_ptr<ConfigureDialog> m_dialog;
    // One entry for each call of the idle timer callback, true for start and false for stop, so
    // the number of calls can be tested as well as the value.
    QList<bool> m_idleTimer;
    // The file as it was when the idle timer was switched.
    QByteArray m_fileAtIdleSwitch;

    QString path() const { return m_dir->filePath(QStringLiteral("kestrel.ini")); }

    // QVERIFY returns from this helper alone. A failed write is recorded as a test failure, but
    // the calling test runs on.
    void put(const QByteArray& contents) { QVERIFY(writeFile(path(), contents)); }

    // Reads the file into the settings (as the program does at start-up) and opens the dialog on them.
    void open(const QString& filePath = QString()) {
        // An empty argument means the usual file. The tests of failed saving pass a path that
        // cannot be written instead.
        m_file = std::make_unique<SettingsFile>(filePath.isEmpty() ? path() : filePath, *m_protector,
                                                m_messages, m_chat);
        // Has to run before the dialog is shown, because the controls are filled from m_settings.
        m_file->loadSettings(m_settings);
        m_options = std::make_unique<OptionsFile>(filePath.isEmpty() ? path() : filePath);
        m_chatLog = std::make_unique<ChatLog>(m_dir->filePath(QStringLiteral("logs")), m_chat);
        m_dialog = std::make_unique<ConfigureDialog>(
            m_settings, *m_file,
            [this](bool running) {
                // Notes the switch and then copies the file as it is at this moment, which lets a
                // test prove that the timer is switched before the file is written. The copy is
                // taken from path(), even if open() was given another file.
                m_idleTimer.append(running);
                m_fileAtIdleSwitch = readFile(path());
            },
            m_messages, *m_options, *m_chatLog);
        m_dialog->show();
    }

    // Reads the file afresh into new settings, so a test sees what was really stored and not what
    // is still in memory. The message box and chat are local, which keeps anything told during
    // this reading out of the messages a test counts.
    Settings reloaded() const {
        FakeMessageBox box;
        RecordingChatSink chat;
        Settings settings;
        SettingsFile(path(), *m_protector, box, chat).loadSettings(settings);
        return settings;
    }

    // Finds a child of the dialog, at any depth, by type and object name. QVERIFY cannot be used
    // in a function that returns a value, so a missing control ends the whole run through qFatal,
    // naming it, before a caller can use a null pointer.
    template <typename Control> Control* control(const char* name) const {
        Control* found = m_dialog->findChild<Control*>(QLatin1String(name));
        if (found == nullptr)
            qFatal("no control %s", name);
        return found;
    }
    QLineEdit* box(const char* name) const { return control<QLineEdit>(name); }
    QCheckBox* check(const char* name) const { return control<QCheckBox>(name); }
    // The events are delivered before mouseClick returns, so callers can test the outcome on the
    // next line without waiting.
    void click(const char* name) const { QTest::mouseClick(control<QPushButton>(name), Qt::LeftButton); }

    // Every control changed from what the start file loads.
    void changeEverything() const {
        box("username")->setText(QStringLiteral("bob"));
        box("password")->setText(QStringLiteral("other"));
        box("server")->setText(QStringLiteral("elsewhere"));
        box("homeChannel")->setText(QStringLiteral("Lobby"));
        box("idleMessage")->setText(QStringLiteral("gone"));
        check("showIdle")->setChecked(false);
        // Radio buttons exclude one another, so checking this one clears idleCustom, which the
        // start file had chosen.
        control<QRadioButton>("idleTime")->setChecked(true);
        // Toggling gives the opposite of whatever was loaded: with the start file, lagPlug goes
        // from no to yes and autoChar from yes to no.
        for (const char* name : YesNoBoxes)
            check(name)->toggle();
        control<QComboBox>("realm")->setCurrentText(QStringLiteral("Asia"));
        box("charName")->setText(QStringLiteral("Other"));
    }

private slots:
    // Qt Test calls this before each test and again before each data row, so a row never sees the
    // file or messages of the one before. The folder is made first, since both the protector and
    // the ini file have their paths in it.
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        m_protector = std::make_unique<PasswordProtector>(m_dir->filePath(QStringLiteral("keys")));
        m_settings = Settings();
        m_idleTimer.clear();
        m_fileAtIdleSwitch.clear();
        m_messages.informed.clear();
        m_chat.reset();
        put(StartFile);
    }
    // The dialog was given a reference to *m_file, so it has to go before the file does. Both are
    // gone before init() replaces the protector that the file refers to.
    void cleanup() {
        m_dialog.reset();
        m_file.reset();
    }

    void loadsEveryControl() {
        open();
        QCOMPARE(m_dialog->windowTitle(), QStringLiteral("Configure..."));
        QVERIFY(m_dialog->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        QCOMPARE(box("username")->text(), QStringLiteral("alice"));
        QCOMPARE(box("password")->text(), QStringLiteral("hunter2"));
        QCOMPARE(box("password")->echoMode(), QLineEdit::Password);
        QCOMPARE(box("server")->text(), QStringLiteral("chat.example.net"));
        QCOMPARE(box("homeChannel")->text(), QStringLiteral("Op Kestrel"));
        QCOMPARE(box("idleMessage")->text(), QStringLiteral("back soon"));
        QVERIFY(check("showIdle")->isChecked());
        QVERIFY(control<QRadioButton>("idleCustom")->isChecked());
        // In the order of YesNoBoxes, from the start file: LagPlugIcon=no gives false,
        // AutoRealm=yes gives true, and so on. The sixth is AutoChar=yes from its own section.
        const bool expected[] = {false, true, false, true, false, true, false};
        for (int i = 0; i < 7; ++i)
            QVERIFY2(check(YesNoBoxes[i])->isChecked() == expected[i], YesNoBoxes[i]);
        QCOMPARE(control<QComboBox>("realm")->currentText(), QStringLiteral("Europe"));
        QCOMPARE(box("charName")->text(), QStringLiteral("Zarra"));
        QVERIFY(!check("spoofLag")->isEnabled());
        QVERIFY(box("clearLength")->text().isEmpty());
        QVERIFY(control<QPushButton>("ok")->isDefault());
    }

    // Every field is named by its label (its buddy) or a name of its own, for a screen reader, and every
    // control explains itself in a tool tip; the labels' texts stay as they are.
    void controlsAreNamedAndExplained() {
        open();
        QStringList labels;
        for (const QLabel* label : m_dialog->findChildren<QLabel*>()) {
            labels.append(label->text());
            // A label that ends in a colon names a field, so it needs a line edit as its buddy.
            // The cast yields null for no buddy as well as for one of another type, so both fail
            // here.
            if (label->text().endsWith(QLatin1Char(':')))
                QVERIFY2(qobject_cast<QLineEdit*>(label->buddy()), qPrintable(label->text()));
        }
        // The loop above would pass with no labels at all; this makes sure that the expected ones
        // are there, spelled exactly so.
        for (const char* label : {"Username:", "Password:", "Server:", "Home channel:", "Idle:"})
            QVERIFY2(labels.contains(QLatin1String(label)), label);
        QCOMPARE(box("username")->accessibleName(), QStringLiteral("Username"));
        QCOMPARE(box("homeChannel")->accessibleName(), QStringLiteral("Home channel"));
        for (QWidget* control : m_dialog->findChildren<QWidget*>()) {
            // Labels, frames and other widgets that take no input need neither a tool tip nor a
            // name here.
            if (!qobject_cast<QLineEdit*>(control) && !qobject_cast<QAbstractButton*>(control) &&
                !qobject_cast<QComboBox*>(control))
                continue;
            // Buttons are checked at any depth, as they may sit inside a group, while line edits
            // and combo boxes count only as direct children of the dialog.
            if (control->parentWidget() != m_dialog.get() && !qobject_cast<QAbstractButton*>(control))
                continue; // the realm box's own line edit
            QVERIFY2(!control->toolTip().isEmpty(), qPrintable(control->objectName()));
            // A button is named by the text it shows; a line edit or combo box shows none of its
            // own and needs an accessible name.
            const auto* button = qobject_cast<QAbstractButton*>(control);
            QVERIFY2(!(button ? button->text() : control->accessibleName()).isEmpty(),
                     qPrintable(control->objectName()));
        }
        QCOMPARE(check("lagPlug")->text(), QStringLiteral("-1 latency"));
        QCOMPARE(check("accountManager")->text(), QStringLiteral("Acct Mngr"));
    }

    // The comparison is case-sensitive: "Yes" counts as no, just like an empty value. "<missing>"
    // is a marker for the test below, not a value that is put in the file.
    void yesNoBoxesNeedExactlyYes_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("checked");
        QTest::newRow("yes") << QStringLiteral("yes") << true;
        QTest::newRow("Yes") << QStringLiteral("Yes") << false;
        QTest::newRow("no") << QStringLiteral("no") << false;
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("missing") << QStringLiteral("<missing>") << false;
    }
    void yesNoBoxesNeedExactlyYes() {
        QFETCH(QString, value);
        QFETCH(bool, checked);
        QByteArray contents = "[Main]\r\nUsername=alice\r\n";
        // For the marker the keys are left out, and their sections with them, so this row shows
        // what absent keys load as and that Ok adds them.
        if (value != QLatin1String("<missing>")) {
            const QByteArray v = value.toUtf8();
            contents += "[Other]\r\nLagPlugIcon=" + v + "\r\nAutoRealm=" + v + "\r\nAutoBnet=" + v +
                        "\r\nAutoClear=" + v + "\r\nTalksMessage=" + v + "\r\nAccountManager=" + v +
                        "\r\n[AutoChar]\r\nAutoChar=" + v + "\r\n";
        }
        put(contents);
        open();
        for (const char* name : YesNoBoxes)
            QVERIFY2(check(name)->isChecked() == checked, name);

        // Ok writes each as "yes" or "no", whatever it was.
        click("ok");
        QVERIFY(!m_dialog->isVisible());
        const QByteArray written = readFile(path());
        // The line break before the key ties the match to the start of a line, so the [AutoChar]
        // heading cannot pass for the key AutoChar. In the "Yes" row, for example, the box is
        // clear and the file ends up with AutoRealm=no.
        for (const char* key : YesNoKeys)
            QVERIFY2(written.contains("\r\n" + QByteArray(key) + (checked ? "=yes\r\n" : "=no\r\n")), key);
    }

    // This switch is read by other rules than the yes/no boxes: "true" in either spelling and the
    // numbers 1 and -1 turn it on, whereas "yes" leaves it off.
    void showIdleConvertsTheIdleSwitch_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("checked");
        QTest::newRow("True") << QStringLiteral("True") << true;
        QTest::newRow("False") << QStringLiteral("False") << false;
        QTest::newRow("true") << QStringLiteral("true") << true;
        QTest::newRow("1") << QStringLiteral("1") << true;
        QTest::newRow("0") << QStringLiteral("0") << false;
        QTest::newRow("-1") << QStringLiteral("-1") << true;
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("yes") << QStringLiteral("yes") << false;
    }
    void showIdleConvertsTheIdleSwitch() {
        QFETCH(QString, value);
        QFETCH(bool, checked);
        put("[Idle]\r\nUse=" + value.toUtf8() + "\r\n");
        open();
        QCOMPARE(check("showIdle")->isChecked(), checked);
        click("ok");
        QCOMPARE(m_settings.idleUse, checked);
        // The value is written back in one spelling whatever was read: 1, -1 and true all become
        // Use=True, and an empty value or "yes" becomes Use=False.
        QVERIFY(readFile(path()).contains(checked ? "\r\nUse=True\r\n" : "\r\nUse=False\r\n"));
        // Exactly one entry: opening the dialog leaves the timer alone, and Ok switches it once,
        // even if the box was not changed.
        QCOMPARE(m_idleTimer, QList<bool>{checked});
    }

    // Anything but the exact lower-case names falls back to away, so "Custom", "quote" and an
    // empty value all select idleAway, and Ok then replaces them in the file by "away".
    void theIdleKindIsChosenByExactName_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<IdleType>("saved");
        QTest::addColumn<QByteArray>("written");
        QTest::newRow("custom") << QStringLiteral("custom") << QStringLiteral("idleCustom")
                                << IdleType::Custom << QByteArray("custom");
        QTest::newRow("time") << QStringLiteral("time") << QStringLiteral("idleTime") << IdleType::Time
                              << QByteArray("time");
        QTest::newRow("away") << QStringLiteral("away") << QStringLiteral("idleAway") << IdleType::Away
                              << QByteArray("away");
        QTest::newRow("empty") << QString() << QStringLiteral("idleAway") << IdleType::Away
                               << QByteArray("away");
        QTest::newRow("Custom") << QStringLiteral("Custom") << QStringLiteral("idleAway") << IdleType::Away
                                << QByteArray("away");
        QTest::newRow("other") << QStringLiteral("quote") << QStringLiteral("idleAway") << IdleType::Away
                               << QByteArray("away");
    }
    void theIdleKindIsChosenByExactName() {
        QFETCH(QString, value);
        QFETCH(QString, selected);
        QFETCH(IdleType, saved);
        QFETCH(QByteArray, written);
        put("[Idle]\r\nType=" + value.toUtf8() + "\r\n");
        open();
        // All three buttons are compared, which also proves that the other two are clear.
        for (const char* name : {"idleCustom", "idleTime", "idleAway"})
            QCOMPARE(control<QRadioButton>(name)->isChecked(), selected == QLatin1String(name));
        click("ok");
        QCOMPARE(m_settings.idleType, saved);
        QCOMPARE(reloaded().idleType, saved);
        // The file's contents serve as the failure message, so a wrong Type line can be seen in
        // the test log.
        QVERIFY2(readFile(path()).contains("\r\nType=" + written + "\r\n"), readFile(path()).constData());
    }

    // Ok, or Enter in a single-line field, keeps what was typed.
    void okSavesEveryControl_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("Ok") << QStringLiteral("ok");
        QTest::newRow("Enter in a text box") << QStringLiteral("enter");
        QTest::newRow("Enter in the realm box") << QStringLiteral("realm");
    }
    void okSavesEveryControl() {
        QFETCH(QString, how);
        open();
        changeEverything();
        // The three ways must end alike. The two Return presses rely on Ok being the dialog's
        // default button, and the last one on the realm box letting the key through to the dialog.
        if (how == QLatin1String("ok"))
            click("ok");
        else if (how == QLatin1String("enter"))
            QTest::keyClick(box("server"), Qt::Key_Return);
        else
            QTest::keyClick(control<QComboBox>("realm"), Qt::Key_Return);
        QVERIFY(!m_dialog->isVisible());
        QVERIFY(m_messages.informed.isEmpty());

        // Compared with the file read again, not with m_settings, so both writing and reading have
        // to agree. The password comes back in clear because reloaded() uses the same protector.
        const Settings saved = reloaded();
        QCOMPARE(saved.username, QStringLiteral("bob"));
        QCOMPARE(saved.password, QStringLiteral("other"));
        QCOMPARE(saved.server, QStringLiteral("elsewhere"));
        QCOMPARE(saved.home, QStringLiteral("Lobby"));
        QCOMPARE(saved.idleUse, false);
        QCOMPARE(saved.idleType, IdleType::Time);
        QCOMPARE(saved.idleMessage, QStringLiteral("gone"));
        // From here each yes/no value is the opposite of the start file's, since
        // changeEverything() toggled the boxes.
        QCOMPARE(saved.lagPlugIcon, true);
        QCOMPARE(saved.autoRealm, false);
        QCOMPARE(saved.autoBnet, true);
        QCOMPARE(saved.autoClear, false);
        QCOMPARE(saved.talksMessage, true);
        // changeEverything() does not touch the font size, so the 10 of the start file has to come
        // through loading and saving unchanged.
        QCOMPARE(saved.fontSize, std::optional<double>(10));
        QCOMPARE(saved.accountManager, true);
        // "Auto Realm Char" was on and is now clear.
        QCOMPARE(saved.autoChar, false);
        // "Asia" and "Other" were entered, but with the box clear those entries are dropped and
        // these fixed values are stored in their place.
        QCOMPARE(saved.realm, QStringLiteral("USEast"));
        QCOMPARE(saved.charName, QStringLiteral("none"));

        // The password is in the file only protected; what nobody reads stays as it was.
        const QByteArray written = readFile(path());
        // The search is case-sensitive, so the heading [Other] does not match the password
        // "other".
        QVERIFY(!written.contains("other"));
        QVERIFY(written.contains("\r\nPassword=kp1:"));
        // Values are replaced in place: the hand-written comment stays on top, and sections and
        // keys keep the order the user gave them.
        QVERIFY(written.startsWith("; kept by hand\r\n[Main]\r\nUsername=bob\r\n"));
        QVERIFY(written.contains("\r\n[Idle]\r\nUse=False\r\nType=time\r\nMessage=gone\r\n"));
        QVERIFY(
            written.contains("\r\n[Other]\r\nLagPlugIcon=yes\r\nAutoRealm=no\r\nAutoBnet=yes\r\n"
                             "AutoClear=no\r\nTalksMessage=yes\r\nFontSize=10\r\nAccountManager=yes\r\n"));
        QVERIFY(written.contains("\r\n[AutoChar]\r\nAutoChar=no\r\nRealm=USEast\r\nCharName=none\r\n"));
        QVERIFY(written.contains("\r\nExtra=kept\r\n"));
    }

    // A password that came in after the dialog opened (the keyring answers later than the dialog may
    // open) is kept by an untouched box; a box the user changed, emptied too, is saved as it is.
    void anUntouchedPasswordBoxKeepsTheSavedPassword_data() {
        // The box column is the final text of the password box and matters only where typed is
        // true. An untouched box and an emptied one look the same but must be saved differently.
        QTest::addColumn<bool>("typed");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("saved");
        QTest::newRow("untouched") << false << QString() << QStringLiteral("late");
        QTest::newRow("typed") << true << QStringLiteral("typed") << QStringLiteral("typed");
        QTest::newRow("emptied") << true << QString() << QString();
    }
    void anUntouchedPasswordBoxKeepsTheSavedPassword() {
        QFETCH(bool, typed);
        QFETCH(QString, box);
        QFETCH(QString, saved);
        // Without a Password key the box opens empty, as it does while the password has yet to
        // arrive.
        put("[Main]\r\nUsername=alice\r\n");
        open();
        QVERIFY(this->box("password")->text().isEmpty());
        // Plays the late arrival by changing the live settings behind the open dialog, whose box
        // still shows nothing.
        m_settings.password = QStringLiteral("late");
        if (typed) {
            // The box is already empty, and setting it to empty again would be no change at all.
            // Going through "x" makes the emptied row a real edit that ends with the text it began
            // with, so comparing the old and new text would not be enough to notice it. The
            // "this->" is needed because the fetched variable box hides the helper.
            this->box("password")->setText(QStringLiteral("x"));
            this->box("password")->setText(box);
        }
        click("ok");
        QCOMPARE(m_settings.password, saved);
    }

    // The realm and charName columns are what must be saved. With the box on they are also what is
    // entered: "Mars", which is not a listed realm, is kept as typed, and an empty name stays
    // empty instead of becoming "none".
    void theRealmCharacterIsSavedOnlyWithAutoRealmChar_data() {
        QTest::addColumn<bool>("autoChar");
        QTest::addColumn<QString>("realm");
        QTest::addColumn<QString>("charName");
        QTest::newRow("on, a listed realm") << true << QStringLiteral("USWest") << QStringLiteral("Sorca");
        QTest::newRow("on, any typed text") << true << QStringLiteral("Mars") << QString();
        QTest::newRow("off") << false << QStringLiteral("USEast") << QStringLiteral("none");
    }
    void theRealmCharacterIsSavedOnlyWithAutoRealmChar() {
        QFETCH(bool, autoChar);
        QFETCH(QString, realm);
        QFETCH(QString, charName);
        open();
        check("autoChar")->setChecked(autoChar);
        // In the "off" row other text is entered than the row expects, so the test would fail if
        // the entries were saved after all.
        control<QComboBox>("realm")->setCurrentText(autoChar ? realm : QStringLiteral("Asia"));
        box("charName")->setText(autoChar ? charName : QStringLiteral("Typed"));
        click("ok");
        QCOMPARE(m_settings.realm, realm);
        QCOMPARE(m_settings.charName, charName);
        QCOMPARE(reloaded().realm, realm);
        QCOMPARE(reloaded().charName, charName);

        // The next opening shows what was saved.
        m_dialog->show();
        QCOMPARE(control<QComboBox>("realm")->currentText(), realm);
        QCOMPARE(box("charName")->text(), charName);
    }

    void theIdleTimerIsSwitchedBeforeTheFileIsWritten_data() {
        QTest::addColumn<bool>("showIdle");
        QTest::newRow("checked starts it") << true;
        QTest::newRow("clear stops it") << false;
    }
    void theIdleTimerIsSwitchedBeforeTheFileIsWritten() {
        QFETCH(bool, showIdle);
        open();
        // Makes sure the saved file differs from the start file in both rows; in the first one
        // showIdle itself does not change.
        box("username")->setText(QStringLiteral("bob"));
        check("showIdle")->setChecked(showIdle);
        click("ok");
        QCOMPARE(m_idleTimer, QList<bool>{showIdle});
        // The copy made inside the callback still equals the start file, so the switch came first.
        // It also shows that merely opening the dialog writes nothing.
        QCOMPARE(m_fileAtIdleSwitch, StartFile);
        QVERIFY(readFile(path()) != StartFile);
    }

    void leavingWithoutOkChangesNothing_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("Cancel") << QStringLiteral("cancel");
        QTest::newRow("Esc") << QStringLiteral("escape");
        QTest::newRow("close box") << QStringLiteral("close");
    }
    void leavingWithoutOkChangesNothing() {
        QFETCH(QString, how);
        open();
        // A copy by value, taken after loading and before any edit, so later changes to m_settings
        // would show against it.
        const Settings before = m_settings;
        changeEverything();
        if (how == QLatin1String("cancel"))
            click("cancel");
        else if (how == QLatin1String("escape"))
            QTest::keyClick(box("server"), Qt::Key_Escape);
        else
            m_dialog->close();
        QVERIFY(!m_dialog->isVisible());
        // Byte for byte the same: neither the edits nor a tidied form of the old values may reach
        // the file.
        QCOMPARE(readFile(path()), StartFile);
        QCOMPARE(m_settings.username, before.username);
        QCOMPARE(m_settings.autoChar, before.autoChar);
        QCOMPARE(m_settings.idleUse, before.idleUse);
        QVERIFY(m_idleTimer.isEmpty());

        // Opened again, it shows the settings, not what was typed.
        m_dialog->show();
        QCOMPARE(box("username")->text(), QStringLiteral("alice"));
        QVERIFY(check("showIdle")->isChecked());
        QVERIFY(control<QRadioButton>("idleCustom")->isChecked());
        QCOMPARE(box("charName")->text(), QStringLiteral("Zarra"));
    }

    void aFailedWriteKeepsTheDialogOpen() {
        // The settings folder's place is taken by a file, so nothing can be written.
        const QString blocked = m_dir->filePath(QStringLiteral("blocked"));
        {
            // The inner scope closes the file at its end. Opening it for writing is enough to
            // create it, empty, under the name the folder would need.
            QFile blocker(blocked);
            QVERIFY(blocker.open(QIODevice::WriteOnly));
        }
        // There is nothing to load at this path, so the dialog opens on default settings and not
        // on the start file's.
        open(blocked + QStringLiteral("/kestrel.ini"));
        box("username")->setText(QStringLiteral("bob"));
        check("autoBnet")->setChecked(true);
        click("ok");

        QVERIFY(m_dialog->isVisible());
        QCOMPARE(box("username")->text(), QStringLiteral("bob"));
        QVERIFY(check("autoBnet")->isChecked());
        QCOMPARE(m_messages.informed.size(), 1);
        QCOMPARE(m_messages.informed.first(),
                 QStringLiteral("The settings could not be saved to ") + blocked +
                     QStringLiteral("/kestrel.ini (its folder cannot be made). They are in use until Kestrel "
                                    "closes; press Ok to try saving again."));
        // One message for the fault: the box, no red line besides.
        QCOMPARE(m_chat.text(), QString());
        // The values are in use meanwhile, and a second Ok tries again.
        QCOMPARE(m_settings.username, QStringLiteral("bob"));
        // Nothing was edited in between, so the dialog must not take the settings for saved just
        // because they are already in use.
        click("ok");
        QVERIFY(m_dialog->isVisible());
        QCOMPARE(m_messages.informed.size(), 2);
    }

    // Only the password could not be protected: the rest is saved, the dialog closes, and the one
    // message is the red line about the password.
    void aPasswordThatCannotBeProtectedIsToldOnce() {
        // Puts an unusable key where the protector looks for its own. The start file's password is
        // in clear, so saving has a password to protect although its box is not touched.
        QVERIFY(QDir().mkpath(m_dir->filePath(QStringLiteral("keys"))));
        QVERIFY(writeFile(m_protector->keyFilePath(), "too short"));
        open();
        box("server")->setText(QStringLiteral("elsewhere"));
        click("ok");

        QVERIFY(!m_dialog->isVisible());
        QCOMPARE(m_messages.informed, QStringList());
        // Other settings reach the file although the password does not. This reading reports to a
        // chat of its own and adds nothing to the red lines counted next.
        QCOMPARE(reloaded().server, QStringLiteral("elsewhere"));
        // Gathers the red runs alone, since text in other colours is not at issue here. The
        // comparison with a list of one also fails if the line is told twice.
        QStringList red;
        for (const auto& run : m_chat.runs) {
            if (run.colour == Colour::Red)
                red.append(run.text);
        }
        QCOMPARE(red,
                 QStringList{QStringLiteral("The password could not be protected with the key in ") +
                             m_protector->keyFilePath() +
                             QStringLiteral(", so it was not saved; the other settings were saved.\r\n")});
    }

    // Log options that cannot be saved are told as the settings are, stay in the dialog and are in use;
    // opened again, the dialog shows them.
    void aFailedLogOptionsSaveIsToldAndKept() {
        const QString blocked = m_dir->filePath(QStringLiteral("blocked"));
        QVERIFY(writeFile(blocked, "x"));
        open(blocked + QStringLiteral("/kestrel.ini"));
        // Drops whatever opening the dialog wrote, so that the chat text tested below comes from
        // saving the log options.
        m_chat.reset();
        click("logOptions");
        // The log options are a child of the configure dialog, so they can be found by type once
        // the button has been clicked.
        auto* options = m_dialog->findChild<LogOptionsDialog*>();
        QVERIFY(options != nullptr);
        auto* logChat = options->findChild<QCheckBox*>(QStringLiteral("logChat"));
        auto* logTalk = options->findChild<QCheckBox*>(QStringLiteral("logTalk"));
        auto* pager = options->findChild<QLineEdit*>(QStringLiteral("pager2"));
        QVERIFY(logChat != nullptr && logTalk != nullptr && pager != nullptr);
        logChat->setChecked(true);
        logTalk->setChecked(true);
        pager->setText(QStringLiteral("alice"));
        // Looked up from the log options, not through click(), because the configure dialog has an
        // "ok" button of its own.
        auto* ok = options->findChild<QPushButton*>(QStringLiteral("ok"));
        QTest::mouseClick(ok, Qt::LeftButton);

        QVERIFY(options->isVisible());
        QVERIFY(logChat->isChecked() && logTalk->isChecked());
        QCOMPARE(pager->text(), QStringLiteral("alice"));
        QCOMPARE(m_messages.informed,
                 QStringList{QStringLiteral("The log options could not be saved to ") + blocked +
                             QStringLiteral("/kestrel.ini (its folder cannot be made). They are in use until "
                                            "Kestrel closes; press Ok to try saving again.")});
        QCOMPARE(m_chat.text(), QString());
        // The chat log already works with the new choices although the file could not be written.
        QVERIFY(m_chatLog->choices().enabled && m_chatLog->choices().talk);
        QCOMPARE(m_chatLog->choices().pager2, QStringLiteral("alice"));

        QTest::mouseClick(ok, Qt::LeftButton);
        QCOMPARE(m_messages.informed.size(), 2);
        // Closing must hide this dialog, not delete it: the same pointers are used after it is
        // opened again. The entries stay because Ok had put them into use.
        options->close();
        click("logOptions");
        QVERIFY(options->isVisible());
        QVERIFY(logChat->isChecked() && logTalk->isChecked());
        QCOMPARE(pager->text(), QStringLiteral("alice"));
    }

    // The log options show the file's choices and keep what Ok stores, in the file and the chat log.
    void logOptionsAreKept() {
        open();
        click("logOptions");
        auto* options = m_dialog->findChild<LogOptionsDialog*>();
        QVERIFY(options != nullptr);
        QVERIFY(options->isVisible());
        // The log options do not block the configure dialog, which stays open beside them and
        // remains visible after their Ok.
        QVERIFY(!options->isModal());
        QCOMPARE(options->windowTitle(), QStringLiteral("Log Options..."));
        QVERIFY(options->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        auto* logChat = options->findChild<QCheckBox*>(QStringLiteral("logChat"));
        auto* pager = options->findChild<QLineEdit*>(QStringLiteral("pager1"));
        QVERIFY(logChat != nullptr && pager != nullptr);
        // The start file has no log choices, so the box opens clear and the saved tick below can
        // only come from this test.
        QVERIFY(!logChat->isChecked());
        logChat->setChecked(true);
        pager->setText(QStringLiteral("555"));

        QTest::mouseClick(options->findChild<QPushButton*>(QStringLiteral("ok")), Qt::LeftButton);
        QVERIFY(!options->isVisible());
        QVERIFY(m_dialog->isVisible());
        QVERIFY(m_chatLog->choices().enabled);
        QCOMPARE(m_chatLog->choices().pager1, QStringLiteral("555"));
        // A fresh OptionsFile reads the choices from disk, so the file and the running chat log
        // are shown to agree as a whole, not just in the two changed fields.
        QCOMPARE(OptionsFile(path()).loadLog(), m_chatLog->choices());
        // Edits made after Ok and left by hiding the dialog were never accepted, so the next
        // opening has to bring back the saved values.
        logChat->setChecked(false);
        pager->clear();
        options->hide();
        click("logOptions");
        QVERIFY(logChat->isChecked());
        QCOMPARE(pager->text(), QStringLiteral("555"));
    }

    // The highlight words are the [Kestrel] key's: shown as kept, saved tidied on Ok and told to the
    // session; unchanged, they are not written at all; Cancel leaves them.
    void theHighlightWordsAreKept() {
        put(StartFile + "[Kestrel]\r\nHighlightWords=pizza\r\n");
        open();
        // The spy counts from here on, so anything emitted while the dialog was being opened would
        // not be included.
        QSignalSpy told(m_dialog.get(), &ConfigureDialog::highlightWordsChanged);
        QCOMPARE(box("highlightWords")->text(), QStringLiteral("pizza"));
        click("ok");
        QCOMPARE(told.size(), 0);

        m_dialog->show();
        // Untidy on purpose: split at the commas this is " pizza ", "", " ladder" and "". With
        // blanks trimmed and empty parts dropped, "pizza, ladder" is left.
        box("highlightWords")->setText(QStringLiteral(" pizza ,, ladder,"));
        click("cancel");
        QCOMPARE(OptionsFile(path()).loadKestrel().highlightWords, QStringLiteral("pizza"));
        m_dialog->show();
        QCOMPARE(box("highlightWords")->text(), QStringLiteral("pizza"));
        box("highlightWords")->setText(QStringLiteral(" pizza ,, ladder,"));
        click("ok");
        QCOMPARE(told.size(), 1);
        // The first index picks the emission, the second its argument. The session is given the
        // tidied words, the same text that the file holds.
        QCOMPARE(told.at(0).at(0).toString(), QStringLiteral("pizza, ladder"));
        QCOMPARE(OptionsFile(path()).loadKestrel().highlightWords, QStringLiteral("pizza, ladder"));
    }
};

// Supplies main() with the application object that widgets need. The moc output is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestConfigureDialog)
#include "tst_ConfigureDialog.moc"
