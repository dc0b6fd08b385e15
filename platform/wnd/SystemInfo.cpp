// System metrics, colours and parameters.

#include <QGuiApplication>
#include <QScreen>
#include <QStyleHints>

#include "platform/wnd/SystemInfo.h"
#include "platform/wnd/WorkArea.h"

namespace {

// Answers Win32-style queries for metrics, colours, parameters and the task bar from Qt's screens
// and style hints, filling the rest from fixed constants. ScreenRect supplies the primary screen's
// full or available rectangle, or 1024x768 at the origin when there is no screen, so the size
// metrics, the work area and the task bar strip rest on the same numbers. GetWorkAreaAt and the
// virtual-screen metrics ask Qt themselves. No screen value is kept between calls, so a changed
// resolution or panel shows up in the next answer.
QRect ScreenRect(bool available) {
    QScreen* s = QGuiApplication::primaryScreen();
    if (!s)
        return QRect(0, 0, 1024, 768);
    return available ? s->availableGeometry() : s->geometry();
}

// The layer's fixed look: the sizes of the classic desktop at 96 dots per inch.
constexpr int kScrollBar = 17;
constexpr int kCaption = 23;
constexpr int kFrame = 4;

} // namespace

int GetSystemMetrics(int nIndex) {
    switch (nIndex) {
    case SM_CXSCREEN:
        return ScreenRect(false).width();
    case SM_CYSCREEN:
        return ScreenRect(false).height();
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
    case SM_CYVSCROLL:
    case SM_CXHSCROLL:
    case SM_CYVTHUMB:
    case SM_CXHTHUMB:
        return kScrollBar;
    case SM_CYCAPTION:
        return kCaption;
    case SM_CXBORDER:
    case SM_CYBORDER:
        return 1;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME:
        return 3;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR:
        return 32;
    case SM_CYMENU:
        return 20;
    case SM_CXFULLSCREEN:
        return ScreenRect(true).width();
    // The caption comes off the available height: with 1040 pixels available the answer is 1040 -
    // 23 = 1017.
    case SM_CYFULLSCREEN:
        return ScreenRect(true).height() - kCaption;
    case SM_CXMIN:
        return 136;
    case SM_CYMIN:
        return 39;
    case SM_CXFRAME:
    case SM_CYFRAME:
        return kFrame;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK:
        return 4;
    case SM_CXEDGE:
    case SM_CYEDGE:
        return 2;
    case SM_CXSMICON:
    case SM_CYSMICON:
        return 16;
    case SM_CXDRAG:
    case SM_CYDRAG:
        return QGuiApplication::styleHints() ? QGuiApplication::styleHints()->startDragDistance() : 4;
    // A maximized window's frame hangs over both edges, hence twice kFrame: 1920 pixels available
    // give 1920 + 8 = 1928.
    case SM_CXMAXIMIZED:
        return ScreenRect(true).width() + 2 * kFrame;
    case SM_CYMAXIMIZED:
        return ScreenRect(true).height() + 2 * kFrame;
    // The bounding rectangle of the whole virtual desktop. Its x and y can be negative when a
    // monitor lies left of or above the primary one, so callers must not take 0, 0 as its corner.
    case SM_XVIRTUALSCREEN:
    case SM_YVIRTUALSCREEN:
    case SM_CXVIRTUALSCREEN:
    case SM_CYVIRTUALSCREEN: {
        QScreen* s = QGuiApplication::primaryScreen();
        QRect v = s ? s->virtualGeometry() : QRect(0, 0, 1024, 768);
        return nIndex == SM_XVIRTUALSCREEN    ? v.x()
               : nIndex == SM_YVIRTUALSCREEN  ? v.y()
               : nIndex == SM_CXVIRTUALSCREEN ? v.width()
                                              : v.height();
    }
    case SM_CMONITORS:
        return static_cast<int>(QGuiApplication::screens().size());
    default:
        return 0;
    }
}

// Unlike SPI_GETWORKAREA this picks the monitor under the point. A point on no monitor gives FALSE
// and leaves pWork untouched.
BOOL GetWorkAreaAt(POINT pt, RECT* pWork) {
    QScreen* s = QGuiApplication::screenAt(QPoint(pt.x, pt.y));
    if (s == nullptr || pWork == nullptr)
        return FALSE;
    // RECT's right and bottom are exclusive, so they are built as x + width and y + height.
    // QRect::right() would be one less: x 0 and width 1920 must give 1920, not 1919.
    const QRect a = s->availableGeometry();
    *pWork = RECT{a.x(), a.y(), a.x() + a.width(), a.y() + a.height()};
    return TRUE;
}

