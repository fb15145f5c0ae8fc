#include "gui/MainWindow.h"

#include "base/Colours.h"
#include "chat/UserListModel.h"
#include "client/Client.h"
#include "commands/UserListCommands.h"
#include "gui/AboutDialog.h"
#include "gui/AccountManagerDialog.h"
#include "gui/ApplicationStyle.h"
#include "gui/ChannelListWindow.h"
#include "gui/ChatView.h"
#include "gui/ConfigureDialog.h"
#include "gui/FiltersWindow.h"
#include "gui/FindBar.h"
#include "gui/FirstFrame.h"
#include "gui/FramePacer.h"
#include "gui/ProfileWindow.h"
#include "gui/RealmWindow.h"
#include "gui/UserListView.h"
#include "gui/WindowStyle.h"
#include "platform/MainLayout.h"
#include "platform/ProgramIcon.h"
#include "settings/ConfigFolder.h"
#include "settings/ProfileFile.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSplitter>
#include <QVBoxLayout>

namespace {

// window.ini: [Window] Geometry=<the window's saveGeometry() in base64>;
const QString WindowSection = QStringLiteral("Window");
const QString GeometryKey = QStringLiteral("Geometry");
// Splitter=<the chat view's and the user list's splitter, saveState() in base64>.
const QString SplitterKey = QStringLiteral("Splitter");
// Far more than a record takes.
constexpr int GeometryTextSize = 4096;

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

MainWindow::MainWindow(QWidget* parent)
    : QMainWindow(parent)
    , m_messageBox(this)
    , m_profileDisplay([this]() -> ProfileDisplay* { return profileWindow(); }) {
    // Before the menu bar: its extension button's icon is then read when it is first drawn.
    ApplicationStyle::install();
    setObjectName(QStringLiteral("mainWindow"));
    setWindowTitle(QStringLiteral("Kestrel"));
    setWindowIcon(ProgramIcon::icon());

    // What the first frame does not show is made right after it.
    m_firstFrame = new FirstFrame(this);
    createControls();
    // A flood changes the window on every turn of the event loop; it is drawn once per frame.
    new FramePacer(this);
    createMenuBar();
    m_firstFrame->add([this] {
        fillMenus();
        createFindBar();
    });
    connect(m_chatView, &ChatView::inputLineClearRequested, this, &MainWindow::clearInputLine);

    // The size and place of the last run; the first time, or when they make no usable window, the
    // designed size, centred on the screen.
    if (!restoreWindowState()) {
        setWindowState(Qt::WindowNoState);
        const MainLayout layout(logicalDpiX(), logicalDpiY());
        resize(layout.designedWindowSize());
        if (const QScreen* shown = screen()) {
            QRect place(QPoint(), size());
            place.moveCenter(shown->availableGeometry().center());
            move(place.topLeft());
        }
    }

    // Below this every control would no longer be usable.
    {
        const MainLayout layout(logicalDpiX(), logicalDpiY());
        setMinimumSize(layout.minimumWindowSize());
    }

    // Ctrl+F finds in the chat view, Ctrl+M goes to the line where reading stopped.
    QAction* find = new QAction(QStringLiteral("Find"), this);
    find->setObjectName(QStringLiteral("findAction"));
    find->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    connect(find, &QAction::triggered, this, [this] {
        finishStartUp();
        m_findBar->open();
    });
    addAction(find);
    QAction* marker = new QAction(QStringLiteral("Go to the marker line"), this);
    marker->setObjectName(QStringLiteral("markerAction"));
    marker->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_M));
    connect(marker, &QAction::triggered, m_chatView, &ChatView::scrollToReadMarker);
    addAction(marker);
}

QString MainWindow::windowStatePath() {
    return ConfigFolder::stateFolder() + QStringLiteral("/window.ini");
}

