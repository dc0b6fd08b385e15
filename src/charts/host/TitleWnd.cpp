/*
 * Runs the button bar above a chart: drop-downs for product, period, style, indicators and price
 * lines, the tools of the current chart kind, and an overflow menu for what does not fit. Clicks
 * and menu picks end in OnButtonClick, PickStyle, ChooseProduct or a command sent to the chart
 * host, and the captions are then set to match. LayoutControls works out m_nHiddenTools and
 * m_nHiddenDropDowns, which ShowToolsForKind and BuildOverflowMenu read, so a layout has to come
 * before either. OnCreate must run first, since it creates the buttons and the five left edges
 * that layout needs. The product lists take their categories from LoadBlockConfig and their
 * contents from RebuildProductLists.
 */
#include "charts/host/TitleWnd.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <list>
#include <map>
#include <vector>

#include "charts/host/ChartLineFlags.h"
#include "charts/host/IndicatorMenus.h"
#include "charts/host/KLineView.h"
#include "charts/intraday/FenShiWnd.h"
#include "charts/intraday/OfferedIndicators.h"
#include "charts/intraday/TickWnd.h"
#include "charts/kline/KLineWnd.h"
#include "core/ClientConfig.h"
#include "core/ColorManager.h"
#include "core/Config.h"
#include "core/LangPublic.h"
#include "core/LogWriter.h"
#include "core/NumberText.h"
#include "core/UserUsageHabit.h"
#include "layout/BusinessWndTree.h"
#include "layout/MainWindows.h"
#include "marketdata/Data.h"
#include "platform/FileSystem.h"
#include "platform/Menu.h"
#include "textres/TextRes.h"
#include "tradedata/ProductInfo.h"
#include "tradedata/TradeData.h"
#include "trading/BullionTraderDlg.h"
#include "trading/TradeModule.h"
#include "ui/skin/KBWizard.h"
#include "ui/widgets/VirtualScreen.h"

namespace {

constexpr WORD kPriceLineMenu = 116; // the price-line drop-down of the language tables
constexpr UINT kTextMinutes = 7485;
constexpr UINT kTextHours = 7488;
constexpr UINT kTextTimeShare = 33427;
constexpr UINT kTextTick = 33430;
constexpr UINT kTextCustom = 33433;
constexpr UINT kTextLinkTip = 33463;
constexpr UINT kTextLeftPanel = 33439;
constexpr UINT kTextRightPanel = 33440;
constexpr UINT kTextIndicators = 33478;
constexpr UINT kTextPriceLines = 64618;
constexpr UINT kResTextDay = 2028;
constexpr UINT kCommandCustomDialog = 32899;
constexpr UINT kCommandPalette = 33442;

// The K-line period codes of commands 1..11.
constexpr std::array<int, 11> kPeriodCodes = {PERIOD_MIN1,  PERIOD_MIN3,  PERIOD_MIN5,  PERIOD_MIN15,
                                              PERIOD_MIN30, PERIOD_MIN60, PERIOD_HOUR2, PERIOD_HOUR4,
                                              PERIOD_DAY,   PERIOD_WEEK,  PERIOD_MONTH};

// The position of an entry in kStyles is the style number handed to SetKlineType, so command
// 33480, fourth in the table, is style 3. Reordering the rows would change what a menu pick draws.
struct StyleEntry {
    int nCommand;
    UINT nText;
};
// Styles 0..6 in style order.
constexpr std::array<StyleEntry, 7> kStyles = {
    {{33471, 7657}, {33472, 63535}, {33473, 63517}, {33480, 63520}, {33474, 63523}, {33478, 63526}, {33477, 63529}}};

// The nID ties a tool to its action in OnButtonClick, its tip and its menu picture. The image
// comes from the theme's folder and nBitmap is the fallback. CreateTools and ApplyThemeImages walk
// the same table by index, so a row's position has to match the tool's position in its list.
struct ToolRow {
    int nID;
    UINT nBitmap;
    UINT nMenuText;
    const char16_t* pszImage;
    int nStates;
};
// The tool rows of the K-line, time-share and tick kinds, in list order.
constexpr ToolRow kKLineTools[] = {{21, 302, 6140, u"kline-+Line.png", 2},   {16, 186, 6125, u"kline-left.png", 2},
                                   {15, 185, 6124, u"kline-right.png", 2},   {18, 303, 6126, u"zoom-out.png", 2},
                                   {17, 304, 6127, u"zoom-in.png", 2},       {36, 605, 6128, u"KlinePos.png", 3},
                                   {26, 606, 4158, u"kline-linetool.png", 2}};
constexpr ToolRow kFenShiTools[] = {{27, 302, 6140, u"kline-+Line.png", 2}, {26, 606, 4158, u"kline-linetool.png", 2}};
constexpr ToolRow kTickTools[] = {{34, 302, 6140, u"kline-+Line.png", 2}, {29, 186, 6125, u"kline-left.png", 2},
                                  {28, 185, 6124, u"kline-right.png", 2}, {31, 303, 6126, u"zoom-out.png", 2},
                                  {30, 304, 6127, u"zoom-in.png", 2},     {26, 606, 4158, u"kline-linetool.png", 2},
                                  {36, 606, 4158, u"KlinePos.png", 2}};

// The tool strips are read-only and alike in every title bar: each file is read once per process (null for a
// file that is missing). Interface thread only.
Gdiplus::Image* SharedToolImage(const CString& path) {
    // The map owns the images and the buttons hold plain pointers into it, so a caller must not
    // delete what it gets. The key is the full path with the theme's folder, so images of both
    // themes stay loaded after a switch.
    static std::map<CString, std::unique_ptr<Gdiplus::Image>> images;
    auto it = images.find(path);
    if (it == images.end()) {
        std::unique_ptr<Gdiplus::Image> image;
        if (PathFileExists(path))
            image.reset(Gdiplus::Image::FromFile(path.GetString()));
        // A missing file is stored as null too, so later calls for that path do not look at the
        // disk again.
        it = images.emplace(path, std::move(image)).first;
    }
    return it->second.get();
}

CString Text(UINT n) {
    CTextRes* texts = CTextRes::GetInstance();
    return texts ? texts->LoadStringW(n, 1) : CString();
}

// Room a drop-down button takes beside its caption: the arrow with the inset it pushes the text in, and some air.
constexpr int kDropDownChrome = 18;
constexpr int kButtonGap = 3;
constexpr int kToolPitch = 25;
// The overflow menu's entries of the bar's own buttons are their ids + 1; entries above carry the chart host's
// commands of a drop-down's menu (price lines from 40012, indicators from 41000, pages from 54000).
constexpr int kLastOverflowButtonEntry = 100;
// The period drop-down's entries in the overflow menu: its commands 1..14 past this base.
constexpr int kPeriodEntryBase = 200;

// The width of a drop-down button: its usual width, wider when its caption in the title's font needs more.
int DropDownWidth(CPngButtonEx& button, CFont& font, int usual) {
    // Without a window there is no caption to measure, so the usual width stands.
    if (!button.GetSafeHwnd())
        return usual;
    CString caption;
    button.GetWindowText(caption);
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CFont* old = dc.SelectObject(&font);
    // A caption 60 pixels wide needs 60 + 18 = 78, which beats a usual width of 70; one of 40
    // needs 58 and the button stays at 70.
    const int needed = static_cast<int>(dc.GetTextExtent(caption).cx) + kDropDownChrome;
    // The old font goes back before the device context is destroyed, because a font must not stay
    // selected into it.
    dc.SelectObject(old);
    return std::max(usual, needed);
}

} // namespace

CTitleWnd::CTitleWnd() {
    m_font.CreateFont(20, 0, 0, 0, FW_NORMAL, 0, 0, 0, CHINESEBIG5_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                      PROOF_QUALITY, FF_SWISS, u"微软雅黑");
}

CTitleWnd::~CTitleWnd() = default;

// Inverse of PeriodOfCommand: the commands are the table positions plus one, so the ninth entry,
// PERIOD_DAY, is command 9. The result 0 means that the code has no fixed entry, which is how
// SetKLinePeriodLabel recognises a custom period.
int CTitleWnd::PeriodCommandOf(int nPeriod) {
    for (std::size_t i = 0; i < kPeriodCodes.size(); ++i)
        if (kPeriodCodes[i] == nPeriod)
            return static_cast<int>(i) + 1;
    return 0;
}

int CTitleWnd::PeriodOfCommand(int nCommand) {
    return nCommand >= 1 && nCommand <= 11 ? kPeriodCodes[static_cast<std::size_t>(nCommand - 1)] : 0;
}

