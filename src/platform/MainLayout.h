#pragma once

#include <QList>
#include <QRect>
#include <QSize>

// Where the main window's controls go for a window size. The controls were designed in twips (1/1440
// inch) on a window of 11910 x 7755; on resize the chat view and the user list grow with the window,
// the input line follows the bottom and the right-hand column follows the right edge. Sizes that would
// come out negative on a very small window are 0.
class MainLayout {
public:
    struct Places {
        QRect chatView;
        QRect inputLine;
        QRect channelBox;
        QRect userList;
    };

    // The least width of the chat view and of the user list's column, in twips.
    static constexpr int MinimumPaneWidth = 1500;

    // `dpiX` and `dpiY` are the screen's logical dots per inch: 96 makes 15 twips one pixel.
    MainLayout(qreal dpiX, qreal dpiY);

    // The window's designed outer size in pixels.
    QSize designedWindowSize() const;

    // The smallest the window may be made (the area inside its frame, menu bar included): every control
    // still shows and can be used, the chat view, the user list and the input line apart.
    QSize minimumWindowSize() const;

    // The smallest window a size and place kept from an earlier run may give, in pixels: one in which
    // the chat view and the user list are each still 100 pixels (at 96 dpi) long. A smaller one is taken
    // for a damaged record. The window itself may still be made smaller by hand: the places follow it.
    QSize minimumRestoredSize() const;
    // Whether a window at `frame` shows enough of itself on one of the screens' areas (`screens`) to be
    // seen and moved: 100 x 50 pixels (at 96 dpi) of it, or all of a smaller one, on a single screen.
    bool showsOnScreens(const QRect& frame, const QList<QRect>& screens) const;

    // `windowSize` is the window's outer size, frame included; `clientHeight` the height of the area
    // below the menu bar that holds the controls.
    Places places(const QSize& windowSize, int clientHeight) const;

    int twipsToPixelsX(int twips) const;
    int twipsToPixelsY(int twips) const;

private:
    qreal m_dpiX;
    qreal m_dpiY;
};
