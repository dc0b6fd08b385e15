/*
 * Keeps one tool tip per control in a map that owns the tips. ShowErrorTip replaces any earlier
 * tip, while UpdateErrorTip and RemoveErrorTip act on an existing one. Each call finds the control
 * again through its dialog, so RemoveErrorTip has to run while both windows still exist.
 */
#include "frame/ErrorTip.h"

#include <map>
#include <memory>

#include "platform/ControlStyles.h"
#include "platform/Controls.h"

namespace {

constexpr int kMaxTipWidth = 150;
constexpr int kInitialDelayMs = 100;
constexpr int kReshowDelayMs = 100;
constexpr int kAutoPopMs = 65534;

// Control window -> its tip (interface thread only).
std::map<HWND, std::unique_ptr<CToolTipCtrl>> g_errorTips;

CWnd* ErrorControlOf(HWND hDlg) {
    CWnd* dlg = CWnd::FromHandle(hDlg);
    return dlg && ::IsWindow(hDlg) ? dlg->GetDlgItem(kErrorTipControlId) : nullptr;
}

} // namespace

CToolTipCtrl* FindErrorTip(HWND hDlg) {
    CWnd* control = ErrorControlOf(hDlg);
    if (!control)
        return nullptr;
    const auto it = g_errorTips.find(control->m_hWnd);
    return it == g_errorTips.end() ? nullptr : it->second.get();
}

BOOL ShowErrorTip(HWND hDlg, LPCTSTR lpszText) {
    RemoveErrorTip(hDlg);
    CWnd* control = ErrorControlOf(hDlg);
    if (!control)
        return TRUE;
    auto tip = std::make_unique<CToolTipCtrl>();
    if (!tip->Create(CWnd::FromHandle(hDlg), TTS_ALWAYSTIP | TTS_NOPREFIX | TTS_CLOSE))
        return TRUE; // no window, no map entry
    tip->Activate(TRUE);
    tip->AddSubclassedTool(control, lpszText);
    // A maximum width also makes the tip break long text into several lines.
    tip->SetMaxTipWidth(kMaxTipWidth);
    tip->SetDelayTime(TTDT_INITIAL, kInitialDelayMs);
    tip->SetDelayTime(TTDT_RESHOW, kReshowDelayMs);
    tip->SetDelayTime(TTDT_AUTOPOP, kAutoPopMs);
    tip->SetTitle(TTI_ERROR, u"");
    // Stored only once the window exists and is set up, so FindErrorTip never returns a tip whose
    // creation failed.
    g_errorTips[control->m_hWnd] = std::move(tip);
    return TRUE;
}

BOOL UpdateErrorTip(HWND hDlg, LPCTSTR lpszText) {
    if (CToolTipCtrl* tip = FindErrorTip(hDlg))
        tip->UpdateTipText(lpszText, ErrorControlOf(hDlg));
    return TRUE;
}

BOOL RemoveErrorTip(HWND hDlg) {
    CWnd* control = ErrorControlOf(hDlg);
    if (!control)
        return TRUE;
    const auto it = g_errorTips.find(control->m_hWnd);
    if (it == g_errorTips.end())
        return TRUE;
    CToolTipCtrl& tip = *it->second;
    // The tool is detached while the tip window is alive; the erase below comes last because it
    // deletes the object that tip refers to.
    tip.DelTool(control);
    tip.Pop();
    if (tip.m_hWnd)
        tip.DestroyWindow();
    g_errorTips.erase(it);
    return TRUE;
}