CString CTitleWnd::PeriodCaption(int nCommand) {
    static const char16_t* const kMinutes[] = {u"1", u"3", u"5", u"15", u"30", u"60"};
    if (nCommand >= 1 && nCommand <= 6)
        return CString(kMinutes[nCommand - 1]) + Text(kTextMinutes);
    // Commands 7 to 11 map to the resource texts 2026 to 2030 in order. The day period, command 9,
    // gives 2028, the same text OnCreate puts on the new button.
    if (nCommand >= 7 && nCommand <= 11)
        return LoadResText(2026 + static_cast<UINT>(nCommand - 7));
    if (nCommand == 12)
        return Text(kTextTimeShare);
    if (nCommand == 13)
        return Text(kTextTick);
    if (nCommand == 14)
        return Text(kTextCustom);
    return CString();
}

// The kind is 0 for the K-line chart, 1 for time-share, 2 for tick, and -1 while no host is set.
// Callers use the -1 to skip work that needs a host.
int CTitleWnd::HostKind() const {
    return m_pHost ? m_pHost->GetChartKind() : -1;
}

void CTitleWnd::SetCaption(TitleButton& b, const CString& text) {
    if (!b.button.GetSafeHwnd())
        return;
    // The old text is kept for comparison, so the bar is laid out again just when the caption
    // really changed. LayoutControls and ShowToolsForKind do not set captions, which keeps the
    // call to Relayout below from looping back here.
    CString before;
    b.button.GetWindowText(before);
    b.button.SetWindowText(text);
    b.button.InvalidateRect(nullptr, FALSE);
    // A narrow bar cuts the product's name: the tip holds it whole.
    if (&b == &m_product)
        b.button.SetTooltip(text, 500);
    // The drop-downs right of the product's are as wide as their captions: a new caption may move them.
    if (&b != &m_product && text != before && m_pScreen)
        Relayout();
}

void CTitleWnd::Place(TitleButton& b, RECT rc) {
    if (m_pScreen)
        m_pScreen->MoveChildControl(this, &b.button, rc);
}

void CTitleWnd::Show(TitleButton& b, bool bShow) {
    if (b.button.GetSafeHwnd())
        b.button.ShowWindow(bShow ? SW_SHOW : SW_HIDE);
}

// ---- creation, layout and look -------------------------------------------------------------------------------

void CTitleWnd::OnCreate(CVirtualScreen* pScreen, int cx, int cy) {
    // The screen pointer is stored first because Place, SetCaption and CreateTools work through
    // it.
    m_pScreen = pScreen;
    m_nWidth = cx;
    m_nHeight = cy;
    // The category keys must exist before RebuildProductLists runs further down, as products are
    // filed under keys already present and otherwise dropped.
    LoadBlockConfig();
    CConfig::GetInstance()->m_nTickOrder = 1; // from now on the tick lists put the oldest tick first
    auto make = [&](TitleButton& b, UINT id, UINT message, const CString& caption, RECT rc, bool dropDown) {
        b.button.Create(caption, rc, pScreen, id, message);
        // The button keeps a pointer to the member font, not a copy. DropDownWidth measures with
        // the same font, so the measured and the drawn caption agree.
        b.button.m_pTextFont = &m_font;
        if (dropDown) {
            b.button.m_bShowArrow = TRUE;
            b.button.m_bShowBorder = TRUE;
        }
        pScreen->AttachChildControl(this, &b.button, static_cast<int>(id), TRUE, caption, rc);
    };
    make(m_product, kIdProduct, WM_TITLE_PRODUCT, CString(), RECT{3, 2, 163, 24}, true);
    m_product.button.m_bLeftAlign = TRUE;
    // The list collects the left edges in the order product, period, style, indicators, price
    // lines, here 3, 166, 239, 315 and 378. LayoutControls addresses them by index and refuses to
    // place anything with fewer than five.
    m_vecLeft.clear();
    m_vecLeft.push_back(3);
    RebuildProductLists();
    int x = 166;
    make(m_period, kIdPeriod, WM_TITLE_PERIOD, LoadResText(kResTextDay), RECT{x, 2, x + 70, 24}, true);
    m_period.Take(kDayCommand, kDayCommand);
    m_vecLeft.push_back(x);
    x += 73;
    make(m_style, kIdStyle, WM_TITLE_STYLE, Text(kStyles[0].nText), RECT{x, 2, x + 73, 24}, true);
    m_style.Take(kFirstStyleCommand, kFirstStyleCommand);
    m_vecLeft.push_back(x);
    x += 76;
    make(m_indicators, kIdIndicators, WM_TITLE_INDICATORS, Text(kTextIndicators), RECT{x, 2, x + 60, 24}, true);
    m_vecLeft.push_back(x);
    x += 63;
    make(m_priceLines, kIdPriceLines, WM_TITLE_PRICE_LINES, Text(kTextPriceLines), RECT{x, 2, x + 70, 24}, true);
    m_vecLeft.push_back(x);
    int r = x + 73;
    // The side-panel, overflow and link positions given here are provisional. LayoutControls moves
    // the ones it shows once the tools' extent is known.
    make(m_leftPanel, kIdLeftPanel, WM_TITLE_LEFT_PANEL, CString(), RECT{r, 2, r + 22, 24}, false);
    m_leftPanel.button.SetTooltip(Text(kTextLeftPanel), 500);
    make(m_rightPanel, kIdRightPanel, WM_TITLE_RIGHT_PANEL, CString(), RECT{r, 2, r + 22, 24}, false);
    m_rightPanel.button.SetTooltip(Text(kTextRightPanel), 500);
    make(m_overflow, kIdOverflow, WM_TITLE_OVERFLOW, CString(), RECT{r, 2, r + 24, 26}, false);
    r += 63;
    make(m_link, kIdLink, WM_TITLE_LINK, CString(), RECT{r, 2, r + 24, 26}, false);
    m_link.button.m_bCheckMode = TRUE;
    m_link.button.SetTooltip(Text(kTextLinkTip), 500);
    pScreen->RegisterMessage(this, &m_nTitleMessage);
    CreateTools();
    // Must follow CreateTools, because the theme images are assigned by walking the tool lists.
    ApplySkin();
}

void CTitleWnd::CreateTools() {
    int x = m_nWidth;
    auto build = [&](const ToolRow* rows, std::size_t count, std::vector<std::unique_ptr<TitleTool>>& list) {
        list.clear();
        // Rows are taken from last to first while x moves left, and each tool is inserted at the
        // front, so the list ends in table order. The positions carry on from one list to the next
        // and hold only until the first layout.
        for (std::size_t i = count; i-- > 0;) {
            const ToolRow& row = rows[i];
            auto tool = std::make_unique<TitleTool>();
            tool->nMenuText = row.nMenuText;
            CVirtualButton& b = tool->button;
            b.m_nID = row.nID;
            // The bar is the handler of its tools, so their clicks come back here with the row's
            // nID.
            b.m_pHandler = this;
            b.m_nFrameCount = row.nStates;
            b.m_strTipText = GetToolTipText(row.nID);
            m_pScreen->AddWnd(&b, this, FALSE, RECT{x - 34, 0, x - 34 + kToolWidth, kToolHeight});
            x -= 34;
            list.insert(list.begin(), std::move(tool));
        }
    };
    build(kKLineTools, std::size(kKLineTools), m_lstKLineTools);
    build(kFenShiTools, std::size(kFenShiTools), m_lstFenShiTools);
    build(kTickTools, std::size(kTickTools), m_lstTickTools);
}

// The images of the side, overflow and link buttons and of the tools come from the current theme's folder, so a
// theme change loads them again (the dark theme's light strokes vanish on the light bar).
void CTitleWnd::ApplyThemeImages() {
    const CString imageDir = CConfig::GetInstance()->GetThemeImageDir();
    m_leftPanel.button.m_Image.SetImage(imageDir + u"Size_left.png", 3);
    m_rightPanel.button.m_Image.SetImage(imageDir + u"Size_right.png", 3);
    m_overflow.button.m_Image.SetImage(imageDir + u"kline-btn-list.png", 2);
    m_link.button.m_Image.SetImage(imageDir + u"kline-link.png", 2);
    auto apply = [&](const ToolRow* rows, std::vector<std::unique_ptr<TitleTool>>& list, bool bBitmaps) {
        for (std::size_t i = 0; i < list.size(); ++i) {
            const ToolRow& row = rows[i];
            CVirtualButton& b = list[i]->button;
            // The pointer is borrowed from the shared cache. It may be null, and the check below
            // then falls back to the bitmap for the two kinds that ask for it.
            b.m_pImage = SharedToolImage(imageDir + row.pszImage);
            // The bitmap is only ever drawn without the theme's image, so it is made only then.
            if (bBitmaps && !b.m_pImage && !b.m_bitmap.GetSafeHandle() && !MakeToolRows(row.nBitmap, b.m_bitmap))
                WriteLog(1, u"CTitleWnd: tool %d has neither an image nor bitmap %u", row.nID, row.nBitmap);
        }
    };
    apply(kKLineTools, m_lstKLineTools, false);
    apply(kFenShiTools, m_lstFenShiTools, true);
    apply(kTickTools, m_lstTickTools, true);
}