bool MainWindow::restoreWindowState() {
    const QByteArray kept =
        QByteArray::fromBase64(ProfileFile(windowStatePath())
                                   .read(WindowSection, GeometryKey, QString(), GeometryTextSize)
                                   .toLatin1());
    if (kept.isEmpty() || !restoreGeometry(kept))
        return false;
    const QByteArray split =
        QByteArray::fromBase64(ProfileFile(windowStatePath())
                                   .read(WindowSection, SplitterKey, QString(), GeometryTextSize)
                                   .toLatin1());
    if (!split.isEmpty() && m_split->restoreState(split))
        m_splitPlaced = true;
    // A record cut short is still taken by restoreGeometry, as a window of a pixel or two.
    const MainLayout layout(logicalDpiX(), logicalDpiY());
    const QRect place = normalGeometry().isEmpty() ? geometry() : normalGeometry();
    const QSize least = layout.minimumRestoredSize();
    if (place.width() < least.width() || place.height() < least.height())
        return false;
    QList<QRect> screens;
    for (const QScreen* each : QGuiApplication::screens())
        screens.append(each->availableGeometry());
    return layout.showsOnScreens(place, screens);
}

void MainWindow::saveWindowState() {
    if (!ConfigFolder::ensureFolder(ConfigFolder::stateFolder()))
        return;
    ProfileFile file(windowStatePath());
    file.write(WindowSection, GeometryKey, QString::fromLatin1(saveGeometry().toBase64()));
    file.write(WindowSection, SplitterKey, QString::fromLatin1(m_split->saveState().toBase64()));
}

MainWindow::~MainWindow() {
    m_userList->setModel(nullptr);
}

ChatSink& MainWindow::chatSink() {
    return *m_chatView;
}

ProfileDisplay& MainWindow::profileDisplay() {
    return m_profileDisplay;
}

ProfileWindow* MainWindow::profileWindow() {
    if (!m_profileWindow) {
        m_profileWindow = new ProfileWindow(this);
        connect(m_profileWindow, &ProfileWindow::setClicked, this,
                [this] { m_client->profiles().setOwnProfile(); });
    }
    return m_profileWindow;
}

void MainWindow::attach(Client& client) {
    m_client = &client;
    m_userList->setModel(&client.userList());
    connect(&client.userList(), &UserListModel::channelBoxChanged, m_channelBox, &QLineEdit::setText);
    connect(&client, &Client::captionChanged, this, &MainWindow::setCaption);
    connect(&client, &Client::chatFontSizeChanged, this, &MainWindow::setChatFontSize);
    connect(&client, &Client::scrollbackChanged, m_chatView, &ChatView::setScrollback);
    connect(&client, &Client::accountManagerWanted, this, &MainWindow::showAccountManager);
    connect(&client, &Client::realmWindowWanted, this, &MainWindow::showRealmWindow);
    connect(&client, &Client::channelListChanged, this, &MainWindow::setChannelList);
    connect(&client, &Client::charactersChanged, this, &MainWindow::setCharacters);
    connect(&client, &Client::attentionWanted, this, &MainWindow::alert);
    connect(&client, &Client::mentionShown, m_chatView, &ChatView::highlightLastLine);
    connect(&client, &Client::timeStampFormatChanged, m_chatView, &ChatView::setTimeStampFormat);
    client.setWindowActive(isActiveWindow());
}

