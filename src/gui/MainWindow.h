#pragma once

#include "gui/MessageBoxDialog.h"
#include "net/TcpSocket.h"
#include "platform/Shell.h"
#include "platform/TickSource.h"
#include "platform/TrayIconState.h"
#include "realm/RealmWindowSink.h"

#include <QMainWindow>
#include <QStringList>
#include <QSystemTrayIcon>

#include <memory>

class AboutDialog;
class AccountManagerDialog;
class ChannelListWindow;
class ChatView;
class ConfigureDialog;
class FiltersWindow;
class Client;
class QComboBox;
class ProfileWindow;
class RealmWindow;
class QLineEdit;
class QMenu;
class UserListView;

// The main window, from start to exit: the chat view, the input line, the channel box and the user list,
// the two sockets and the two timers, and the program's Client. Showing it the first time starts the
// program (settings, filters, the automatic connect); closing it, by any road, saves the settings and
// ends the program. While minimised it also shows a tray icon, where the desktop has a tray.
class MainWindow : public QMainWindow, public Shell, public RealmWindowSink {
    Q_OBJECT
public:
    // `folder` holds the settings file and the filters file.
    explicit MainWindow(const QString& folder, QWidget* parent = nullptr);
    ~MainWindow() override;

    Client& client() { return *m_client; }

    // Start-up: join and leave notices on, the settings, the filters, then the automatic connect. Runs
    // once, the first time the window shows.
    void startUp();

    // Shell
    void setCaption(const QString& caption) override;
    void setChatFontSize(double points) override;
    void showAccountManager() override;
    void showRealmWindow() override;
    void setChannelList(const QStringList& channels) override;
    // RealmWindowSink: the realm window, made hidden when it is not open yet.
    void setCharacters(const QStringList& names) override;
    bool isActive() const override;
    void alert() override;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createControls();
    void createUserListMenu();
    // The window's size and place, kept between runs outside the settings file.
    static QString windowStatePath();
    void saveWindowState();
    // The account name of the user list's selected entry; empty while none is selected.
    QString selectedAccount() const;
    void showWindow(QWidget* window);
    // The windows the menus open, each made the first time it is needed and kept for the run.
    ConfigureDialog* configureDialog();
    AccountManagerDialog* accountManagerDialog();
    ChannelListWindow* channelListWindow();
    FiltersWindow* filtersWindow();
    AboutDialog* aboutDialog();
    RealmWindow* realmWindow();
    void createMenus();
    // Places the controls for the window's present size.
    void placeControls();
    // The closing sequence, run once whatever the road: saves the settings and says so, removes the tray
    // icon, stops the timers and ends both connections; a failed save is then shown in a message box
    // that waits for OK, so that it is seen before the program ends.
    void closeDown();
    void onInputEntered();
    void showHistory();
    void clearInputLine();
    void onConnect();
    void onRestore();
    void onTrayIconActivated(QSystemTrayIcon::ActivationReason reason);
    void carryOut(TrayIconState::Action action);

    SystemTickSource m_ticks;
    MessageBoxDialog m_messageBox;
    TcpSocket m_chatSocket;
    TcpSocket m_realmSocket;

    ChatView* m_chatView = nullptr;
    QComboBox* m_inputLine = nullptr;
    QLineEdit* m_channelBox = nullptr;
    UserListView* m_userList = nullptr;
    RealmWindow* m_realmWindow = nullptr;
    ProfileWindow* m_profileWindow = nullptr;
    ConfigureDialog* m_configureDialog = nullptr;
    AccountManagerDialog* m_accountManagerDialog = nullptr;
    ChannelListWindow* m_channelListWindow = nullptr;
    FiltersWindow* m_filtersWindow = nullptr;
    AboutDialog* m_aboutDialog = nullptr;
    QMenu* m_optionsMenu = nullptr;
    QMenu* m_userListMenu = nullptr;
    QMenu* m_trayMenu = nullptr;
    QSystemTrayIcon* m_trayIcon = nullptr;
    TrayIconState m_tray;

    // Made after the controls it prints to; goes first, before them.
    std::unique_ptr<Client> m_client;
    bool m_loaded = false;
    bool m_closed = false;
};