// The K-line and tick strips number the same tools differently, so ids are grouped in pairs such
// as 15 and 28. An unknown id gives an empty tip. UpdateLang calls this again to fetch the texts
// in the new language.
CString CTitleWnd::GetToolTipText(int nID) {
    switch (nID) {
    case 15:
    case 28:
        return Text(33412);
    case 16:
    case 29:
        return Text(33409);
    case 17:
    case 30:
        return Text(33403);
    case 18:
    case 31:
        return Text(33415);
    case 21:
    case 27:
    case 34:
        return Text(33406);
    case 26:
        return Text(33469);
    case 36:
        return Text(33448);
    default:
        return CString();
    }
}

// The result 0 means no picture, and MenuBitmap turns it into null so that the entry is left
// without a mark. Tool 36 takes this path.
UINT CTitleWnd::GetMenuBitmap(int nID) {
    switch (nID) {
    case 15:
    case 28:
        return 608;
    case 16:
    case 29:
        return 607;
    case 17:
    case 30:
        return 609;
    case 18:
    case 31:
        return 610;
    case 21:
    case 27:
    case 34:
        return 670;
    case 26:
        return 606;
    default:
        return 0;
    }
}

// Builds a two-row strip, normal state above the second state, with the 16 by 16 pictures centred
// in cells of the tool's size. Returns FALSE when the resource cannot be loaded, is smaller than
// one picture, or the target bitmap cannot be made.
BOOL CTitleWnd::MakeToolRows(UINT nBitmap, CBitmap& rows) {
    constexpr int cx = kToolWidth;
    constexpr int cy = kToolHeight;
    constexpr int kSide = 16;
    constexpr std::uint32_t kKey = 0xFFFF00FFu; // magenta, the button's transparent colour
    CBitmap pair;
    BITMAP info{};
    if (!pair.LoadBitmap(nBitmap) || !pair.GetBitmap(&info) || info.bmWidth < kSide || info.bmHeight < kSide)
        return FALSE;
    std::vector<std::uint32_t> source(static_cast<std::size_t>(info.bmWidth) * info.bmHeight);
    pair.GetBitmapBits(static_cast<DWORD>(source.size() * sizeof(std::uint32_t)), source.data());
    void* bits = nullptr;
    if (!rows.CreateDIBSection(cx, 2 * cy, &bits))
        return FALSE;
    auto* target = static_cast<std::uint32_t*>(bits);
    // The whole strip is filled with the key colour first, so the margin around each centred
    // picture counts as transparent.
    std::fill(target, target + static_cast<std::size_t>(cx) * 2 * cy, kKey);
    const int states = std::min(2, info.bmHeight / kSide);
    const int left = (cx - kSide) / 2;
    const int top = (cy - kSide) / 2;
    for (int row = 0; row < 2; ++row) {
        // A resource of one state repeats it in the second row: a height of 16 gives states = 1
        // and row 1 reads state 0. A height of 32 gives two states and each row reads its own.
        const int state = std::min(row, states - 1);
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) {
                const int tx = left + x;
                const int ty = row * cy + top + y;
                // The bounds check keeps a picture inside its own cell even if the tool size were
                // set below 16, when left or top would fall below zero or the far edge past the
                // cell.
                if (tx >= 0 && tx < cx && ty >= row * cy && ty < (row + 1) * cy)
                    target[static_cast<std::size_t>(ty) * cx + tx] =
                        source[static_cast<std::size_t>(state * kSide + y) * info.bmWidth + x];
            }
    }
    return TRUE;
}

CBitmap* CTitleWnd::MenuBitmap(UINT nID) {
    if (nID == 0)
        return nullptr;
    auto it = m_menuBitmaps.find(nID);
    if (it == m_menuBitmaps.end()) {
        // The entry is made before the load is tried, so a resource that fails to load is
        // remembered as an empty bitmap and not tried again. The menus refer to the bitmap held in
        // this map, so it has to outlive them.
        it = m_menuBitmaps.try_emplace(nID).first;
        CBitmap& mark = it->second;
        // The pictures stand on the magenta key colour: in the menu it is see-through, the menu's own face shows.
        if (mark.LoadBitmap(nID))
            if (std::uint32_t* bits = mark.GetBits()) {
                const std::size_t count = static_cast<std::size_t>(mark.GetWidth()) * mark.GetHeight();
                std::replace_if(
                    bits, bits + count, [](std::uint32_t p) { return (p & 0x00FFFFFFu) == 0x00FF00FFu; }, 0u);
            }
    }
    return it->second.GetSafeHandle() ? &it->second : nullptr;
}

std::vector<std::unique_ptr<TitleTool>>* CTitleWnd::ToolsOfKind(int nKind) {
    switch (nKind) {
    case 0:
        return &m_lstKLineTools;
    case 1:
        return &m_lstFenShiTools;
    case 2:
        return &m_lstTickTools;
    default:
        return nullptr;
    }
}

// The rectangle is in screen coordinates, as GetWindowRect gives it, and empty while the button
// has no window.
CRect CTitleWnd::GetLinkButtonRect() const {
    CRect rc(0, 0, 0, 0);
    if (m_link.button.GetSafeHwnd())
        m_link.button.GetWindowRect(&rc);
    return rc;
}

void CTitleWnd::UpdateToolChecks() {
    for (auto* list : {&m_lstKLineTools, &m_lstFenShiTools, &m_lstTickTools})
        for (auto& tool : *list) {
            // Tool 26 is the one that stays pressed, for as long as the drawing toolbar is shown.
            // Tools whose state already fits are skipped, which saves needless redraws.
            const BOOL on = tool->button.m_nID == 26 && m_bDrawToolBarShown;
            if (tool->button.m_bSelected == on)
                continue;
            tool->button.m_bSelected = on;
            if (m_pScreen)
                m_pScreen->InvalidateWnd(0, &tool->button, nullptr);
        }
}

HMENU CTitleWnd::BuildOverflowMenu() {
    const int kind = HostKind();
    const int n = m_nHiddenTools;
    CMenu menu;
    menu.CreatePopupMenu();
    if (auto* list = ToolsOfKind(kind)) {
        // The constants are the list sizes plus three: 2 + 3 for time-share, 7 + 3 for K-line and
        // tick. The result is the index of the first hidden tool, so seven tools with n = 4 give 6
        // and just the last one is listed. Adding a row to a tool table means adjusting these
        // numbers too.
        const int first = (kind == 1 ? 5 : 10) - n;
        for (int i = 0; i < static_cast<int>(list->size()); ++i) {
            if (i < first)
                continue;
            const TitleTool& tool = *(*list)[static_cast<std::size_t>(i)];
            const int id = tool.button.m_nID;
            CString caption = LoadResText(tool.nMenuText);
            if (id == 21 || id == 27 || id == 34)
                caption = Text(33406);
            else if (id == 16 || id == 29)
                caption = kind == 1 ? caption : Text(33409);
            else if (id == 15 || id == 28)
                caption = kind == 1 ? caption : Text(33412);
            else if (id == 18 && kind == 0)
                caption = Text(33415);
            else if (id == 36 && kind == 2)
                caption = Text(33448);
            // Entries carry the id plus one, which ShowOverflowMenu takes off again: tool 21 is
            // entry 22. The link's entry 26 below thus becomes id 25, and the side panels' 38 and
            // 39 become 37 and 38.
            menu.AppendMenu(MF_STRING, static_cast<UINT_PTR>(id + 1), caption);
            if (CBitmap* mark = MenuBitmap(GetMenuBitmap(id)))
                menu.SetMenuItemBitmaps(static_cast<UINT>(id + 1), MF_BYCOMMAND, mark, mark);
        }
    }
    if (n >= 3)
        menu.AppendMenu(MF_STRING, 26, Text(33463));
    if (n >= 1) {
        // The side-panel buttons' entries read as their buttons ("左缩进", "右缩进"); text 33442 names the drawing
        // tools, whose entry is already above.
        menu.AppendMenu(MF_STRING, 38, Text(kTextLeftPanel));
        menu.AppendMenu(MF_STRING, 39, Text(kTextRightPanel));
    }
    // A drop-down the bar has no room for is here under its caption, with its own entries.
    const std::vector<TitleButton*> dropDowns = DropDownsOfKind(kind);
    // Drop-downs leave the bar from the right, so the hidden ones are the last in the list. With
    // four drop-downs and one hidden the loop starts at 3, the price lines.
    const int firstHidden = static_cast<int>(dropDowns.size()) - m_nHiddenDropDowns;
    for (int i = std::max(0, firstHidden); i < static_cast<int>(dropDowns.size()); ++i) {
        TitleButton& b = *dropDowns[static_cast<std::size_t>(i)];
        HMENU sub = &b == &m_period       ? BuildPeriodMenu(kPeriodEntryBase)
                    : &b == &m_style      ? BuildStyleMenu()
                    : &b == &m_indicators ? BuildIndicatorMenu()
                                          : BuildPriceLineMenu();
        if (!sub)
            continue;
        CString caption;
        b.button.GetWindowText(caption);
        // Appended as a pop-up, the submenu now belongs to this menu and is destroyed along with
        // it.
        menu.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(sub), caption);
    }
    // Null tells the caller that there is nothing to show; the empty menu stays with the local
    // object.
    if (menu.GetMenuItemCount() == 0)
        return nullptr;
    return menu.Detach();
}

