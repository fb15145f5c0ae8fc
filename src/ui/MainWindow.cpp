/*
 * Builds the main window and connects it to the Client it owns, which does the chat, logon and
 * settings work. The constructor creates the controls first and the Client on top of them; the
 * first show loads the settings and filters and gives the logon its chance to connect. State
 * changes and tray clicks go to m_tray, which only decides, and carryOut does what it answers.
 * Closing runs Form_QueryUnload once, and m_closed keeps later events from repeating it or
 * reaching the tray logic.
 */
#include "ui/MainWindow.h"

#include "bnet/Client.h"
#include "chat/ChatColours.h"
#include "chat/ChatView.h"
#include "chat/Colours.h"
#include "chat/UserListView.h"
#include "ui/MainLayout.h"
#include "ui/ProgramIcon.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QCursor>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>

namespace {

QFont tahoma() {
    QFont font(QStringLiteral("Tahoma"));
    // The size is set apart from the constructor, which takes whole points only.
    font.setPointSizeF(8.25);
    return font;
}

// White text on black in every state, the disabled one included.
void paintWhiteOnBlack(QWidget* widget) {
    QPalette colours = widget->palette();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        colours.setColor(group, QPalette::Base, Qt::black);
        colours.setColor(group, QPalette::Window, Qt::black);
        colours.setColor(group, QPalette::Button, Qt::black);
        colours.setColor(group, QPalette::Text, Qt::white);
        colours.setColor(group, QPalette::WindowText, Qt::white);
        colours.setColor(group, QPalette::ButtonText, Qt::white);
    }
    widget->setPalette(colours);
}

// Qt reports a plain left click as Trigger and a right click as Context. Unknown, and a value
// outside the list, fall through to Other.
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

frmMain::frmMain(const QString& folder, QWidget* parent)
    : QMainWindow(parent)
    , m_messageBox(this)
    , TimerAway(this)
    , TimerIdle(this) {
    setObjectName(QStringLiteral("frmMain"));
    TimerAway.setObjectName(QStringLiteral("TimerAway"));
    TimerIdle.setObjectName(QStringLiteral("TimerIdle"));
    setWindowTitle(QStringLiteral("Kestrel"));
    setWindowIcon(ProgramIcon::icon());

    // Has to come before the Client, whose seams take a reference to the chat view made here.
    createControls();
    m_client = std::make_unique<Client>(Client::Seams{*rtbChat, *this, m_ticks, m_messageBox, WSbnet, WSmcp},
                                        folder);
    createMenus();

    lstChannel->setModel(&m_client->userList());
    connect(&m_client->userList(), &UserListModel::channelBoxChanged, txtChannelInfo, &QLineEdit::setText);
    connect(rtbChat, &ChatView::inputLineClearRequested, this, &frmMain::clearInputLine);

    // Only the intervals are set here. TimerAway starts in Form_Load, TimerIdle when
    // setIdleTimerRunning asks for it.
    TimerAway.setInterval(IdleAway::AwayInterval);
    TimerIdle.setInterval(IdleAway::IdleInterval);
    connect(&TimerAway, &QTimer::timeout, this, [this] { m_client->idleAway().TimerAway(); });
    connect(&TimerIdle, &QTimer::timeout, this, [this] { m_client->idleAway().TimerIdle(); });

    // The designed size, centred on the screen.
    const MainLayout layout(logicalDpiX(), logicalDpiY());
    resize(layout.designedWindowSize());
    if (const QScreen* shown = screen()) {
        QRect place(QPoint(), size());
        // With 1920 by 1040 pixels available from (0, 0) and a window of 800 by 600, the top left
        // corner lands on (560, 220).
        place.moveCenter(shown->availableGeometry().center());
        move(place.topLeft());
    }
}

frmMain::~frmMain() {
    // The view lets go of the list before the Client that owns it goes.
    lstChannel->setModel(nullptr);
}