void MainWindow::createControls() {
    auto* area = new QWidget(this);
    area->setObjectName(QStringLiteral("clientArea"));
    QPalette back = area->palette();
    // A dark grey around the black controls, whatever the desktop's colours: one look for the whole area,
    // each control still told apart.
    back.setColor(QPalette::Window, QColor(0x30, 0x30, 0x30));
    // Text drawn straight on it (the find bar's labels) is light, readable in any desktop theme.
    back.setColor(QPalette::Active, QPalette::WindowText, QColor(0xE0, 0xE0, 0xE0));
    back.setColor(QPalette::Inactive, QPalette::WindowText, QColor(0xE0, 0xE0, 0xE0));
    back.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0xA0, 0xA0, 0xA0));
    area->setPalette(back);
    area->setAutoFillBackground(true);
    area->installEventFilter(this);
    // Every control in the area shows the window font, and takes it from the area as it is made. A
    // font set on the input line afterwards would also make its drop-down list, which is otherwise
    // made when first opened.
    area->setFont(WindowStyle::font());
    setCentralWidget(area);

    // The chat view (with the find bar under it while that is open) and the right-hand column (the
    // channel box over the user list) share a splitter, whose place is kept with the window's.
    m_split = new QSplitter(Qt::Horizontal, area);
    m_split->setObjectName(QStringLiteral("chatSplitter"));
    m_split->setChildrenCollapsible(false);
    auto* chatPane = new QWidget(m_split);
    chatPane->setObjectName(QStringLiteral("chatPane"));
    auto* chatLayout = new QVBoxLayout(chatPane);
    chatLayout->setContentsMargins(0, 0, 0, 0);
    chatLayout->setSpacing(0);
    m_chatView = new ChatView(chatPane);
    chatLayout->addWidget(m_chatView, 1);
    auto* column = new QWidget(m_split);
    column->setObjectName(QStringLiteral("userColumn"));
    auto* columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    m_split->setStretchFactor(0, 1);
    m_split->setStretchFactor(1, 0);

    m_inputLine = new QComboBox(area);
    m_inputLine->setObjectName(QStringLiteral("inputLine"));
    // Editable through a line edit of its own: setEditable() would also make the drop-down list, which
    // is made when it is first opened instead.
    m_inputLine->setLineEdit(new QLineEdit(m_inputLine));
    m_inputLine->setInsertPolicy(QComboBox::NoInsert);
    // No completion from the history: "/w bob" typed after "/w bob hi" must stay "/w bob".
    m_inputLine->setCompleter(nullptr);
    WindowStyle::paintOnBlack(m_inputLine);
    WindowStyle::paintOnBlack(m_inputLine->lineEdit());
    connect(m_inputLine->lineEdit(), &QLineEdit::returnPressed, this, &MainWindow::onInputEntered);
    // The X server delivers keys to the combo box, the line edit's focus proxy; a test may send them
    // to the line edit itself.
    m_inputLine->installEventFilter(this);
    m_inputLine->lineEdit()->installEventFilter(this);
    // Tab reaches the combo box, which has the focus, and moves the focus before its line edit sees it.
    m_inputLine->installEventFilter(this);

    m_channelBox = new QLineEdit(column);
    m_channelBox->setObjectName(QStringLiteral("channelBox"));
    m_channelBox->setEnabled(false);
    m_channelBox->setAlignment(Qt::AlignCenter);
    WindowStyle::paintOnBlack(m_channelBox);

    m_userList = new UserListView(column);
    m_userList->setObjectName(QStringLiteral("userList"));
    columnLayout->addWidget(m_channelBox);
    columnLayout->addWidget(m_userList, 1);
    // Each side keeps room to be read and used.
    const MainLayout layout(logicalDpiX(), logicalDpiY());
    m_chatView->setMinimumWidth(layout.twipsToPixelsX(MainLayout::MinimumPaneWidth));
    column->setMinimumWidth(layout.twipsToPixelsX(MainLayout::MinimumPaneWidth));

    // Names for a screen reader, and what each does.
    m_chatView->setAccessibleName(QStringLiteral("Chat"));
    m_inputLine->setAccessibleName(QStringLiteral("Input line"));
    m_inputLine->setToolTip(QStringLiteral("Chat or a /command; Enter sends, Up and Down step through what "
                                           "was sent, Page Up and Page Down scroll the chat."));
    m_channelBox->setAccessibleName(QStringLiteral("Channel"));
    m_userList->setAccessibleName(QStringLiteral("Users in the channel"));

    // A double click on a user starts a whisper to it in the input line.
    connect(m_userList, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        startWhisper(index.data(UserListModel::NameRole).toString());
    });

    // A right click opens the pop-ups of the chat view and the user list when the button comes up.
    for (QAbstractScrollArea* area :
         {static_cast<QAbstractScrollArea*>(m_chatView), static_cast<QAbstractScrollArea*>(m_userList)}) {
        area->setContextMenuPolicy(Qt::PreventContextMenu);
        area->viewport()->installEventFilter(this);
    }
    m_chatView->installEventFilter(this);
}