void CTitleWnd::ShowOverflowMenu() {
    CMenu menu;
    if (!m_pScreen || !menu.Attach(BuildOverflowMenu()))
        return;
    POINT pt = m_pScreen->WndToClient(this, POINT{m_nWidth - 30, m_nHeight});
    m_pScreen->ClientToScreen(&pt);
    const int r = static_cast<int>(menu.TrackPopupMenu(TPM_RETURNCMD | TPM_NONOTIFY, pt.x, pt.y, m_pScreen));
    // The ranges are tested in this order for a reason. Period entries sit above 200, so 209 is
    // command 9. Style commands also exceed 100, so they must be caught before the general branch
    // that posts to the host. What is left is a button's entry, and 0 means the menu was closed
    // without a choice.
    if (r > kPeriodEntryBase && r <= kPeriodEntryBase + kPeriodEntries) {
        PickPeriod(r - kPeriodEntryBase);
    } else if (std::any_of(kStyles.begin(), kStyles.end(), [r](const StyleEntry& e) { return e.nCommand == r; })) {
        PickStyle(r);
    } else if (r > kLastOverflowButtonEntry) {
        // An entry of a drop-down's menu: the chart host takes it as it takes it from the drop-down.
        if (m_pHost && m_pHost->GetSafeHwnd())
            m_pHost->PostMessage(WM_COMMAND, static_cast<WPARAM>(r), 0);
    } else if (r != 0) {
        OnButtonClick(r - 1);
    }
}

void CTitleWnd::OnSize(int cx, int cy) {
    m_nWidth = cx;
    m_nHeight = cy;
    Relayout();
}

void CTitleWnd::OnDraw(int nLayer, CDC* pDC) {
    if (nLayer != 0)
        return;
    pDC->FillSolidRect(0, 0, m_nWidth, m_nHeight, CColorManager::GetInstance()->GetColor(kBackgroundEntry));
}

void CTitleWnd::OnUserMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_TITLE_DRAW_TOOL)
        OnButtonClick(26);
    else if (message == WM_TITLE_REFRESH && m_pHost && m_pHost->GetSafeHwnd())
        m_pHost->PostMessage(WM_USER + 1, KLV_CODE_REFRESH_ONE, m_pHost->m_nCodeId);
}

// The messages are looked at on their way through. The FALSE lets them continue to their normal
// target.
BOOL CTitleWnd::PreTranslateMessage(MSG* pMsg) {
    OnUserMessage(pMsg->message, pMsg->wParam, pMsg->lParam);
    return FALSE;
}

// Finds the smallest stage of hiding at which the bar's right part fits. It reads m_nToolsLeft, so
// LayoutControls has to set that before the call. A kind without a tool list gives 0.
int CTitleWnd::CountHiddenTools() {
    auto* list = ToolsOfKind(HostKind());
    if (!list)
        return 0;
    const int size = static_cast<int>(list->size());
    // Stage 0 shows everything, 2 hides both side-panel buttons, 3 the link as well, and each
    // further step one more tool from the right. Stage 1 is skipped because the side-panel buttons
    // go together. With seven tools, stage 5 leaves 7 + 3 - 5 = 5.
    for (int n = 0; n < size + 3; n += n == 0 ? 2 : 1) {
        const int shown = n < 3 ? size : size + 3 - n;
        int x = m_nToolsLeft + shown * kToolPitch;
        if (n < 3)
            x += kToolPitch; // the link
        // At stage 0 the tools and the link must end where the left panel button begins, at width
        // - 70; later stages need room for the overflow button instead. With tools starting at
        // 441, seven of them and the link end at 441 + 175 + 25 = 641, so stage 0 needs a width of
        // 710.
        if (n < 1 ? x - 1 <= m_nWidth - 70 : x + kToolWidth <= m_nWidth)
            return n;
    }
    // Nothing fits with even one tool shown. LayoutControls compares against this value to decide
    // whether drop-downs have to go as well.
    return size + 3;
}

// The order is left to right and must match the rights list in LayoutControls, because both are
// indexed with the same hidden count. Only the K-line kind has the style button.
std::vector<TitleButton*> CTitleWnd::DropDownsOfKind(int nKind) {
    if (nKind == 0)
        return {&m_period, &m_style, &m_indicators, &m_priceLines};
    return {&m_period, &m_indicators, &m_priceLines};
}

void CTitleWnd::LayoutControls() {
    const int kind = HostKind();
    // Without a known kind or the five left edges nothing is moved.
    if (kind < 0 || kind > 2 || m_vecLeft.size() < 5) {
        m_nHiddenTools = CountHiddenTools();
        return;
    }
    // The drop-downs side by side from the period's, each as wide as its caption of the language needs; the tools
    // follow the price lines.
    const int period = DropDownWidth(m_period.button, m_font, 70);
    const int style = DropDownWidth(m_style.button, m_font, 73);
    const int indicators = DropDownWidth(m_indicators.button, m_font, 60);
    const int priceLines = DropDownWidth(m_priceLines.button, m_font, 60);
    // The edges chain from the period's fixed 166. At the usual widths, style starts at 166 + 70 +
    // 3 = 239 and indicators at 239 + 73 + 3 = 315.
    m_vecLeft[2] = m_vecLeft[1] + period + kButtonGap;
    m_vecLeft[3] = m_vecLeft[2] + style + kButtonGap;
    std::vector<int> rights; // the right edges of DropDownsOfKind, left to right
    if (kind == 0) {
        m_vecLeft[4] = m_vecLeft[3] + indicators + kButtonGap;
        Place(m_indicators, RECT{m_vecLeft[3], 2, m_vecLeft[3] + indicators, 24});
        Place(m_priceLines, RECT{m_vecLeft[4], 2, m_vecLeft[4] + priceLines, 24});
        rights = {m_vecLeft[1] + period, m_vecLeft[2] + style, m_vecLeft[3] + indicators, m_vecLeft[4] + priceLines};
    } else {
        // No style button: the indicators take its place, the price lines stay beside it.
        const int priceLinesLeft = m_vecLeft[2] + std::max(style, indicators) + kButtonGap;
        Place(m_indicators, RECT{m_vecLeft[2], 2, m_vecLeft[2] + indicators, 24});
        Place(m_priceLines, RECT{priceLinesLeft, 2, priceLinesLeft + priceLines, 24});
        rights = {m_vecLeft[1] + period, m_vecLeft[2] + indicators, priceLinesLeft + priceLines};
        m_vecLeft[4] = priceLinesLeft + priceLines + kButtonGap;
    }
    Place(m_period, RECT{m_vecLeft[1], 2, m_vecLeft[1] + period, 24});
    Place(m_style, RECT{m_vecLeft[2], 2, m_vecLeft[2] + style, 24});
    // With every tool in the overflow menu and still no room for its button, the drop-downs follow them from the
    // right; then the product's narrows (its caption cut, its full name in its tip).
    constexpr int kProductLeft = 3;
    constexpr int kProductWidth = 160;
    constexpr int kProductLeast = 24;
    m_nHiddenDropDowns = 0;
    // First try with all drop-downs on the bar. K-line at the usual widths has its price lines at
    // 378 to 438, so the tools start at 441.
    m_nToolsLeft = rights.back() + kButtonGap;
    int n = CountHiddenTools();
    const int most = static_cast<int>(ToolsOfKind(kind)->size()) + 3;
    while (n == most && m_nToolsLeft + kToolWidth > m_nWidth && m_nHiddenDropDowns < static_cast<int>(rights.size())) {
        ++m_nHiddenDropDowns;
        const std::size_t last = rights.size() - static_cast<std::size_t>(m_nHiddenDropDowns);
        // Each round gives the tools the place after the last drop-down that remains. Hiding the
        // price lines moves the start from 441 to 378; when none remains it falls back to the
        // product's right edge, 163 + 3 = 166.
        m_nToolsLeft = (last > 0 ? rights[last - 1] : kProductLeft + kProductWidth) + kButtonGap;
    }
    int productRight = kProductLeft + kProductWidth;
    if (m_nHiddenDropDowns == static_cast<int>(rights.size())) {
        // The product button gives way last, and its right edge stays between 27 and 163, so it
        // keeps at least 24 pixels. The overflow button gets the room that is freed.
        productRight = std::clamp(m_nWidth - kToolWidth - kButtonGap, kProductLeft + kProductLeast, productRight);
        m_nToolsLeft = productRight + kButtonGap;
    }
    Place(m_product, RECT{kProductLeft, 2, productRight, 24});
    // Counted again because a hidden drop-down can free more than the overflow button needs, and
    // then some tools fit back on the bar.
    n = CountHiddenTools();
    m_nHiddenTools = n;
    int x = m_nToolsLeft;
    if (auto* list = ToolsOfKind(kind)) {
        // Starting at n - 3 makes the test below pass for the first size + 3 - n tools. With seven
        // tools and n = 4, j runs from 1 to 7 and the last tool is left out. ShowToolsForKind
        // counts the same way and must stay in step.
        int j = n - 3;
        for (auto& tool : *list) {
            if (j < static_cast<int>(list->size())) {
                m_pScreen->MoveWnd(&tool->button, RECT{x, 0, x + kToolWidth, kToolHeight});
                x += kToolPitch;
            }
            ++j;
        }
    }
    if (n < 3) {
        Place(m_link, RECT{x, 0, x + 24, 24});
        x += kToolPitch;
    }
    if (n < 1) {
        Place(m_leftPanel, RECT{m_nWidth - 70, 0, m_nWidth - 48, 22});
        Place(m_rightPanel, RECT{m_nWidth - 47, 0, m_nWidth - 25, 22});
    }
    // A bar too narrow even for the product's keeps its overflow button at its right end, inside the bar.
    if (n > 0) {
        const int left = std::max(0, std::min(x, m_nWidth - kToolWidth));
        Place(m_overflow, RECT{left, 0, left + kToolWidth, 22});
    }
}