void frmMain::createControls() {
    auto* area = new QWidget(this);
    area->setObjectName(QStringLiteral("clientArea"));
    QPalette back = area->palette();
    back.setColor(QPalette::Window, ChatColour(Colour::Notice));
    area->setPalette(back);
    area->setAutoFillBackground(true);
    // Lets eventFilter see the area's own resizes, which the window's resizeEvent does not report.
    area->installEventFilter(this);
    setCentralWidget(area);

    rtbChat = new ChatView(area);

    txtSendText = new QComboBox(area);
    txtSendText->setObjectName(QStringLiteral("txtSendText"));
    // A combo box has a line edit only once it is editable, so this comes before the lineEdit()
    // calls below.
    txtSendText->setEditable(true);
    // Without this, Enter would also add the typed line to the drop-down list.
    txtSendText->setInsertPolicy(QComboBox::NoInsert);
    txtSendText->setFont(tahoma());
    paintWhiteOnBlack(txtSendText);
    paintWhiteOnBlack(txtSendText->lineEdit());
    connect(txtSendText->lineEdit(), &QLineEdit::returnPressed, this, &frmMain::txtSendText_Enter);

    txtChannelInfo = new QLineEdit(area);
    txtChannelInfo->setObjectName(QStringLiteral("txtChannelInfo"));
    // The box only shows what the user list reports through channelBoxChanged. Its text stays
    // white because paintWhiteOnBlack covers the disabled state too.
    txtChannelInfo->setEnabled(false);
    txtChannelInfo->setAlignment(Qt::AlignCenter);
    txtChannelInfo->setFont(tahoma());
    paintWhiteOnBlack(txtChannelInfo);

    lstChannel = new UserListView(area);
    lstChannel->setObjectName(QStringLiteral("lstChannel"));
}

void frmMain::createMenus() {
    QMenu* mnuBot = menuBar()->addMenu(QStringLiteral("&Bot"));
    mnuBot->setObjectName(QStringLiteral("mnuBot"));
    QAction* connectBnet = mnuBot->addAction(QStringLiteral("Connect to Battle.net"));
    connectBnet->setObjectName(QStringLiteral("mnuConnect"));
    connect(connectBnet, &QAction::triggered, this, &frmMain::mnuConnect_Click);
    mnuBot->addSeparator();
    QAction* exit = mnuBot->addAction(QStringLiteral("Exit"));
    exit->setObjectName(QStringLiteral("mnuExit"));
    // Exit closes the window instead of quitting directly, so that closeEvent saves the settings
    // first. The tray menu's Exit takes the same way.
    connect(exit, &QAction::triggered, this, &QWidget::close);

    // The tray icon's menu; it opens on a left click on the icon only, so it is not the icon's
    // context menu.
    mnuSystemTray = new QMenu(QStringLiteral("SystemTray"), this);
    mnuSystemTray->setObjectName(QStringLiteral("mnuSystemTray"));
    QAction* trayExit = mnuSystemTray->addAction(QStringLiteral("Exit"));
    trayExit->setObjectName(QStringLiteral("mnuTrayExit"));
    connect(trayExit, &QAction::triggered, this, &QWidget::close);
    mnuSystemTray->addSeparator();
    QAction* restore = mnuSystemTray->addAction(QStringLiteral("Restore"));
    restore->setObjectName(QStringLiteral("mnuRestore"));
    connect(restore, &QAction::triggered, this, &frmMain::mnuRestore_Click);
}

// Runs its work on the first show only, though a window gets a show event each time it reappears.
// The flag is set before the work, so that a show event arriving meanwhile does not start it a
// second time. AutoConnect comes last, when settings and filters are loaded.
void frmMain::Form_Load() {
    if (m_loaded)
        return;
    m_loaded = true;
    m_client->shared.JoinLeaveNotices = 1;
    m_client->LoadSettings();
    m_client->filters().LoadFilters();
    TimerAway.start();
    m_client->logon().AutoConnect();
}

void frmMain::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    Form_Load();
}

void frmMain::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    Form_Resize();
}

bool frmMain::eventFilter(QObject* watched, QEvent* event) {
    // The client area changes height with the menu bar too, not only with the window.
    if (watched == centralWidget() && event->type() == QEvent::Resize)
        Form_Resize();
    // The resize is only observed: passing it on lets the area still handle it.
    return QMainWindow::eventFilter(watched, event);
}

void frmMain::Form_Resize() {
    if (!centralWidget())
        return;
    const MainLayout layout(logicalDpiX(), logicalDpiY());
    // The layout needs both measures: the whole window with its frame, and the height left to the
    // client area below the menu bar. One change of size may bring two calls, from resizeEvent and
    // from eventFilter; each places everything anew, so the last one holds.
    const MainLayout::Places places = layout.places(frameGeometry().size(), centralWidget()->height());
    rtbChat->setGeometry(places.rtbChat);
    txtSendText->setGeometry(places.txtSendText);
    txtChannelInfo->setGeometry(places.txtChannelInfo);
    lstChannel->setGeometry(places.lstChannel);
}

