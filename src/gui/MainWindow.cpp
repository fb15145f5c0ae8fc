#include "gui/MainWindow.h"

#include "chat/Colours.h"
#include "client/Client.h"
#include "gui/ChatView.h"
#include "gui/ProgramIcon.h"
#include "gui/UserListView.h"
#include "gui/WindowStyle.h"
#include "platform/MainLayout.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QCursor>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>

namespace {

TrayIconState::Click clickOf(QSystemTrayIcon::ActivationReason reason) {
    switch (reason) {
    case QSystemTrayIcon::Trigger:
        return TrayIconState::Click::Left;
    case QSystemTrayIcon::Context:
        return TrayIconState::Click::Right;
    case QSystemTrayIcon::DoubleClick:
        return TrayIconState::Click::Double;
    case QSystemTrayIcon::MiddleClick:
        return TrayIconState::Click::Middle;
    case QSystemTrayIcon::Unknown:
        break;
    }
    return TrayIconState::Click::Other;
}

} // namespace

MainWindow::MainWindow(const QString& folder, QWidget* parent)
    : QMainWindow(parent)
    , m_messageBox(this)
    , m_awayTimer(this)
    , m_idleTimer(this) {
    setObjectName(QStringLiteral("mainWindow"));
    m_awayTimer.setObjectName(QStringLiteral("awayTimer"));
    m_idleTimer.setObjectName(QStringLiteral("idleTimer"));
    setWindowTitle(QStringLiteral("Kestrel"));
    setWindowIcon(ProgramIcon::icon());

    createControls();
    m_client = std::make_unique<Client>(
        Client::Seams{*m_chatView, *this, m_ticks, m_messageBox, m_chatSocket, m_realmSocket}, folder);
    createMenus();

    m_userList->setModel(&m_client->userList());
    connect(&m_client->userList(), &UserListModel::channelBoxChanged, m_channelBox, &QLineEdit::setText);
    connect(m_chatView, &ChatView::inputLineClearRequested, this, &MainWindow::clearInputLine);

    m_awayTimer.setInterval(IdleAway::AwayInterval);
    m_idleTimer.setInterval(IdleAway::IdleInterval);
    connect(&m_awayTimer, &QTimer::timeout, this, [this] { m_client->idleAway().onAwayTick(); });
    connect(&m_idleTimer, &QTimer::timeout, this, [this] { m_client->idleAway().onIdleTick(); });

    // The designed size, centred on the screen.
    const MainLayout layout(logicalDpiX(), logicalDpiY());
    resize(layout.designedWindowSize());
    if (const QScreen* shown = screen()) {
        QRect place(QPoint(), size());
        place.moveCenter(shown->availableGeometry().center());
        move(place.topLeft());
    }
}

MainWindow::~MainWindow() {
    // The view lets go of the list before the Client that owns it goes.
    m_userList->setModel(nullptr);
}

void MainWindow::createControls() {
    auto* area = new QWidget(this);
    area->setObjectName(QStringLiteral("clientArea"));
    QPalette back = area->palette();
    back.setColor(QPalette::Window, Colour::toQColor(Colour::Notice));
    area->setPalette(back);
    area->setAutoFillBackground(true);
    area->installEventFilter(this);
    setCentralWidget(area);

    m_chatView = new ChatView(area);

    m_inputLine = new QComboBox(area);
    m_inputLine->setObjectName(QStringLiteral("inputLine"));
    m_inputLine->setEditable(true);
    m_inputLine->setInsertPolicy(QComboBox::NoInsert);
    m_inputLine->setFont(WindowStyle::font());
    WindowStyle::paintInputWhiteOnBlack(m_inputLine);
    WindowStyle::paintInputWhiteOnBlack(m_inputLine->lineEdit());
    connect(m_inputLine->lineEdit(), &QLineEdit::returnPressed, this, &MainWindow::onInputEntered);

    m_channelBox = new QLineEdit(area);
    m_channelBox->setObjectName(QStringLiteral("channelBox"));
    m_channelBox->setEnabled(false);
    m_channelBox->setAlignment(Qt::AlignCenter);
    m_channelBox->setFont(WindowStyle::font());
    WindowStyle::paintInputWhiteOnBlack(m_channelBox);

    m_userList = new UserListView(area);
    m_userList->setObjectName(QStringLiteral("userList"));
}

