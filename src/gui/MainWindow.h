#pragma once

#include "gui/DeferredProfileWindow.h"
#include "gui/MessageBoxDialog.h"
#include "platform/TrayIconState.h"

#include <QMainWindow>
#include <QStringList>
#include <QSystemTrayIcon>

#include <functional>

class AboutDialog;
class ChatSink;
class AccountManagerDialog;
class ChannelListWindow;
class ChatView;
class ConfigureDialog;
class FiltersWindow;
class FindBar;
class FirstFrame;
class Client;
class QAction;
class QComboBox;
class ProfileDisplay;
class ProfileWindow;
class RealmWindow;
class QLineEdit;
class QMenu;
class QSplitter;
class UserListView;

// The main window, from start to exit: the chat view, the input line, the channel box and the user list,
// the menus and the windows they open. It shows the session it is attached to and tells it what the user
// asks; it builds no part of it. It makes first what its first frame shows, and the rest (the menus'
// items, the pop-ups) right after that frame; then the session starts (settings, filters, the automatic
// connect). Closing it, by any road, saves the settings and ends the program. While minimised it also
// shows a tray icon, where the desktop has a tray.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    // What the session prints to, asks with and shows profiles in.
    ChatSink& chatSink();
    MessageBox& messageBox() { return m_messageBox; }
    ProfileDisplay& profileDisplay();
    // The session the window shows and drives; given once, before the window is first shown.
    void attach(Client& client);
    Client& client() { return *m_client; }

    // Start-up: join and leave notices on, the settings, the filters, then the automatic connect. Runs
    // once, right after the window's first frame.
    void startUp();
    // Runs `work` right after the window's first frame is on the screen (at once when that is past),
    // after the work added before it: the window builds first only what that frame shows.
    void afterFirstFrame(std::function<void()> work);
    // Runs now what waits for the first frame: the menus' items, the pop-ups, the start-up. Done by
    // itself right after the first frame, and before anything that needs it (a menu opening, closing).
    void finishStartUp();

    // What the session asks the window to show.
    virtual void setCaption(const QString& caption);
    // The chat view's font size at start-up (no clearing, unlike the Font Size menu).
    void setChatFontSize(double points);
    void showAccountManager();
    void showRealmWindow();
    // Replaces the channel list window's list; the window is not shown.
    void setChannelList(const QStringList& channels);
    // Replaces the realm window's character list; a window that is not open yet is made hidden.
    void setCharacters(const QStringList& names);
    // Asks for the user's attention (the window is not the active one).
    void alert();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createControls();
    void createFindBar();
    void createUserListMenu();
    // The window's size and place, kept between runs outside the settings file.
    static QString windowStatePath();
    // Takes the kept size and place; false when there are none, or they make a window too small for its
    // controls or one that does not show on any screen.
    bool restoreWindowState();
    void saveWindowState();
    // Puts "/w <account> " in the input line, ready for the message.
    void startWhisper(const QString& account);
    // The account name of the user list's selected entry; empty while none is selected.
    QString selectedAccount() const;
    void showWindow(QWidget* window);
    // The windows the menus and the session open, each made the first time it is needed and kept for
    // the run.
    ProfileWindow* profileWindow();
    ConfigureDialog* configureDialog();
    AccountManagerDialog* accountManagerDialog();
    ChannelListWindow* channelListWindow();
    FiltersWindow* filtersWindow();
    AboutDialog* aboutDialog();
    RealmWindow* realmWindow();
    // The menu bar with its menus, empty; their items come after the first frame, with fillMenus().
    void createMenuBar();
    void fillMenus();
    // Places the controls for the window's present size.
    void placeControls();
    // The closing sequence, run once whatever the road: saves the settings and says so, removes the tray
    // icon, stops the timers and ends both connections; a failed save is then shown in a message box
    // that waits for OK, so that it is seen before the program ends.
    void closeDown();
    void onInputEntered();
    // Tab and Shift+Tab in the input line: false when the line is empty, and the key moves the focus.
    bool completeName(bool backwards);
    void showHistory();
    void clearInputLine();
    void onConnect();
    void onRestore();
    void onTrayIconActivated(QSystemTrayIcon::ActivationReason reason);
    void carryOut(TrayIconState::Action action);

    MessageBoxDialog m_messageBox;
    // The profile window as the session sees it, before the window is made too.
    DeferredProfileWindow m_profileDisplay;

    ChatView* m_chatView = nullptr;
    FindBar* m_findBar = nullptr;
    QComboBox* m_inputLine = nullptr;
    QLineEdit* m_channelBox = nullptr;
    UserListView* m_userList = nullptr;
    QSplitter* m_split = nullptr;
    // Whether the splitter has been divided (as designed, or as kept from the last run).
    bool m_splitPlaced = false;
    RealmWindow* m_realmWindow = nullptr;
    ProfileWindow* m_profileWindow = nullptr;
    ConfigureDialog* m_configureDialog = nullptr;
    AccountManagerDialog* m_accountManagerDialog = nullptr;
    ChannelListWindow* m_channelListWindow = nullptr;
    FiltersWindow* m_filtersWindow = nullptr;
    AboutDialog* m_aboutDialog = nullptr;
    QMenu* m_optionsMenu = nullptr;
    QMenu* m_userListMenu = nullptr;
    QAction* m_copyAction = nullptr;
    QAction* m_copyLinkAction = nullptr;
    // The link under the pointer when the chat view's pop-up opened.
    QString m_menuLink;
    // The user list pop-up's items that act on its account.
    QList<QAction*> m_accountActions;
    // The account the user list's pop-up acts on, taken when it opens.
    QString m_menuAccount;
    QMenu* m_trayMenu = nullptr;
    QSystemTrayIcon* m_trayIcon = nullptr;
    TrayIconState m_tray;

    FirstFrame* m_firstFrame = nullptr;
    Client* m_client = nullptr;
    bool m_shown = false;
    bool m_loaded = false;
    bool m_closed = false;
};