// Under the chat view, hidden until Ctrl+F.
void MainWindow::createFindBar() {
    QWidget* chatPane = m_chatView->parentWidget();
    m_findBar = new FindBar(*m_chatView, chatPane);
    static_cast<QVBoxLayout*>(chatPane->layout())->addWidget(m_findBar);
    connect(m_findBar, &FindBar::visibilityChanged, this, [this] {
        if (m_findBar->isHidden())
            m_inputLine->setFocus();
    });
}

namespace {

QAction* addItem(QMenu* menu, const QString& caption, const char* name) {
    QAction* action = menu->addAction(caption);
    action->setObjectName(QLatin1String(name));
    return action;
}

} // namespace

void MainWindow::createMenuBar() {
    for (const auto& [caption, name] :
         {std::pair{"&Bot", "botMenu"}, std::pair{"&Configure", "configureMenu"},
          std::pair{"&Help", "helpMenu"}}) {
        QMenu* menu = menuBar()->addMenu(QLatin1String(caption));
        menu->setObjectName(QLatin1String(name));
        // A menu opened before its items were made has them made first.
        connect(menu, &QMenu::aboutToShow, this, &MainWindow::finishStartUp);
    }
}

void MainWindow::fillMenus() {
    QMenu* botMenu = findChild<QMenu*>(QStringLiteral("botMenu"));
    connect(addItem(botMenu, QStringLiteral("Connect to Battle.net"), "connectAction"), &QAction::triggered,
            this, &MainWindow::onConnect);
    connect(addItem(botMenu, QStringLiteral("Disconnect from Battle.net"), "disconnectAction"),
            &QAction::triggered, this, [this] { m_client->disconnectByUser(); });
    botMenu->addSeparator();
    connect(addItem(botMenu, QStringLiteral("Connect to MCP"), "connectRealmAction"), &QAction::triggered,
            this, [this] { m_client->realmLogon().requestRealmList(); });
    connect(addItem(botMenu, QStringLiteral("Disconnect from MCP"), "disconnectRealmAction"),
            &QAction::triggered, this, [this] { m_client->realmSession().disconnectFromRealm(); });
    botMenu->addSeparator();
    QAction* exit = addItem(botMenu, QStringLiteral("Exit"), "exitAction");
    connect(exit, &QAction::triggered, this, &QWidget::close);
    // Ctrl+Q is Exit.
    exit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    addAction(exit);

    QMenu* configureMenu = findChild<QMenu*>(QStringLiteral("configureMenu"));
    connect(addItem(configureMenu, QStringLiteral("Setup Battle.net"), "setupAction"), &QAction::triggered,
            this, [this] { showWindow(configureDialog()); });
    QMenu* fontSize = configureMenu->addMenu(QStringLiteral("Font Size"));
    fontSize->setObjectName(QStringLiteral("fontSizeMenu"));
    for (const int points : {8, 10, 12}) {
        QAction* size = fontSize->addAction(QString::number(points));
        size->setObjectName(QStringLiteral("fontSize%1Action").arg(points));
        // The chosen size is kept in the settings, which are saved when the program closes.
        connect(size, &QAction::triggered, this, [this, points] {
            m_chatView->setChatFontSize(points);
            m_client->settings.fontSize = points;
        });
    }

    QMenu* helpMenu = findChild<QMenu*>(QStringLiteral("helpMenu"));
    QMenu* support = helpMenu->addMenu(QStringLiteral("Support"));
    support->setObjectName(QStringLiteral("supportMenu"));
    QAction* website = addItem(support, QStringLiteral("Official website"), "websiteAction");
    connect(website, &QAction::triggered, this, [] { AboutDialog::openWebsite(); });
    website->setVisible(!AboutDialog::websiteAddress().isEmpty());
    // Kept for its place in the menu; it has nothing to do, so it shows disabled.
    addItem(support, QStringLiteral("Error log"), "errorLogAction")->setEnabled(false);
    helpMenu->addSeparator();
    connect(addItem(helpMenu, QStringLiteral("About"), "aboutAction"), &QAction::triggered, this,
            [this] { showWindow(aboutDialog()); });

    // The chat view's pop-up: the text's own items, then the program's.
    m_optionsMenu = new QMenu(QStringLiteral("Options"), this);
    m_optionsMenu->setObjectName(QStringLiteral("optionsMenu"));
    m_copyAction = addItem(m_optionsMenu, QStringLiteral("&Copy"), "copyAction");
    connect(m_copyAction, &QAction::triggered, m_chatView, &QPlainTextEdit::copy);
    connect(addItem(m_optionsMenu, QStringLiteral("Select &All"), "selectAllAction"), &QAction::triggered,
            m_chatView, &QPlainTextEdit::selectAll);
    m_copyLinkAction = addItem(m_optionsMenu, QStringLiteral("Copy &Link Address"), "copyLinkAction");
    connect(m_copyLinkAction, &QAction::triggered, this,
            [this] { QGuiApplication::clipboard()->setText(m_menuLink); });
    m_optionsMenu->addSeparator();
    connect(addItem(m_optionsMenu, QStringLiteral("Get News"), "newsAction"), &QAction::triggered, this,
            [this] { m_client->news().requestNews(); });
    connect(addItem(m_optionsMenu, QStringLiteral("List Channels"), "listChannelsAction"),
            &QAction::triggered, this, [this] { showWindow(channelListWindow()); });
    connect(addItem(m_optionsMenu, QStringLiteral("Filters"), "filtersAction"), &QAction::triggered, this,
            [this] { showWindow(filtersWindow()); });
    m_optionsMenu->addSeparator();
    connect(addItem(m_optionsMenu, QStringLiteral("Clear Buffer"), "clearBufferAction"), &QAction::triggered,
            this, [this] { m_chatView->clearBuffers(); });

    createUserListMenu();
    // The tray icon's menu; it opens on a left or right click on the icon, placed off the pointer, so it
    // is not the icon's context menu (which would open under the pointer).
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
    m_client->startUp();
}

