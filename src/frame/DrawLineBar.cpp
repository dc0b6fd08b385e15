#include "frame/DrawLineBar.h"

#include "core/LangPublic.h"
#include "platform/WinApp.h"
#include "platform/wnd/SystemInfo.h"
#include "frame/MainView.h"

namespace {

constexpr UINT kTextBarTitle = 4158;
constexpr UINT kTextFrameCaption = 2046;
constexpr int kFloatFromRight = 400;

struct DrawToolTip {
    UINT nCommand;
    UINT nText;
};
constexpr DrawToolTip kDrawToolTips[] = {
    {699, 4943}, {700, 4944}, {701, 4945}, {702, 4946}, {703, 4947}, {704, 4960}, {705, 5127}, {706, 5128},
    {707, 5129}, {708, 5130}, {709, 4950}, {710, 4949}, {711, 4952}, {712, 4951}, {713, 5131}, {714, 4956},
    {715, 4955}, {716, 4953}, {717, 4954}, {718, 4959}, {719, 5132}, {720, 4958}, {721, 5133}, {722, 5134},
    {723, 4957}, {724, 5135}, {725, 5136}, {726, 4961}, {729, 4962},
};

// In front of the floating frame's procedure: a close tells the view the bar is gone, and the caption is always
// the bar's title text.
LRESULT DrawLineBarWndProc(CFloatBarFrame* pFrame, UINT message, WPARAM wParam, LPARAM lParam,
                           const CFloatBarFrame::NextProc& next) {
    if (message == WM_CLOSE) {
        CWnd* owner = pFrame->GetOwner();
        auto* frame = dynamic_cast<CFrameWnd*>(owner);
        if (auto* view = frame ? dynamic_cast<CMainView*>(frame->GetActiveView()) : nullptr)
            view->m_bControlBar = FALSE;
    } else if (message == WM_SETTEXT) {
        const CString caption = LoadResText(kTextFrameCaption);
        return next(message, wParam, reinterpret_cast<LPARAM>(caption.GetString()));
    }
    return next(message, wParam, lParam);
}

} // namespace

BOOL CreateDrawLineBar(CToolBar& bar, CFrameWnd* pFrame) {
    const DWORD style = WS_CHILD | CBRS_ALIGN_TOP | CBRS_SIZE_FIXED | CBRS_TOOLTIPS;
    if (!bar.CreateEx(pFrame, TBSTYLE_FLAT, style, CRect(0, 0, 0, 0), AFX_IDW_CONTROLBAR_FIRST) ||
        !bar.LoadToolBar(kDrawLineBarResource))
        return FALSE;
    for (int i = kDrawLineBarButtonsPerRow - 1; i < bar.GetCount() - 1; i += kDrawLineBarButtonsPerRow)
        bar.SetButtonStyle(i, bar.GetButtonStyle(i) | TBBS_WRAPPED);
    bar.EnableDocking(0);
    bar.SetWindowText(LoadResText(kTextBarTitle));
    bar.ShowBar(FALSE, TRUE);
    bar.Float(CPoint(GetSystemMetrics(SM_CXSCREEN) - kFloatFromRight, GetSystemMetrics(SM_CYSCREEN) / 4));
    if (CFloatBarFrame* floating = bar.GetFloatingFrame())
        floating->SubclassFrameProc(DrawLineBarWndProc);
    return TRUE;
}

UINT DrawToolTipTextId(UINT nCommand) {
    for (const DrawToolTip& tip : kDrawToolTips)
        if (tip.nCommand == nCommand)
            return tip.nText;
    return 0;
}