void CTitleWnd::ShowToolsForKind(int nKind) {
    if (nKind != 0 && nKind != 1 && nKind != 2)
        return;
    const int n = m_nHiddenTools;
    // The tools of the three kinds share the same stretch of the bar, so all are hidden before the
    // current kind's are shown.
    for (auto* list : {&m_lstKLineTools, &m_lstFenShiTools, &m_lstTickTools})
        for (auto& tool : *list)
            m_pScreen->ShowWnd(&tool->button, FALSE);
    if (auto* list = ToolsOfKind(nKind)) {
        int j = n - 3;
        for (auto& tool : *list)
            m_pScreen->ShowWnd(&tool->button, j++ < static_cast<int>(list->size()));
    }
    // This comes before the loop over the drop-downs, which may hide the style button again on a
    // K-line bar too narrow for it.
    Show(m_style, nKind == 0);
    const std::vector<TitleButton*> dropDowns = DropDownsOfKind(nKind);
    const int shownDropDowns = static_cast<int>(dropDowns.size()) - m_nHiddenDropDowns;
    for (int i = 0; i < static_cast<int>(dropDowns.size()); ++i)
        Show(*dropDowns[static_cast<std::size_t>(i)], i < shownDropDowns);
    Show(m_link, n < 3);
    Show(m_leftPanel, n < 1);
    Show(m_rightPanel, n < 1);
    Show(m_overflow, n >= 1);
}

// The order matters: LayoutControls sets the two hidden counts and ShowToolsForKind shows or hides
// the buttons by them.
void CTitleWnd::Relayout() {
    LayoutControls();
    ShowToolsForKind(HostKind());
}

void CTitleWnd::UpdateButtons() {
    // The hidden-tool count and the places depend on the chart kind: a new kind is laid out, not only shown.
    Relayout();
    UpdateToolChecks();
    if (m_pScreen)
        m_pScreen->InvalidateWnd(0, this, nullptr);
    // A host state word other than 0 means that the chart is linked. ChooseProduct tests the same
    // word before it passes a product on to other charts.
    m_link.button.m_bChecked = m_pHost && m_pHost->m_nStateWord != 0;
    if (m_link.button.GetSafeHwnd())
        m_link.button.InvalidateRect(nullptr, FALSE);
}

void CTitleWnd::ApplySkin() {
    ApplyThemeImages();
    const bool light = CConfig::GetInstance()->IsWhiteTheme();
    for (TitleButton* b : {&m_product, &m_period, &m_style, &m_indicators, &m_priceLines, &m_leftPanel, &m_rightPanel,
                           &m_overflow, &m_link}) {
        CPngButtonEx& btn = b->button;
        btn.m_clrText = light ? RGB(0, 0, 0) : RGB(255, 255, 255);
        btn.m_clrDisabledText = btn.m_clrText;
        btn.m_clrBk = light ? RGB(255, 255, 255) : RGB(26, 26, 26);
        btn.m_clrPressedBk = light ? RGB(245, 245, 245) : RGB(20, 20, 20);
        btn.m_clrArrowFill = light ? RGB(0, 0, 0) : RGB(255, 255, 255);
        btn.m_clrArrowLine = light ? RGB(100, 100, 100) : RGB(200, 200, 200);
        // The old brush is released before a new one is made, since this runs again at each theme
        // change and the object can hold just one handle.
        btn.m_brFrame.DeleteObject();
        btn.m_brFrame.CreateSolidBrush(light ? RGB(185, 196, 203) : RGB(76, 76, 76));
        if (btn.GetSafeHwnd())
            btn.Invalidate(TRUE);
    }
}

void CTitleWnd::UpdateLang() {
    if (m_pScreen)
        m_pScreen->InvalidateWnd(0, this, nullptr);
    for (auto* list : {&m_lstFenShiTools, &m_lstKLineTools, &m_lstTickTools})
        for (auto& tool : *list)
            tool->button.m_strTipText = GetToolTipText(tool->button.m_nID);
    m_link.button.SetTooltip(Text(kTextLinkTip), 500);
    m_leftPanel.button.SetTooltip(Text(kTextLeftPanel), 500);
    m_rightPanel.button.SetTooltip(Text(kTextRightPanel), 500);
    // The name is looked up by the current product's code. An unknown code leaves it empty and
    // clears the caption, until the rebuild in ShowProductMenu below names the host's product
    // again.
    const int nid = m_product.nCurrent;
    CString name;
    SymbolInfo info;
    if (CData::GetInstance()->m_dict.GetCodeInfo(nid, info)) {
        CTradeData* trade = CTradeData::GetInstance();
        const std::string code = UnpackShortCode(static_cast<std::uint32_t>(nid));
        if (TradeProduct* product = trade->FindProductInfo(code))
            name = trade->GetSymbolShowName(product->strTradeCode);
    }
    WriteLog(1, u"CTitelWnd:UpdateLang nid=%d, name=%s", nid, name);
    SetCaption(m_product, name);
    // This refills the period captions in the new language before the label is picked from them.
    UpdatePeriodLabel();
    ShowStyleMenu(true);
    ShowProductMenu(true);
    SetCaption(m_indicators, Text(kTextIndicators));
    SetCaption(m_priceLines, Text(kTextPriceLines));
}

// ---- tool dispatcher -----------------------------------------------------------------------------------------