void MainWindow::afterFirstFrame(std::function<void()> work) {
    m_firstFrame->add(std::move(work));
}

void MainWindow::finishStartUp() {
    m_firstFrame->finish();
}

void MainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    m_inputLine->setFocus();
    // The session starts once the window is on the screen, after what was waiting for that already.
    afterFirstFrame([this] { startUp(); });
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    placeControls();
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    // The client area changes height with the menu bar too, not only with the window.
    if (watched == centralWidget() && event->type() == QEvent::Resize)
        placeControls();
    if (event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
        finishStartUp();
        QMenu* popup = nullptr;
        if (m_chatView && watched == m_chatView->viewport()) {
            popup = m_optionsMenu;
            // Copy is there for a selection, Copy Link Address for a link under the pointer.
            m_menuLink = m_chatView->linkAt(static_cast<QMouseEvent*>(event)->position().toPoint());
            m_copyAction->setEnabled(m_chatView->textCursor().hasSelection());
            m_copyLinkAction->setVisible(!m_menuLink.isEmpty());
        } else if (m_userList && watched == m_userList->viewport())
            popup = m_userListMenu;
        if (popup) {
            popup->popup(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
            return true;
        }
    }
    // Ctrl+End in the chat view goes to the newest line, which it then follows again.
    if (m_chatView && watched == m_chatView && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_End && key->modifiers() == Qt::ControlModifier) {
            QScrollBar* bar = m_chatView->verticalScrollBar();
            bar->setValue(bar->maximum());
            return true;
        }
    }
    // Tab and Shift+Tab complete a name in the input line.
    if (m_inputLine && (watched == m_inputLine || watched == m_inputLine->lineEdit()) &&
        event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if ((key == Qt::Key_Tab || key == Qt::Key_Backtab) && completeName(key == Qt::Key_Backtab))
            return true;
    }
    // Up and Down in the input line step through the history, instead of the combo box's own stepping
    // (Alt+Down still opens the drop-down list).
    if (m_inputLine && (watched == m_inputLine || watched == m_inputLine->lineEdit()) &&
        event->type() == QEvent::KeyPress &&
        !static_cast<QKeyEvent*>(event)->modifiers().testFlag(Qt::AltModifier)) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        InputHistory& history = m_client->inputCommands().history();
        // Page Up and Page Down scroll the chat view.
        if (key == Qt::Key_PageUp || key == Qt::Key_PageDown) {
            m_chatView->verticalScrollBar()->triggerAction(key == Qt::Key_PageUp
                                                               ? QAbstractSlider::SliderPageStepSub
                                                               : QAbstractSlider::SliderPageStepAdd);
            return true;
        }
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            const QString current = m_inputLine->currentText();
            m_inputLine->setEditText(key == Qt::Key_Up ? history.stepUp(current) : history.stepDown(current));
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::placeControls() {
    if (!centralWidget())
        return;
    const MainLayout layout(logicalDpiX(), logicalDpiY());
    const MainLayout::Places places = layout.places(frameGeometry().size(), centralWidget()->height());
    // The splitter spans the chat view and the right-hand column; the first time, it divides them as
    // designed, later the column keeps the width the user gave it.
    const QRect column = places.channelBox.united(places.userList);
    m_split->setHandleWidth(qMax(1, column.left() - places.chatView.right() - 1));
    m_split->setGeometry(QRect(places.chatView.topLeft(), QPoint(column.right(), places.chatView.bottom())));
    if (!m_splitPlaced && places.chatView.width() > 0) {
        m_splitPlaced = true;
        m_split->setSizes({places.chatView.width(), column.width()});
    }
    QVBoxLayout* columnLayout = static_cast<QVBoxLayout*>(m_userList->parentWidget()->layout());
    columnLayout->setSpacing(qMax(0, places.userList.top() - places.channelBox.bottom() - 1));
    m_channelBox->setFixedHeight(places.channelBox.height());
    m_inputLine->setGeometry(places.inputLine);
}

