// Screen capture of a window (as it is drawn, children included) or of the whole screen.

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QWidget>

#include "platform/Desktop.h"
#include "platform/PlatformLog.h"
#include "platform/desk/DeskInternal.h"
#include "platform/wnd/WndInternal.h"

BOOL CaptureWindow(HWND hWnd, CBitmap& bitmap) {
    CWnd* pWnd = CWnd::FromHandle(hWnd);
    QWidget* w = pWnd ? wndimpl::WidgetOf(pWnd) : nullptr;
    if (!w) return FALSE;
    return desk::BitmapFromImage(w->grab().toImage(), bitmap);
}

BOOL CaptureScreen(CBitmap& bitmap) {
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) {
        PlatformLog("capture: no screen");
        return FALSE;
    }
    return desk::BitmapFromImage(screen->grabWindow(0).toImage(), bitmap);
}