void CTitleWnd::OnButtonClick(int nID) {
    // The overflow button is handled before the host check, because its menu is built from the bar
    // itself. Everything after it acts on a chart and needs the host.
    if (nID == 0 || nID == static_cast<int>(kIdOverflow)) {
        ShowOverflowMenu();
        return;
    }
    if (!m_pHost)
        return;
    CUserUsageHabit* habit = CUserUsageHabit::GetInstance();
    switch (nID) {
    case 12:
    case 13:
        m_pHost->SwitchChart(nID == 12 ? 1 : 2);
        // The choice is stored per chart section under the same key as the fixed periods, so 12
        // and 13 share one setting with 1 to 11.
        habit->SetChartSlotInt(m_pHost->m_nSection, u"MinuteType", nID);
        return;
    case kCustomCommand:
        // Posted, not sent, so the dialog opens after PickPeriod has finished setting its caption.
        // The custom choice is not stored in the usage habits here.
        m_pHost->PostMessage(WM_COMMAND, kCommandCustomDialog, 0);
        return;
    case 15:
        if (m_pKLine)
            m_pKLine->ScrollHalfPageRight();
        return;
    case 16:
        if (m_pKLine)
            m_pKLine->ScrollHalfPageLeft();
        return;
    // The magnifiers do what they are named: "放大" (17, 30) widens the bars as the up key does, "缩小" (18, 31)
    // narrows them.
    case 17:
        if (m_pKLine)
            m_pKLine->ZoomIn();
        return;
    case 18:
        if (m_pKLine)
            m_pKLine->ZoomOut();
        return;
    case 21:
        if (m_pKLine)
            m_pKLine->OnLButtonDblClk(0, 0);
        return;
    case 25:
        // This is the message the link button itself is created with, so a pick from the overflow
        // menu takes the same path as a click. The two side panels below work alike.
        m_pHost->m_screen.PostMessage(WM_TITLE_LINK, 0, 0);
        return;
    case 26:
        m_pHost->PostMessage(WM_COMMAND, kCommandPalette, 0);
        return;
    case 27:
        if (m_pFenShi)
            m_pFenShi->OnLButtonDblClk(0, 0);
        return;
    case 28:
        if (m_pTick)
            m_pTick->ScrollNewerPage();
        return;
    case 29:
        if (m_pTick)
            m_pTick->ScrollOlderPage();
        return;
    case 30:
        if (m_pTick)
            m_pTick->ZoomIn();
        return;
    case 31:
        if (m_pTick)
            m_pTick->ZoomOut();
        return;
    case 34:
        if (m_pTick)
            m_pTick->OnLButtonDblClk(0, 0);
        return;
    case 36:
        // The chart tool strip's own position button sends the same.
        if (auto* view = dynamic_cast<IMainView*>(m_pHost->GetParent()))
            if (const HWND strip = view->GetToolStripWnd(); strip && ::IsWindow(strip))
                ::PostMessage(strip, WM_USER + 104, 0, 0);
        return;
    case 37:
        m_pHost->m_screen.PostMessage(WM_TITLE_LEFT_PANEL, 0, 0);
        return;
    case 38:
        m_pHost->m_screen.PostMessage(WM_TITLE_RIGHT_PANEL, 0, 0);
        return;
    default:
        break;
    }
    // Ids that are no period command give 0 and are ignored. Command 9 on a tick chart first
    // switches to the K-line chart, then sets the day period, then stores the choice.
    if (const int period = PeriodOfCommand(nID)) {
        if (m_pHost->GetChartKind() != 0)
            m_pHost->SwitchChart(0);
        if (m_pKLine)
            m_pKLine->SetPeriod(period, TRUE);
        habit->SetChartSlotInt(m_pHost->m_nSection, u"MinuteType", nID);
    }
}

// ---- indicator drop-down -----------------------------------------------------------------------------------------

HMENU CTitleWnd::BuildIndicatorMenu() {
    // The kind check also ensures a host, since the kind is -1 without one; the parent lookup
    // further down relies on that.
    const int kind = HostKind();
    if (kind < 0 || kind > 2)
        return nullptr;
    // The K-line chart's entries sit in entry 10 of menu 105, the time-share and tick charts' in entry 5 of 183.
    CMenu* owner = LoadLangMenu(static_cast<WORD>(kind == 0 ? 105 : 183));
    CMenu* popup = owner ? owner->GetSubMenu(0) : nullptr;
    const int entry = kind == 0 ? 10 : 5;
    CMenu* target = popup ? popup->GetSubMenu(entry) : nullptr;
    if (!target)
        return nullptr;
    CTextRes* texts = CTextRes::GetInstance();
    auto text = [texts](UINT n) { return texts ? texts->LoadStringW(n, 1) : CString(); };
    const auto* view = dynamic_cast<const IMainView*>(m_pHost->GetParent());
    if (kind == 0) {
        ::BuildIndicatorMenu(target, 0, 1, 0, text(6068), nullptr);
        ::BuildIndicatorMenu(target, 1, 0, 0, text(6069), nullptr);
        ::BuildIndicatorMenu(target, 2, 0, 1, text(6070), nullptr);
        // The page entries come from the main view and are left out when the host's parent is not
        // one.
        if (view)
            view->BuildPageMenu(target, 3, nullptr);
    } else {
        const std::list<CString>& list = kind == 1 ? g_lstFenShiIndicators : g_lstTickIndicators;
        const std::vector<CString> names(list.begin(), list.end());
        ::BuildIndicatorMenu(target, 0, 0, 0, text(6069), &names);
        ::BuildIndicatorMenu(target, 1, 0, 1, text(6070), &names);
        if (view)
            view->BuildPageMenu(target, 2, &names);
    }
    // The pop-up is taken out of the language table's menu and handed on.
    const HMENU result = popup->GetSubMenuHandle(entry);
    // The handle is read before this call, because the position no longer leads to the pop-up
    // afterwards. RemoveMenu detaches it without destroying it, so the caller now owns it.
    popup->RemoveMenu(static_cast<UINT>(entry), MF_BYPOSITION);
    return result;
}

void CTitleWnd::ShowIndicatorMenu() {
    if (!m_pHost || !m_pHost->GetSafeHwnd() || !m_indicators.button.GetSafeHwnd())
        return;
    CMenu menu;
    if (!menu.Attach(BuildIndicatorMenu()))
        return;
    CRect rc;
    m_indicators.button.GetWindowRect(&rc);
    // With no return flag the choice goes to the host as WM_COMMAND. ShowOverflowMenu posts the
    // same message for the same entries, so the host sees no difference.
    menu.TrackPopupMenu(0, rc.left, rc.bottom + 1, m_pHost);
}

// ---- price-line drop-down ---------------------------------------------------------------------------------------

HMENU CTitleWnd::BuildPriceLineMenu() {
    // The language table's menu, in the interface's language; its pop-up is taken out of it and handed on.
    CMenu* owner = LoadLangMenu(kPriceLineMenu);
    // The pop-up is ticked by command id, trimmed to the chart kind and then detached from its
    // owner, and the caller must destroy it. Null means the language table has no such menu.
    CMenu* popup = owner ? owner->GetSubMenu(0) : nullptr;
    if (!popup)
        return nullptr;
    const ChartLineFlags& lines = GetChartLineFlags();
    auto tick = [popup](UINT id, BOOL on) {
        popup->CheckMenuItem(id, MF_BYCOMMAND | (on ? MF_CHECKED : MF_UNCHECKED));
    };
    tick(40012, lines.bBidLine);
    tick(40013, lines.bAskLine);
    tick(40015, lines.bDealAverageLine);
    // The trade lines are ticked as this chart shows them.
    tick(40023, m_pHost ? m_pHost->m_tradeLines.m_bShowPositionLines != 0 : lines.bDealLine);
    popup->DeleteMenu(40014, MF_BYCOMMAND);
    popup->DeleteMenu(40016, MF_BYCOMMAND);
    // Time-share and tick charts keep just the bid and ask lines of the ticked entries; the trade
    // lines and the average line remain for the K-line chart.
    if (HostKind() != 0) {
        popup->DeleteMenu(40023, MF_BYCOMMAND);
        popup->DeleteMenu(40015, MF_BYCOMMAND);
    }
    const HMENU result = owner->GetSubMenuHandle(0);
    owner->RemoveMenu(0, MF_BYPOSITION);
    return result;
}

void CTitleWnd::ShowPriceLineMenu() {
    if (!m_pHost || !m_pHost->GetSafeHwnd() || !m_priceLines.button.GetSafeHwnd())
        return;
    CMenu menu;
    if (!menu.Attach(BuildPriceLineMenu()))
        return;
    CRect rc;
    m_priceLines.button.GetWindowRect(&rc);
    menu.TrackPopupMenu(0, rc.left, rc.bottom + 1, m_pHost);
}

// ---- period and style selectors --------------------------------------------------------------------------------

HMENU CTitleWnd::BuildPeriodMenu(int nBase) {
    // Fills m_mapPeriodItems along with the menu. SetKLinePeriodLabel takes its captions from that
    // map, so this has to run once before it and again after a language change.
    m_mapPeriodItems.clear();
    CMenu menu;
    menu.CreatePopupMenu();
    for (int command = 1; command <= kPeriodEntries; ++command) {
        const CString caption = PeriodCaption(command);
        // The base shifts the command ids but not the map's keys. With base 200 the day entry is
        // 209, yet its caption is still stored under 9.
        menu.AppendMenu(MF_STRING | (command == m_period.nCurrent ? MF_CHECKED : 0u),
                        static_cast<UINT_PTR>(command + nBase), caption);
        m_mapPeriodItems[command] = caption;
    }
    return menu.Detach();
}