void MainWindow::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && m_client) {
        m_client->setWindowActive(isActiveWindow());
        if (!isActiveWindow())
            m_chatView->moveReadMarker();
    }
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
    case TrayIconState::Action::ShowMenu: {
        finishStartUp();
        const QPoint pointer = QCursor::pos();
        const QScreen* shown = QGuiApplication::screenAt(pointer);
        if (!shown)
            shown = screen();
        m_trayMenu->popup(
            TrayIconState::menuPlace(pointer, m_trayMenu->sizeHint(), shown->availableGeometry()));
        break;
    }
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
    m_client->connectByUser();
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
    // A window closed before its start-up ran starts first, so that the settings it saves are the ones
    // it loaded.
    finishStartUp();
    m_closed = true;
    saveWindowState();
    const SettingsFile::SaveResult saved = m_client->saveSettings();
    m_chatView->addChatText(QStringLiteral("Saving configs before exit..") + LineEnd, Colour::Notice);
    carryOut(m_tray.closing());
    m_client->closeDown();
    // The one message for the fault: a red line would go with the window.
    if (!saved)
        m_messageBox.informAndWait(saved.text);
}

void MainWindow::onInputEntered() {
    // A line entered before the first frame goes to a session that has started.
    finishStartUp();
    if (!m_client->inputCommands().enter(m_inputLine->currentText()))
        return;
    showHistory();
    m_inputLine->clearEditText();
    m_inputLine->setFocus();
}

bool MainWindow::completeName(bool backwards) {
    QLineEdit* line = m_inputLine->lineEdit();
    if (line->text().isEmpty())
        return false;
    if (const auto completed =
            m_client->nameCompletion().complete(line->text(), line->cursorPosition(), backwards)) {
        line->setText(completed->text);
        line->setCursorPosition(completed->cursor);
    }
    return true;
}

// The input line's drop-down list shows the history, newest first, with nothing selected.
void MainWindow::showHistory() {
    const QSignalBlocker quiet(m_inputLine);
    m_inputLine->clear();
    m_inputLine->addItems(m_client->inputCommands().history().entries());
    m_inputLine->setCurrentIndex(-1);
}