void MainWindow::createMenus() {
    QMenu* botMenu = menuBar()->addMenu(QStringLiteral("&Bot"));
    botMenu->setObjectName(QStringLiteral("botMenu"));
    QAction* connectBnet = botMenu->addAction(QStringLiteral("Connect to Battle.net"));
    connectBnet->setObjectName(QStringLiteral("connectAction"));
    connect(connectBnet, &QAction::triggered, this, &MainWindow::onConnect);
    botMenu->addSeparator();
    QAction* exit = botMenu->addAction(QStringLiteral("Exit"));
    exit->setObjectName(QStringLiteral("exitAction"));
    connect(exit, &QAction::triggered, this, &QWidget::close);

    // The tray icon's menu; it opens on a left click on the icon only, so it is not the icon's
    // context menu.
    m_trayMenu = new QMenu(QStringLiteral("SystemTray"), this);
    m_trayMenu->setObjectName(QStringLiteral("trayMenu"));
    QAction* trayExit = m_trayMenu->addAction(QStringLiteral("Exit"));
    trayExit->setObjectName(QStringLiteral("trayExitAction"));
    connect(trayExit, &QAction::triggered, this, &QWidget::close);
    m_trayMenu->addSeparator();
    QAction* restore = m_trayMenu->addAction(QStringLiteral("Restore"));
    restore->setObjectName(QStringLiteral("restoreAction"));
    connect(restore, &QAction::triggered, this, &MainWindow::onRestore);
}

void MainWindow::startUp() {
    if (m_loaded)
        return;
    m_loaded = true;
    m_client->shared.joinLeaveNotices = 1;
    m_client->loadSettings();
    m_client->filters().loadFilters();
    m_awayTimer.start();
    m_client->logon().connectAtStart();
}

void MainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    startUp();
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    placeControls();
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    // The client area changes height with the menu bar too, not only with the window.
    if (watched == centralWidget() && event->type() == QEvent::Resize)
        placeControls();
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::placeControls() {
    if (!centralWidget())
        return;
    const MainLayout layout(logicalDpiX(), logicalDpiY());
    const MainLayout::Places places = layout.places(frameGeometry().size(), centralWidget()->height());
    m_chatView->setGeometry(places.chatView);
    m_inputLine->setGeometry(places.inputLine);
    m_channelBox->setGeometry(places.channelBox);
    m_userList->setGeometry(places.userList);
}

void MainWindow::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange && !m_closed)
        carryOut(m_tray.windowStateChanged(isMinimized(), QSystemTrayIcon::isSystemTrayAvailable()));
}

void MainWindow::carryOut(TrayIconState::Action action) {
    switch (action) {
    case TrayIconState::Action::AddIcon:
        m_trayIcon = new QSystemTrayIcon(windowIcon(), this);
        m_trayIcon->setToolTip(windowTitle());
        connect(m_trayIcon, &QSystemTrayIcon::activated, this, &MainWindow::onTrayIconActivated);
        m_trayIcon->show();
        break;
    case TrayIconState::Action::RemoveIcon:
        if (m_trayIcon) {
            m_trayIcon->hide();
            m_trayIcon->deleteLater();
            m_trayIcon = nullptr;
        }
        break;
    case TrayIconState::Action::ShowMenu:
        m_trayMenu->popup(QCursor::pos());
        break;
    case TrayIconState::Action::None:
        break;
    }
}

void MainWindow::onTrayIconActivated(QSystemTrayIcon::ActivationReason reason) {
    carryOut(m_tray.iconClicked(clickOf(reason)));
}

void MainWindow::onRestore() {
    showNormal();
}

void MainWindow::onConnect() {
    m_client->logon().connectToServer(m_client->settings.server);
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // Closing is never refused.
    event->accept();
    if (m_closed)
        return;
    closeDown();
    // Ends the program once this window has gone, with any other window still open.
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
}

void MainWindow::closeDown() {
    m_closed = true;
    const bool saved = m_client->saveSettings();
    m_chatView->addChatText(QStringLiteral("Saving configs before exit..") + LineEnd, Colour::Notice);
    carryOut(m_tray.closing());
    m_awayTimer.stop();
    m_idleTimer.stop();
    m_chatSocket.close();
    m_realmSocket.close();
    if (!saved)
        m_messageBox.informAndWait(QStringLiteral("The settings could not be saved to ") +
                                   QDir::toNativeSeparators(m_client->settingsPath()) + QLatin1Char('.'));
}

void MainWindow::onInputEntered() {
    const QString line = m_inputLine->currentText();
    if (line.isEmpty())
        return;
    m_client->chatSender().sendChat(line);
    m_inputLine->clearEditText();
    m_client->shared.lastActivityTime = m_ticks.now();
}

void MainWindow::clearInputLine() {
    m_inputLine->clear();
    m_inputLine->clearEditText();
}

void MainWindow::setCaption(const QString& caption) {
    setWindowTitle(caption);
    if (m_trayIcon)
        m_trayIcon->setToolTip(caption);
}

void MainWindow::setChatFontSize(double points) {
    m_chatView->setFontPointSize(points);
}

void MainWindow::setIdleTimerRunning(bool running) {
    if (running)
        m_idleTimer.start();
    else
        m_idleTimer.stop();
}

// The account manager and the realm window come with their own features.
void MainWindow::showAccountManager() {}
void MainWindow::showRealmWindow() {}

void MainWindow::setChannelList(const QStringList& channels) {
    m_channelList = channels;
}