void CTitleWnd::ShowPeriodMenu(bool bRelabelOnly) {
    CMenu menu;
    // The menu is built even when only the label is wanted, since building it refreshes the
    // captions used below.
    menu.Attach(BuildPeriodMenu(0));
    if (bRelabelOnly) {
        auto it = m_mapPeriodItems.find(m_period.nCurrent);
        SetCaption(m_period, it == m_mapPeriodItems.end() ? CString() : it->second);
        return;
    }
    if (!m_period.button.GetSafeHwnd() || !m_pScreen)
        return;
    CRect rc;
    m_period.button.GetWindowRect(&rc);
    const int r =
        static_cast<int>(menu.TrackPopupMenu(TPM_RETURNCMD | TPM_NONOTIFY, rc.left, rc.bottom + 1, m_pScreen, nullptr));
    if (r != 0)
        PickPeriod(r);
}

void CTitleWnd::PickPeriod(int r) {
    // The action runs first and the label after it, so a caption set while the chart switches is
    // overwritten with the entry that was picked. For the custom entry the label stands until the
    // chart reports its own period.
    OnButtonClick(r);
    m_period.Take(r, r);
    SetCaption(m_period, PeriodCaption(r));
}

void CTitleWnd::UpdatePeriodLabel() {
    // Must come before SetKLinePeriodLabel, which reads the captions this call rebuilds.
    ShowPeriodMenu(true);
    switch (HostKind()) {
    case 0:
        if (m_pKLine) {
            SetKLinePeriodLabel(m_pKLine->m_nPeriod, m_pKLine->GetCustomN());
            SetKlineTypeLabel(m_pKLine->m_nKlineType); // the style box names what the chart draws
        }
        break;
    case 1:
        SetCaption(m_period, Text(kTextTimeShare));
        m_period.Take(12, 12);
        break;
    case 2:
        SetCaption(m_period, Text(kTextTick));
        m_period.Take(13, 13);
        break;
    default:
        break;
    }
}

// Names the box after the chart's period without touching the chart. A custom one is written as
// number and unit, such as 7 followed by the text for minutes; a code of neither sort gives an
// empty caption.
void CTitleWnd::SetKLinePeriodLabel(int nPeriod, int nCount) {
    const int c = m_period.nCurrent == -1 ? 0 : m_period.nCurrent;
    CString custom;
    if (nPeriod == PERIOD_NMINUTES)
        custom.Format(u"%d%s", nCount, Text(kTextMinutes));
    else if (nPeriod == PERIOD_NHOURS)
        custom.Format(u"%d%s", nCount, Text(kTextHours));
    else if (nPeriod == PERIOD_NDAYS)
        custom.Format(u"%d日", nCount);
    // The chart's period names the box, whatever entry the drop-down last had (自定义 cancelled included).
    if (const int k = PeriodCommandOf(nPeriod)) {
        m_period.Take(k, k);
        auto it = m_mapPeriodItems.find(k);
        if (it != m_mapPeriodItems.end())
            SetCaption(m_period, it->second);
        return;
    }
    // Current 0 matches no entry, so the menu shows no tick for a custom period, and the previous
    // command is kept beside it. After day and then 7 minutes, nCurrent is 0 and nPrevious is 9.
    m_period.nCurrent = 0;
    m_period.nPrevious = c;
    SetCaption(m_period, custom);
}

void CTitleWnd::SelectPeriodCommand(int nCommand) {
    // The custom entry, 14, is refused because it opens a dialog and does not select a period by
    // itself.
    if (nCommand < 1 || nCommand > 13)
        return;
    const CString caption = PeriodCaption(nCommand);
    OnButtonClick(nCommand);
    m_period.Take(nCommand, nCommand);
    SetCaption(m_period, caption);
}

HMENU CTitleWnd::BuildStyleMenu() {
    CMenu menu;
    menu.CreatePopupMenu();
    for (const StyleEntry& e : kStyles)
        menu.AppendMenu(MF_STRING | (e.nCommand == m_style.nCurrent ? MF_CHECKED : 0u),
                        static_cast<UINT_PTR>(e.nCommand), Text(e.nText));
    return menu.Detach();
}

void CTitleWnd::ShowStyleMenu(bool bRelabelOnly) {
    if (bRelabelOnly) {
        CString current;
        for (const StyleEntry& e : kStyles)
            if (e.nCommand == m_style.nCurrent)
                current = Text(e.nText);
        SetCaption(m_style, current);
        return;
    }
    CMenu menu;
    if (!m_style.button.GetSafeHwnd() || !m_pScreen || !menu.Attach(BuildStyleMenu()))
        return;
    CRect rc;
    m_style.button.GetWindowRect(&rc);
    const int r =
        static_cast<int>(menu.TrackPopupMenu(TPM_RETURNCMD | TPM_NONOTIFY, rc.left, rc.bottom + 1, m_pScreen, nullptr));
    if (r != 0)
        PickStyle(r);
}

// An unknown command changes nothing. Otherwise the table position becomes the chart's style, so
// 33473 sets style 2; the label is updated even when no K-line chart is attached.
void CTitleWnd::PickStyle(int nCommand) {
    for (std::size_t i = 0; i < kStyles.size(); ++i)
        if (kStyles[i].nCommand == nCommand) {
            m_style.Take(nCommand, nCommand);
            SetCaption(m_style, Text(kStyles[i].nText));
            if (m_pKLine)
                m_pKLine->SetKlineType(static_cast<int>(i));
        }
}

// The way back from the chart to the label: it sets the tick and caption but does not call
// SetKlineType, so a chart that reports its style does not trigger itself.
void CTitleWnd::SetKlineTypeLabel(int nStyle) {
    if (nStyle < 0 || nStyle >= static_cast<int>(kStyles.size()))
        return;
    const StyleEntry& e = kStyles[static_cast<std::size_t>(nStyle)];
    m_style.Take(e.nCommand, e.nCommand);
    SetCaption(m_style, Text(e.nText));
}

// ---- product selector ------------------------------------------------------------------------------------------

namespace {

constexpr int kWatchList = 255;
constexpr int kLateCategory = 525059;
constexpr UINT kTextWatchList = 60066;

// Category 525059 is left out of the range on purpose of its own rule: its products are sorted by
// code, and BuildProductMenu moves it towards the end.
bool SortedByMarketList(int key) {
    return key == 525058 || (key >= 525060 && key <= 525063);
}

// The trade product of a code, by its code text; null when the trade data has none.
TradeProduct* ProductOf(int nCode) {
    return CTradeData::GetInstance()->FindProductInfo(UnpackShortCode(static_cast<std::uint32_t>(nCode)));
}

} // namespace

// Reads blockid1, blockid2 and so on until one is missing or 0, so a gap in the numbering ends the
// list. A category is skipped when its blockshow is 0 or it has no tradable code; the watch list
// is exempt from the second test.
void CTitleWnd::LoadBlockConfig() {
    CClientConfig* config = CClientConfig::GetInstance();
    for (int n = 1;; ++n) {
        CString key;
        key.Format(u"%s%d", u"blockid", n);
        const int id = config->GetIniInt(u"BLOCK", key.GetString(), 0);
        if (id == 0)
            break;
        key.Format(u"%s%d", u"blockshow", n);
        if (config->GetIniInt(u"BLOCK", key.GetString(), 1) == 0)
            continue;
        if (id != kWatchList && CData::GetInstance()->m_fenlei.CountTradableCodes(id & 0xFFFFFF) < 1)
            continue;
        // An existing category keeps its products, because try_emplace does nothing for a key
        // already present. That lets UpdateProduct call this repeatedly without emptying the
        // lists.
        m_mapByCode.try_emplace(id);
        m_mapBySort.try_emplace(id);
    }
}