void frmMain::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    // After closing, state changes are ignored, so that none of them can put an icon back in the
    // tray.
    if (event->type() == QEvent::WindowStateChange && !m_closed)
        carryOut(m_tray.windowStateChanged(isMinimized(), QSystemTrayIcon::isSystemTrayAvailable()));
}

// Does what m_tray decided. AddIcon relies on there being no icon yet, as it overwrites the
// pointer; RemoveIcon and None may come at any time.
void frmMain::carryOut(TrayIconState::Action action) {
    switch (action) {
    case TrayIconState::Action::AddIcon:
        m_trayIcon = new QSystemTrayIcon(windowIcon(), this);
        m_trayIcon->setToolTip(windowTitle());
        connect(m_trayIcon, &QSystemTrayIcon::activated, this, &frmMain::trayIcon_Activated);
        m_trayIcon->show();
        break;
    case TrayIconState::Action::RemoveIcon:
        if (m_trayIcon) {
            m_trayIcon->hide();
            // The icon's own activated signal can lead here, so the icon must outlive this call.
            // The pointer is cleared at once, which keeps setCaption and a second RemoveIcon away
            // from the icon that is going.
            m_trayIcon->deleteLater();
            m_trayIcon = nullptr;
        }
        break;
    case TrayIconState::Action::ShowMenu:
        // popup returns at once, where exec would wait here until the menu closes.
        mnuSystemTray->popup(QCursor::pos());
        break;
    case TrayIconState::Action::None:
        break;
    }
}

void frmMain::trayIcon_Activated(QSystemTrayIcon::ActivationReason reason) {
    carryOut(m_tray.iconClicked(clickOf(reason)));
}

void frmMain::mnuRestore_Click() {
    // The tray is not touched here: the state change this causes reaches m_tray through
    // changeEvent.
    showNormal();
}

void frmMain::mnuConnect_Click() {
    m_client->logon().ConnectBnet(m_client->settings.Server);
}

void frmMain::closeEvent(QCloseEvent* event) {
    // Closing is never refused.
    event->accept();
    // A further close event is accepted too, but neither saves nor queues the quit again.
    if (m_closed)
        return;
    Form_QueryUnload();
    // Ends the program once this window has gone, with any other window still open.
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
}

// m_closed is set first, so that nothing done below can reach the tray logic through changeEvent.
// The event loop runs on until the queued quit, which is why timers and sockets are stopped here
// explicitly.
void frmMain::Form_QueryUnload() {
    m_closed = true;
    m_client->SaveSettings();
    rtbChat->AddChatText(QStringLiteral("Saving configs before exit..\r\n"), Colour::Notice);
    carryOut(m_tray.closing());
    TimerAway.stop();
    TimerIdle.stop();
    WSbnet.close();
    WSmcp.close();
}

// An empty line is neither sent nor counted as activity. For any other line the text is copied
// before the box is cleared, and LastActivityTime is renewed, which makes IdleAway::TimerAway
// measure from this moment.
void frmMain::txtSendText_Enter() {
    const QString line = txtSendText->currentText();
    if (line.isEmpty())
        return;
    m_client->SendChat(line);
    txtSendText->clearEditText();
    m_client->shared.LastActivityTime = m_ticks.now();
}

void frmMain::clearInputLine() {
    // clear() drops the entries of the drop-down list as well, whereas txtSendText_Enter empties
    // only the edit text.
    txtSendText->clear();
    txtSendText->clearEditText();
}

void frmMain::setCaption(const QString& caption) {
    setWindowTitle(caption);
    // There is an icon only between AddIcon and RemoveIcon. One added later takes its tooltip from
    // the window title, so no caption is lost.
    if (m_trayIcon)
        m_trayIcon->setToolTip(caption);
}

void frmMain::setChatFontSize(double points) {
    rtbChat->setFontPointSize(points);
}

// Starting a timer that already runs begins its interval again. Stopping leaves IdleAway's count
// as it is: after 100 ticks and a pause, 200 more bring the message.
void frmMain::setIdleTimerRunning(bool running) {
    if (running)
        TimerIdle.start();
    else
        TimerIdle.stop();
}

// The account manager and the realm window come with their own features.
void frmMain::showAccountManager() {}
void frmMain::showRealmWindow() {}

void frmMain::setChannelList(const QStringList& channels) {
    m_channelList = channels;
}
