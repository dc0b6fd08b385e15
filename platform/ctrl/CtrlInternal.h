#pragma once

// Platform-internal glue between a control object and its Qt widget. No Qt here: the .cpp files that use
// these include the Qt headers they need.

#include "platform/Controls.h"

class QFont;
class QPainter;
class QString;
class QWidget;

namespace ctrl {

QString ToQ(const CString& s);
QString ToQ(LPCTSTR s);
CString FromQ(const QString& s);
// The Qt font of a LOGFONT-described CFont (null: the widget's default).
QFont FontOf(CFont* pFont);

// Sets the application's style and palette for the native controls (once, right after the application exists).
void InstallControlStyle();

// The control's widget (null before it exists or after the window is gone).
QWidget* PeerWidget(const CControlWnd* c);
// Asks the parent for colours (WM_CTLCOLOR*) and applies them to the widget.
void ApplyColors(CControlWnd* c);

// The control's widget as the given widget class (qobject_cast, found at instantiation).
template <class W> W* WidgetAs(const CControlWnd* c) {
    return qobject_cast<W*>(PeerWidget(c));
}

// The owner-draw path: a bitmap of the item's size, WM_DRAWITEM to the owner (or the control's DrawItem)
// with a CDC on it, the result drawn by the painter.
void PaintOwnerDrawItem(CControlWnd* ctl, QPainter* painter, UINT ctlType, UINT itemID, UINT state,
                        const RECT& rcItem, ULONG_PTR itemData);
// WM_MEASUREITEM to the owner (or the control's MeasureItem); returns the height (fallback when unanswered).
UINT MeasureOwnerDrawItem(CControlWnd* ctl, UINT ctlType, UINT itemID, UINT fallbackHeight, ULONG_PTR itemData);

} // namespace ctrl
