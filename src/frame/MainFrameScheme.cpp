// The main frame's colour schemes and skins: the scheme switch (commands 33211-33220, and after login from the
// user's theme), the skin-file commands 33447-33453 and the refresh of the frame's look.

#include <iterator>

#include "core/AppDir.h"
#include "core/ClientConfig.h"
#include "core/Config.h"
#include "core/UserUsageHabit.h"
#include "trading/BullionTraderDlg.h"
#include "trading/TradeModule.h"
#include "frame/DrawLineBar.h"
#include "frame/MainFrame.h"
#include "frame/MainView.h"
#include "core/ColorManager.h"

namespace {

// Configuration colour-table entry <- colour-manager entry of the new theme.
struct SchemeCopy {
    int nTable;
    int nEntry;
};
constexpr SchemeCopy kSchemeCopies[] = {{0, 48}, {2, 49}, {3, 51}, {4, 66}, {5, 84}, {7, 84}, {20, 68}, {23, 84}};
constexpr UINT kCodeSchemeChanged = 16;

struct SkinFile {
    UINT nCommand;
    const char16_t* file;
    const char16_t* ini;
};
constexpr SkinFile kSkinFiles[] = {
    {33447, u"DeepBeaut.cjstyles", u"Normalorange.ini"},  {33448, u"LiveXP.cjstyles", u"NormalDefault.ini"},
    {33449, u"DzVista.cjstyles", u"NormalDzVista.ini"},   {33450, u"Aquanox.cjstyles", u"NormalShallow.ini"},
    {33451, u"Vista.cjstyles", u"NormalBlack2.ini"},      {33452, u"market_Pink.cjstyles", u"NormalBlue.ini"},
    {33453, u"market_green.cjstyles", u"NormalBlue.ini"},
};

} // namespace

COLORREF CMainFrame::ToolBarBackColor(int nScheme) {
    switch (nScheme) {
    case 0:
        return 0xB1B1B1;
    case 1:
        return 0x59514B;
    default:
        return 0x633006;
    }
}

void CMainFrame::ApplyColorScheme(int nScheme) {
    CConfig* config = CConfig::GetInstance();
    config->m_nSchemeId = nScheme;
    // The theme flag goes with the scheme: the windows that choose their colours and images by it (the quote
    // list's cells among them) would otherwise keep the old theme's over the new background.
    config->m_nStyle = nScheme == 1 ? 1 : 0;
    m_nColorScheme = nScheme;
    // The first colour record for scheme 0, the third for any other; the defaults when the user has none.
    const std::size_t record = nScheme == 0 ? 0 : 2;
    const COLORREF* values = nullptr;
    if (!config->m_lstUserSchemes.empty()) {
        if (record < config->m_lstUserSchemes.size())
            values = std::next(config->m_lstUserSchemes.begin(), static_cast<long>(record))->clr;
    } else if (record < config->m_lstDefaultSchemes.size()) {
        values = std::next(config->m_lstDefaultSchemes.begin(), static_cast<long>(record))->clr;
    }
    if (values)
        std::copy(values, values + CONFIG_SCHEME_COLORS, config->m_clrScheme);
    CClientConfig* client = CClientConfig::GetInstance();
    CString display, file, ini;
    client->GetSkinEntry(nScheme, display, file, ini);
    CString skin;
    skin.Format(u"%s/%s", client->GetSkinDir().GetString(), file.GetString());
    CSkinManager::GetInstance()->LoadSkin(skin, ini);
    CColorManager* colours = CColorManager::GetInstance();
    colours->m_nTheme = nScheme;
    for (const SchemeCopy& copy : kSchemeCopies)
        config->m_clrScheme[copy.nTable] = colours->GetColor(copy.nEntry);
    if (CBullionTraderDlg* controller = GetBullionTraderDlg(); controller && controller->m_hWnd)
        RefreshAllTradeDialogs();
    config->NotifyWnds(kCodeSchemeChanged, 0);
    if (CMainView* view = GetMainView()) {
        view->RefreshFrameLayout();
        if (ITreeNode* root = view->GetRoot())
            CMainView::ReskinTree(root);
    }
    m_wndToolBar.ApplyTheme(nScheme == 1);
    m_clrToolBarBack = ToolBarBackColor(nScheme);
    m_wndToolBar.Invalidate();
    m_wndTitleBar.m_wndLogo.Invalidate();
    m_wndTitleBar.m_wndTopLogo.ApplyColorScheme(nScheme);
    m_wndTitleBar.Invalidate();
    RefreshSkin();
}

void CMainFrame::LoadSkinFile(UINT nCommand) {
    for (const SkinFile& skin : kSkinFiles) {
        if (skin.nCommand != nCommand)
            continue;
        m_nSkinCommand = nCommand;
        if (CMainView* view = GetMainView())
            view->RefreshFrameLayout();
        // The skin folder is the program folder's, as every other path of the program.
        CSkinManager::GetInstance()->LoadSkin(GetAppDir() + u"toolkit/styles/" + skin.file, skin.ini);
        RefreshSkin();
        return;
    }
}

void CMainFrame::RefreshSkin() {
    // The frame and every window in it repaint now.
    const auto redraw = [](CWnd* wnd, const auto& self) -> void {
        wnd->Invalidate(TRUE);
        for (CWnd* child = wnd->GetWindow(GW_CHILD); child; child = child->GetWindow(GW_HWNDNEXT))
            self(child, self);
    };
    redraw(this, redraw);
    UpdateWindow();
    CBarPaintManager::GetInstance()->RefreshMetrics();
    if (GetCommandBars())
        GetCommandBars()->RedrawCommandBars();
    // The floating drawing-tool bar is no child of the frame: its pictures follow the bars' new face here.
    if (m_wndToolDrawLine.m_hWnd)
        ApplyDrawLineBarTheme(m_wndToolDrawLine, CColorManager::GetInstance()->m_nTheme == 1);
}

void CMainFrame::ApplyUserTheme() {
    CUserUsageHabit* habit = CUserUsageHabit::GetInstance();
    const int theme = habit ? habit->m_nTheme : 0;
    if (habit)
        habit->SetTheme(theme);
    CColorManager::GetInstance()->SetUpDownColors(theme);
    ApplyColorScheme(theme != 0 ? 1 : 0);
}
