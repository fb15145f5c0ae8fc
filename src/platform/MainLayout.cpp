#include "platform/MainLayout.h"

#include <QtMath>

namespace {

constexpr qreal TwipsPerInch = 1440;

// The designed places, in twips.
constexpr int WindowWidth = 11910;
constexpr int WindowHeight = 7755;
constexpr int LeftColumn = 120; // chat view and input line
constexpr int RightColumnWidth = 2775;
constexpr int InputLineHeight = 315;
constexpr int ChannelBoxHeight = 285;
constexpr int UserListTop = 360;

// How the sizes follow the window, in twips.
constexpr int ChatHeightLess = 1200;      // window height - chat view height
constexpr int ChatWidthLess = 3225;       // window width - chat view width
constexpr int InputWidthLess = 345;       // window width - input line width
constexpr int InputTopLess = 400;         // client-area height - input line top
constexpr int RightColumnLeftLess = 3000; // window width - left of the channel box and the user list
constexpr int UserListHeightLess = 380;   // chat view height - user list height

// The least window, in twips: 320 x 240 pixels at 96 dpi.
constexpr int MinimumWidth = 4800;
constexpr int MinimumHeight = 3600;

// What a restored window must keep, in twips.
constexpr int RestoredChatWidth = 1500;      // of the chat view
constexpr int RestoredUserListHeight = 1500; // of the user list
constexpr int VisibleWidth = 1500;           // of a window, on one screen
constexpr int VisibleHeight = 750;

int notNegative(int pixels) {
    return qMax(0, pixels);
}

} // namespace

MainLayout::MainLayout(qreal dpiX, qreal dpiY)
    : m_dpiX(dpiX > 0 ? dpiX : 96)
    , m_dpiY(dpiY > 0 ? dpiY : 96) {}

int MainLayout::twipsToPixelsX(int twips) const {
    return qRound(twips * m_dpiX / TwipsPerInch);
}

int MainLayout::twipsToPixelsY(int twips) const {
    return qRound(twips * m_dpiY / TwipsPerInch);
}

QSize MainLayout::designedWindowSize() const {
    return QSize(twipsToPixelsX(WindowWidth), twipsToPixelsY(WindowHeight));
}

QSize MainLayout::minimumWindowSize() const {
    return QSize(twipsToPixelsX(MinimumWidth), twipsToPixelsY(MinimumHeight));
}

QSize MainLayout::minimumRestoredSize() const {
    return QSize(twipsToPixelsX(ChatWidthLess + RestoredChatWidth),
                 twipsToPixelsY(ChatHeightLess + UserListHeightLess + RestoredUserListHeight));
}

bool MainLayout::showsOnScreens(const QRect& frame, const QList<QRect>& screens) const {
    const int width = qMin(frame.width(), twipsToPixelsX(VisibleWidth));
    const int height = qMin(frame.height(), twipsToPixelsY(VisibleHeight));
    for (const QRect& screen : screens) {
        const QRect shown = screen.intersected(frame);
        if (!shown.isEmpty() && shown.width() >= width && shown.height() >= height)
            return true;
    }
    return false;
}

MainLayout::Places MainLayout::places(const QSize& windowSize, int clientHeight) const {
    const int width = windowSize.width();
    const int height = windowSize.height();
    const int left = twipsToPixelsX(LeftColumn);
    const int right = width - twipsToPixelsX(RightColumnLeftLess);
    const int rightWidth = twipsToPixelsX(RightColumnWidth);
    const int chatHeight = height - twipsToPixelsY(ChatHeightLess);

    Places places;
    places.chatView =
        QRect(left, 0, notNegative(width - twipsToPixelsX(ChatWidthLess)), notNegative(chatHeight));
    places.inputLine =
        QRect(left, clientHeight - twipsToPixelsY(InputTopLess),
              notNegative(width - twipsToPixelsX(InputWidthLess)), twipsToPixelsY(InputLineHeight));
    places.channelBox = QRect(right, 0, rightWidth, twipsToPixelsY(ChannelBoxHeight));
    places.userList = QRect(right, twipsToPixelsY(UserListTop), rightWidth,
                            notNegative(chatHeight - twipsToPixelsY(UserListHeightLess)));
    return places;
}