COLORREF GetSysColor(int nIndex) {
    // Indexed directly by the COLOR_ constants, so the order is fixed. The unused slot 25 has to
    // stay, or COLOR_HOTLIGHT (26) and the entries after it would shift by one.
    static const COLORREF kColours[] = {
        RGB(200, 200, 200), // COLOR_SCROLLBAR
        RGB(0, 0, 0),       // COLOR_BACKGROUND
        RGB(153, 180, 209), // COLOR_ACTIVECAPTION
        RGB(191, 205, 219), // COLOR_INACTIVECAPTION
        RGB(240, 240, 240), // COLOR_MENU
        RGB(255, 255, 255), // COLOR_WINDOW
        RGB(100, 100, 100), // COLOR_WINDOWFRAME
        RGB(0, 0, 0),       // COLOR_MENUTEXT
        RGB(0, 0, 0),       // COLOR_WINDOWTEXT
        RGB(0, 0, 0),       // COLOR_CAPTIONTEXT
        RGB(180, 180, 180), // COLOR_ACTIVEBORDER
        RGB(244, 247, 252), // COLOR_INACTIVEBORDER
        RGB(171, 171, 171), // COLOR_APPWORKSPACE
        RGB(0, 96, 192),    // COLOR_HIGHLIGHT (white text on it reads at 6:1)
        RGB(255, 255, 255), // COLOR_HIGHLIGHTTEXT
        RGB(240, 240, 240), // COLOR_BTNFACE
        RGB(160, 160, 160), // COLOR_BTNSHADOW
        RGB(96, 96, 96),    // COLOR_GRAYTEXT (5.5:1 on COLOR_BTNFACE)
        RGB(0, 0, 0),       // COLOR_BTNTEXT
        RGB(0, 0, 0),       // COLOR_INACTIVECAPTIONTEXT
        RGB(255, 255, 255), // COLOR_BTNHIGHLIGHT
        RGB(105, 105, 105), // COLOR_3DDKSHADOW
        RGB(227, 227, 227), // COLOR_3DLIGHT
        RGB(0, 0, 0),       // COLOR_INFOTEXT
        RGB(255, 255, 225), // COLOR_INFOBK
        RGB(0, 0, 0),       // 25, unused
        RGB(0, 102, 204),   // COLOR_HOTLIGHT
        RGB(185, 209, 234), // COLOR_GRADIENTACTIVECAPTION
        RGB(215, 228, 242), // COLOR_GRADIENTINACTIVECAPTION
        RGB(51, 153, 255),  // COLOR_MENUHILIGHT
        RGB(240, 240, 240), // COLOR_MENUBAR
    };
    // An index outside the table gives 0, the same value as black.
    if (nIndex < 0 || nIndex >= static_cast<int>(sizeof(kColours) / sizeof(kColours[0])))
        return 0;
    return kColours[nIndex];
}

// The action decides what pvParam must point to, a RECT or a UINT; nothing checks that the
// caller's type matches. The other two parameters are ignored.
BOOL SystemParametersInfo(UINT uiAction, UINT, void* pvParam, UINT) {
    if (!pvParam)
        return FALSE;
    switch (uiAction) {
    case SPI_GETWORKAREA: {
        QRect a = ScreenRect(true);
        *static_cast<RECT*>(pvParam) = RECT{a.x(), a.y(), a.x() + a.width(), a.y() + a.height()};
        return TRUE;
    }
    case SPI_GETWHEELSCROLLLINES:
        *static_cast<UINT*>(pvParam) =
            static_cast<UINT>(QGuiApplication::styleHints() ? QGuiApplication::styleHints()->wheelScrollLines() : 3);
        return TRUE;
    default:
        return FALSE;
    }
}

// Works by comparing heights, so a panel at the left or right side, which narrows only the width,
// gives FALSE.
BOOL GetTaskbarRect(RECT* pRect) {
    if (!pRect)
        return FALSE;
    const QRect screen = ScreenRect(false);
    const QRect work = ScreenRect(true);
    if (work.height() >= screen.height())
        return FALSE;
    const int right = screen.x() + screen.width();
    // On a 1920x1080 screen, a work area from y 40 gives the strip 0 to 40; one from y 0 with
    // height 1040 gives 1040 to 1080. With panels at both ends the upper one is reported.
    if (work.y() > screen.y()) // the panel above the work area
        *pRect = RECT{screen.x(), screen.y(), right, work.y()};
    else
        *pRect = RECT{screen.x(), work.y() + work.height(), right, screen.y() + screen.height()};
    return TRUE;
}

UINT GetDoubleClickTime() {
    return static_cast<UINT>(QGuiApplication::styleHints() ? QGuiApplication::styleHints()->mouseDoubleClickInterval()
                                                           : 500);
}