void MainWindow::clearInputLine() {
    m_client->inputCommands().history().clear();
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

void MainWindow::showAccountManager() {
    showWindow(accountManagerDialog());
}

// The user list's pop-up: each item acts on the account of the entry that was selected when the menu
// opened, also when that user has left since or another entry is selected now, and does nothing when no
// entry was selected.
void MainWindow::createUserListMenu() {
    m_userListMenu = new QMenu(QStringLiteral("UserList"), this);
    m_userListMenu->setObjectName(QStringLiteral("userListMenu"));
    // Items that act on an account are there only while one was selected.
    connect(m_userListMenu, &QMenu::aboutToShow, this, [this] {
        m_menuAccount = selectedAccount();
        for (QAction* each : std::as_const(m_accountActions))
            each->setEnabled(!m_menuAccount.isEmpty());
    });
    const auto onSelected = [this](QAction* action, std::function<void(const QString&)> act) {
        m_accountActions.append(action);
        connect(action, &QAction::triggered, this, [this, act] {
            if (!m_menuAccount.isEmpty())
                act(m_menuAccount);
        });
    };
    using UserListCommands::Command;
    const auto command = [this](Command which) {
        return [this, which](const QString& name) {
            m_client->chatSender().sendChat(UserListCommands::line(which, name));
        };
    };
    QMenu* menu = m_userListMenu;
    onSelected(addItem(menu, QStringLiteral("Whisper"), "whisperAction"),
               [this](const QString& name) { startWhisper(name); });
    onSelected(addItem(menu, QStringLiteral("Whois"), "whoisAction"), command(Command::Whois));
    onSelected(addItem(menu, QStringLiteral("Profile"), "profileAction"), [this](const QString& name) {
        if (name.size() > 1)
            m_client->profiles().requestProfile(name);
    });
    // Kept for its place in the menu; it has nothing to do, so it shows disabled.
    addItem(menu, QStringLiteral("RecordData"), "recordDataAction")->setEnabled(false);
    menu->addSeparator();
    onSelected(addItem(menu, QStringLiteral("Ban"), "banAction"), command(Command::Ban));
    onSelected(addItem(menu, QStringLiteral("Kick"), "kickAction"), command(Command::Kick));
    onSelected(addItem(menu, QStringLiteral("Designate"), "designateAction"), command(Command::Designate));
    menu->addSeparator();
    onSelected(addItem(menu, QStringLiteral("Squelch"), "squelchAction"), command(Command::Squelch));
    onSelected(addItem(menu, QStringLiteral("Unsquelch"), "unsquelchAction"), command(Command::Unsquelch));
    connect(addItem(menu, QStringLiteral("Filters"), "userFiltersAction"), &QAction::triggered, this,
            [this] { showWindow(filtersWindow()); });
    menu->addSeparator();
    QMenu* friends = menu->addMenu(QStringLiteral("FriendList"));
    friends->setObjectName(QStringLiteral("friendListMenu"));
    onSelected(addItem(friends, QStringLiteral("Add"), "friendAddAction"), command(Command::FriendAdd));
    onSelected(addItem(friends, QStringLiteral("Remove"), "friendRemoveAction"),
               command(Command::FriendRemove));
    friends->addSeparator();
    onSelected(addItem(friends, QStringLiteral("List"), "friendListAction"), command(Command::FriendList));
    QMenu* stats = menu->addMenu(QStringLiteral("Stats"));
    stats->setObjectName(QStringLiteral("statsMenu"));
    onSelected(addItem(stats, QStringLiteral("Starcraft"), "statsStarcraftAction"),
               command(Command::StatsStarcraft));
    onSelected(addItem(stats, QStringLiteral("Starcraft: Brood War"), "statsBroodWarAction"),
               command(Command::StatsBroodWar));
    onSelected(addItem(stats, QStringLiteral("Warcraft II: Battle.net Edition"), "statsWarcraftIIAction"),
               command(Command::StatsWarcraftII));
    onSelected(addItem(stats, QStringLiteral("Warcraft III: Reign of Chaos"), "statsWarcraftIIIAction"),
               command(Command::StatsWarcraftIII));
}

void MainWindow::startWhisper(const QString& account) {
    if (account.isEmpty())
        return;
    m_inputLine->setEditText(QStringLiteral("/w ") + account + QLatin1Char(' '));
    m_inputLine->setFocus();
}

QString MainWindow::selectedAccount() const {
    const QModelIndex selected = m_userList->currentIndex();
    if (!selected.isValid() || !m_userList->selectionModel()->isSelected(selected))
        return QString();
    return selected.data(UserListModel::NameRole).toString();
}

void MainWindow::showWindow(QWidget* window) {
    // The first time, a window the user has not placed yet opens over the main window.
    const bool first = !window->isVisible() && !window->testAttribute(Qt::WA_Moved);
    window->show();
    if (first) {
        QRect place = window->frameGeometry();
        place.moveCenter(frameGeometry().center());
        window->move(place.topLeft());
    }
    window->raise();
    window->activateWindow();
}

ConfigureDialog* MainWindow::configureDialog() {
    if (!m_configureDialog) {
        m_configureDialog = new ConfigureDialog(
            m_client->settings, m_client->settingsFile(),
            [this](bool running) { m_client->idleAway().setIdleTimerRunning(running); }, m_messageBox,
            m_client->optionsFile(), m_client->chatLog(), this);
        connect(m_configureDialog, &ConfigureDialog::highlightWordsChanged, this,
                [this](const QString& words) { m_client->setHighlightWords(words); });
    }
    return m_configureDialog;
}

AccountManagerDialog* MainWindow::accountManagerDialog() {
    if (!m_accountManagerDialog)
        m_accountManagerDialog = new AccountManagerDialog(
            m_client->settings, m_client->settingsFile(), m_client->accountCreation(),
            [this] { return m_client->logon().sendLogon(); }, this);
    return m_accountManagerDialog;
}

ChannelListWindow* MainWindow::channelListWindow() {
    if (!m_channelListWindow)
        m_channelListWindow = new ChannelListWindow(
            [this](const QString& line) { m_client->chatSender().sendChat(line); }, this);
    return m_channelListWindow;
}

FiltersWindow* MainWindow::filtersWindow() {
    if (!m_filtersWindow)
        m_filtersWindow = new FiltersWindow(m_client->filters(), this, &m_messageBox);
    return m_filtersWindow;
}

AboutDialog* MainWindow::aboutDialog() {
    if (!m_aboutDialog)
        m_aboutDialog = new AboutDialog(this);
    return m_aboutDialog;
}

void MainWindow::showRealmWindow() {
    showWindow(realmWindow());
}

void MainWindow::setCharacters(const QStringList& names) {
    realmWindow()->setCharacters(names);
}

// Made the first time it is needed; its buttons drive the realm logon and the realm session.
RealmWindow* MainWindow::realmWindow() {
    if (m_realmWindow)
        return m_realmWindow;
    m_realmWindow = new RealmWindow(m_messageBox, this);
    RealmLogon& logon = m_client->realmLogon();
    RealmSession& session = m_client->realmSession();
    connect(m_realmWindow, &RealmWindow::connectRequested, this,
            [&logon](const QString& realm) { logon.requestRealmLogon(realm); });
    connect(m_realmWindow, &RealmWindow::disconnectRequested, &session, &RealmSession::disconnectFromRealm);
    connect(m_realmWindow, &RealmWindow::logOnRequested, &session, &RealmSession::logOnCharacter);
    connect(m_realmWindow, &RealmWindow::deleteRequested, &session, &RealmSession::deleteCharacter);
    connect(m_realmWindow, &RealmWindow::createRequested, &session, &RealmSession::createCharacter);
    return m_realmWindow;
}

void MainWindow::alert() {
    QApplication::alert(this);
}

void MainWindow::setChannelList(const QStringList& channels) {
    channelListWindow()->setChannels(channels);
}
