/*
 * Gathers the steps around sending an order: creating the buttons, timing the delay since the
 * submit, animating the caption, playing a sound and returning the focus to a refused input box.
 * The delay test needs a start value taken from SubmitTicksNow, since both must share one clock
 * and unit. A refusal shows its message first and refocuses the box only if it can still take
 * input.
 */
#include "trade/tickets/SubmitCycle.h"

#include "core/AppDir.h"
#include "platform/Controls.h"
#include "platform/Desktop.h"
#include "platform/Dialog.h"
#include "platform/SystemTime.h"
#include "trade/tickets/TicketTexts.h"
#include "trading/TradeModule.h"
#include "ui/skin/DlgMessage.h"
#include "ui/skin/PngButtonEx.h"

void CreateTradeButtons(CWnd* pParent, std::initializer_list<TradeButtonSpec> buttons, CFont* pFont) {
    const CRect none(0, 0, 10, 10);
    for (const TradeButtonSpec& spec : buttons) {
        spec.button->Create(spec.caption, none, pParent, spec.id, spec.message);
        spec.button->m_Image.SetImage(spec.image, 3, IMAGEOBJ_HORZ, u"png");
        spec.button->m_clrText = RGB(255, 255, 255);
        if (pFont)
            spec.button->SetFont(pFont);
    }
}

std::int64_t SubmitTicksNow() {
    return static_cast<std::int64_t>(GetTickCount64()) * 10000;
}

bool SendDelayPassed(std::int64_t submitStart) {
    // The division turns ticks back into milliseconds. With a company value of 2, an elapsed 1999
    // ms gives false and 2000 ms gives true.
    const std::int64_t elapsedMs = (SubmitTicksNow() - submitStart) / 10000;
    const std::int64_t delayMs = static_cast<std::int64_t>(TradeModule::GetInstance()->m_cCompanyValue) * 1000;
    return elapsedMs >= delayMs;
}

void AdvanceSubmitCaption(CWnd& button, unsigned& step) {
    static const char16_t* const kDots[] = {u".  ", u".. ", u"..."};
    if (button.m_hWnd) {
        // Trailing spaces keep each suffix three characters long; steps 0, 1, 2, 3 show one, two,
        // three and again one dot.
        button.SetWindowText(TicketText(64759) + kDots[step % 3]);
        button.Invalidate();
    }
    ++step;
}

void PlayTradeSound(const char16_t* file, int nLastSound) {
    TradeModule* module = TradeModule::GetInstance();
    module->m_nLastSound = nLastSound;
    if (!module->m_nSoundSwitch)
        return;
    CString path;
    path.Format(u"%ssound/%s", GetAppDir(), CString(file));
    // SND_NOSTOP lets a sound already playing finish, in which case this one is skipped.
    PlaySoundW(path, nullptr, SND_FILENAME | SND_ASYNC | SND_NODEFAULT | SND_NOSTOP | SND_NOWAIT);
}

bool GiveFigureBack(CWnd& box, HWND hBox) {
    if (!IsWindow(hBox) || !box.IsWindowVisible() || !box.IsWindowEnabled())
        return false;
    CWnd* top = box.GetTopLevelParent();
    if (!top || !top->IsWindowVisible() || !top->IsWindowEnabled())
        return false;
    // A disabled parent in between also blocks input, although the box itself still reports
    // enabled.
    for (CWnd* parent = box.GetParent(); parent && parent != top; parent = parent->GetParent())
        if (!parent->IsWindowEnabled())
            return false;
    if (auto* dialog = dynamic_cast<CDialog*>(box.GetParent()))
        dialog->GotoDlgCtrl(&box);
    else
        box.SetFocus();
    if (auto* combo = dynamic_cast<CComboBox*>(&box))
        combo->SetEditSel(0, -1);
    else if (auto* edit = dynamic_cast<CEdit*>(&box))
        edit->SetSel(0, -1);
    return true;
}

void RefuseBoxFigure(CWnd& box, const CString& text) {
    constexpr UINT kCaption = 31018;
    // Taken before the message is shown, because the window may be destroyed meanwhile;
    // GiveFigureBack tests this saved handle first.
    const HWND hBox = box.GetSafeHwnd();
    ShowMessageBoxEx(text, TicketText(kCaption), 0);
    GiveFigureBack(box, hBox);
}

void RefuseBoxFigure(CDialog&, CEdit& box, const CString& text) {
    RefuseBoxFigure(static_cast<CWnd&>(box), text);
}

void KeepKeysInWindow(CWnd& window) {
    if (!window.m_hWnd)
        return;
    // With no focus at all the active window's keys would go to whatever control the desktop last gave them.
    CWnd* focus = CWnd::GetFocus();
    // With a focus, the window takes it only from one of its own children; without one, only if
    // the window is active. Focus elsewhere is left alone.
    if (focus ? focus != &window && window.IsChild(focus) : CWnd::GetActiveWindow() == &window)
        window.SetFocus();
}