void CTitleWnd::RebuildProductLists() {
    // The contents go but the keys stay, as they say which categories may be filled.
    for (auto& entry : m_mapByCode)
        entry.second.clear();
    for (auto& entry : m_mapBySort)
        entry.second.clear();
    const int company = CClientConfig::GetInstance()->GetConfigInt(1);
    CData* data = CData::GetInstance();
    CTradeData* trade = CTradeData::GetInstance();
    std::vector<SymbolInfo> symbols;
    {
        // The symbols are copied under the lock and filtered after it is released, so the
        // dictionary is not blocked during the name and quote lookups.
        CMyLock lock(&data->m_dict.m_lock);
        for (const auto& entry : data->m_dict.m_mapSymbols)
            if (entry.second)
                symbols.push_back(*entry.second);
    }
    std::map<int, std::map<int, int>> marketLists;
    for (const SymbolInfo& info : symbols) {
        // One common bit in the low eight is enough: a value of 1 keeps a mask of 3 and drops a
        // mask of 6. A value of 0 drops every symbol here and leaves just the watch list to be
        // filled.
        if ((company & 0xFF & static_cast<int>(info.nClientMask & 0xFF)) == 0)
            continue;
        TradeProduct* product = ProductOf(info.nCodeId);
        if (!product)
            continue;
        CKBItem status;
        if (trade->GetQuoteStatus(info.nCodeId, status) && status.m_nShow == 0)
            continue;
        const CString name = trade->GetSymbolShowName(product->strTradeCode);
        const int key = static_cast<int>(KindWordOf(info));
        int sort = info.nCodeId;
        if (SortedByMarketList(key)) {
            // Each market list is fetched once per rebuild and then reused. A code missing from it
            // keeps its own number as the sort value.
            auto it = marketLists.find(key);
            if (it == marketLists.end())
                it = marketLists.emplace(key, data->GetMarketList(key)).first;
            if (auto pos = it->second.find(info.nCodeId); pos != it->second.end())
                sort = pos->second;
        }
        // Looked up with find, so a category the configuration did not admit is ignored and not
        // created. The second map is a multimap because two products may share a sort number, and
        // both must stay.
        if (auto it = m_mapByCode.find(key); it != m_mapByCode.end())
            it->second[info.nCodeId] = TitleProduct{info.nCodeId, sort, name};
        if (auto it = m_mapBySort.find(key); it != m_mapBySort.end())
            it->second.emplace(sort, TitleProduct{info.nCodeId, sort, name});
    }
    if (m_mapByCode.count(kWatchList)) {
        std::vector<int> codes;
        data->m_zixuan.GetBlockCodes(LoadLangText(kTextWatchList), codes);
        std::vector<int> groups[3]; // tradable, refused with reason 2, refused with reason 406
        for (int code : codes) {
            TradeProduct* product = ProductOf(code);
            if (!product)
                continue;
            // Products refused for another reason than these two fall out of the watch list.
            int reason = 0;
            if (trade->GetProductState(product->strQuoteCode, &reason))
                groups[0].push_back(code);
            else if (reason == 2)
                groups[1].push_back(code);
            else if (reason == 406)
                groups[2].push_back(code);
        }
        // The number runs on across the groups, so tradable products come first. Codes A with
        // reason 406, B tradable and C with reason 2 end as B 1, C 2, A 3.
        int number = 0;
        for (const auto& group : groups)
            for (int code : group) {
                const CString name = trade->GetSymbolShowName(ProductOf(code)->strTradeCode);
                ++number;
                m_mapByCode[kWatchList][code] = TitleProduct{code, number, name};
                if (auto it = m_mapBySort.find(kWatchList); it != m_mapBySort.end())
                    it->second.emplace(number, TitleProduct{code, number, name});
            }
    }
    if (m_pHost)
        UpdateProduct(m_pHost->m_nCodeId);
}

// The pointers lead into m_mapBySort and are good until the map changes, so use the result at once
// and do not keep it across a rebuild.
std::vector<std::pair<int, const std::multimap<int, TitleProduct>*>> CTitleWnd::CollectProductCategories() const {
    std::vector<std::pair<int, const std::multimap<int, TitleProduct>*>> out;
    for (const auto& [key, products] : m_mapBySort)
        if (!products.empty())
            out.emplace_back(key, &products);
    return out;
}

HMENU CTitleWnd::BuildProductMenu() {
    RebuildProductLists();
    CMenu menu;
    menu.CreatePopupMenu();
    bool late = false;
    bool watch = false;
    for (const auto& [key, products] : CollectProductCategories()) {
        CMenu sub;
        sub.CreatePopupMenu();
        for (const auto& entry : *products)
            sub.AppendMenu(MF_STRING | (entry.second.nCode == m_product.nCurrent ? MF_CHECKED : 0),
                           static_cast<UINT_PTR>(entry.second.nCode), entry.second.strName);
        // Other categories go in front of the late one and the watch list. Met in the order 255,
        // 525058, 525059, 525060, the positions are 0, 0, 1 and 1, and the menu reads 525058,
        // 525060, 525059, 255.
        const int at = menu.GetMenuItemCount() - (late ? 1 : 0) - (watch ? 1 : 0);
        menu.InsertMenu(static_cast<UINT>(at), MF_BYPOSITION | MF_POPUP, reinterpret_cast<UINT_PTR>(sub.Detach()),
                        CClientConfig::GetInstance()->GetBlockNameById(key));
        // Set after the insert, so that a category does not shift its own position.
        late = late || key == kLateCategory;
        watch = watch || key == kWatchList;
    }
    return menu.Detach();
}

void CTitleWnd::ShowProductMenu(bool bRebuildOnly) {
    CMenu menu;
    // Building also rebuilds the lists and renames the product button, which is all UpdateLang
    // wants from a call with bRebuildOnly.
    menu.Attach(BuildProductMenu());
    if (bRebuildOnly || !m_product.button.GetSafeHwnd() || !m_pScreen)
        return;
    CRect rc;
    m_product.button.GetWindowRect(&rc);
    const int code =
        static_cast<int>(menu.TrackPopupMenu(TPM_RETURNCMD | TPM_NONOTIFY, rc.left, rc.bottom + 1, m_pScreen));
    // The entries use the product codes as command ids, so the returned value is the code itself
    // and 0 means nothing was chosen.
    if (code != 0)
        ChooseProduct(code);
}

void CTitleWnd::ChooseProduct(int nCode) {
    if (m_pHost) {
        m_pHost->SelectProduct(nCode, nullptr);
        if (m_pHost->m_nStateWord != 0)
            if (auto* view = dynamic_cast<IMainView*>(m_pHost->GetParent())) {
                // The linked charts are gathered before the first is changed, so the loop does not
                // depend on the tree's links staying as they are while products are selected. The
                // own chart is left out, as it has been set already.
                std::vector<CKLineView*> linked;
                for (const auto& entry : view->GetTree().GetLinkedViews())
                    if (entry.second != m_pHost)
                        linked.push_back(entry.second);
                for (CKLineView* other : linked)
                    other->SelectProduct(nCode, nullptr);
                // The main view's other panes (the quote list, the tick view) show it too.
                TradeModule::ForwardDataUpdate(nCode, 0);
            }
    }
    UpdateProduct(nCode);
}

void CTitleWnd::UpdateProduct(int nCodeId) {
    LoadBlockConfig();
    // The code is taken over before the name is known, so the menu ticks the right product even if
    // no name is found and the old caption stays.
    m_product.Take(nCodeId, nCodeId);
    for (const auto& entry : m_mapByCode) {
        auto it = entry.second.find(nCodeId);
        if (it == entry.second.end())
            continue;
        CString caption = it->second.strName;
        const int dot = caption.Find(u'.');
        // The part from the dot on is cut when at least two characters stand before it: "ab.c"
        // becomes "ab", while "a.bc" stays whole.
        if (dot >= 2)
            caption = caption.Left(dot);
        SetCaption(m_product, caption);
        return;
    }
    // Reached for a product in no listed category, whose name comes from the symbol dictionary.
    // Code 0 or an unknown one leaves the caption as it is.
    SymbolInfo info;
    if (nCodeId == 0 || !CData::GetInstance()->m_dict.GetCodeInfo(nCodeId, info))
        return;
    const int language = ProductNameLanguage(); // the language of every window's product names
    CString caption =
        language == 1 ? CString(info.szNameBig5) : (language == 2 ? CString(info.szNameEn) : CString(info.szName));
    // A dated contract (symbol type 2) is named by its contract, else by its code text after the last '/'.
    const TradeProduct* product = language == 2 ? ProductOf(nCodeId) : nullptr;
    if (product && product->pSymbol && product->pSymbol->type == 2) {
        if (CString contract; FormatContractName(CString(info.szNameEn), contract)) {
            caption = contract;
        } else {
            const std::string code = UnpackShortCode(static_cast<std::uint32_t>(nCodeId));
            // Without a '/' the search gives npos, and npos + 1 wraps to 0, so the whole code is
            // used. "a/b/c" gives "c".
            caption = CString(code.substr(code.find_last_of('/') + 1).c_str());
        }
    }
    SetCaption(m_product, caption);
}
