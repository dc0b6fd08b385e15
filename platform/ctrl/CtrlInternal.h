#pragma once

// Platform-internal glue between a control object and its Qt widget (included by .cpp files only).

#include <QFont>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include "platform/Controls.h"

class QKeyEvent;
class QPainter;

namespace ctrl {

inline QString ToQ(const CString& s) { return QString::fromUtf16(s.GetString(), s.GetLength()); }
inline QString ToQ(LPCTSTR s) { return s ? QString::fromUtf16(s) : QString(); }
inline CString FromQ(const QString& s) {
    return CString(reinterpret_cast<const char16_t*>(s.utf16()), static_cast<int>(s.size()));
}
// The Qt font of a LOGFONT-described CFont (null: the widget's default).
QFont FontOf(CFont* pFont);

// The widget of a control and the filter that routes its keys and focus through the window.
struct Peer : QObject {
    CControlWnd* owner = nullptr;
    QPointer<QWidget> widget;
    // Set while an event is handed to the widget as a window's default handling.
    bool bypass = false;
    // The key event being routed through WM_KEYDOWN / WM_CHAR.
    QKeyEvent* routing = nullptr;
    bool routedDefault = false;

    bool eventFilter(QObject* watched, QEvent* e) override;
    // Hands the routed key (or a character of it) to the widget as the default handling.
    void DeliverDefaultKey(UINT message, WPARAM wParam);
    // WM_KEYDOWN (navigation keys) or WM_CHAR sent by the program, handed to the widget as typed keys.
    void DeliverSentKey(UINT message, WPARAM wParam);
    // Sizes the widget to the client area.
    void Layout();
    // Asks the parent for colours (WM_CTLCOLOR*) and applies them.
    void ApplyColors();
};

template <class W> W* WidgetAs(const CControlWnd* c) {
    ctrl::Peer* p = c ? c->GetPeer() : nullptr;
    return p && p->widget ? qobject_cast<W*>(p->widget.data()) : nullptr;
}

// The owner-draw path: a bitmap of the item's size, WM_DRAWITEM to the owner (or the control's DrawItem)
// with a CDC on it, the result drawn by the painter.
void PaintOwnerDrawItem(CControlWnd* ctl, QPainter* painter, UINT ctlType, UINT itemID, UINT state,
                        const RECT& rcItem, ULONG_PTR itemData);
// WM_MEASUREITEM to the owner (or the control's MeasureItem); returns the height (fallback when unanswered).
UINT MeasureOwnerDrawItem(CControlWnd* ctl, UINT ctlType, UINT itemID, UINT fallbackHeight, ULONG_PTR itemData);

} // namespace ctrl
