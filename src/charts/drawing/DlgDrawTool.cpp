/*
 * Runs the floating palette of drawing tools: three groups of picture buttons, a colour button and
 * a close box. A click goes through HitButton to a group and index, GetButtonCode turns these into
 * a tool code, CommandOfCode into a command, and PostToChart posts it to the active chart view.
 * The palette remembers just the pressed and the hovered button; OnPaint derives the look from
 * them and from the theme colours. Layout must have filled the button rectangles before painting
 * or hit testing, since both read them.
 */
#include "charts/drawing/DlgDrawTool.h"

#include <algorithm>

#include "charts/drawing/DrawLayer.h"
#include "charts/drawing/DrawTools.h"
#include "core/Config.h"
#include "ui/skin/PublicDraw.h"
#include "platform/Desktop.h"
#include "platform/WindowDC.h"
#include "textres/TextRes.h"
#include "ui/pane/BusinessWnd.h"
#include "ui/skin/DlgMessage.h"
#include "ui/skin/MemDCLy.h"

namespace {

constexpr UINT kIdClose = 2212;
constexpr UINT kIdColor = 2213;
constexpr UINT WM_PALETTE_CLOSE = WM_USER + 540;
constexpr UINT WM_PALETTE_COLOR = WM_USER + 541;
// The business-window type of a chart host view: the only receiver of the palette's commands.
constexpr int kChartHostType = 2;

// A pitch of 25 leaves 5 pixels between buttons. Group 0 ends at 5 + 4 * 25 + 20 = 125 and group 1
// at 135 + 5 * 25 + 20 = 280, so the next group starts 10 pixels further on. A change here must
// keep these sums in step with kGroupLeft.
constexpr int kButton = 20;
constexpr int kPitch = 25;
constexpr int kRowTop[2] = {25, 50};
constexpr int kGroupLeft[CDlgDrawTool::kGroups] = {5, 135, 290};
constexpr int kGroupColumns[CDlgDrawTool::kGroups] = {5, 6, 4};
constexpr int kGroupCounts[CDlgDrawTool::kGroups] = {10, 12, 7};
// The number in the file name of a group's first picture; the others follow by index, so group 1
// uses tool-50.png to tool-61.png.
constexpr int kFirstPicture[CDlgDrawTool::kGroups] = {31, 50, 70};
constexpr int kHeaderBand = 20;
constexpr int kHeaderWidth = 30;
constexpr int kHeaderGap = 4;
constexpr int kColorButtonWidth = 50;
constexpr int kCloseBoxRoom = 12;
constexpr UINT kHeaderTexts[CDlgDrawTool::kGroups] = {64783, 64784, 64785};
constexpr UINT kTextAskDeleteAll = 63781;

// Palette codes by group and index.
constexpr int kCodes0[10] = {0, 1, 2, 3, 4, 5, 17, 18, 27, 28};
// Across the three tables each code from 0 to 28 stands exactly once. The order within a table is
// the order on screen, row by row, and must match the order of the picture files.
constexpr int kCodes1[12] = {6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 20};
constexpr int kCodes2[7] = {21, 22, 23, 19, 24, 25, 26};
// Language-library tooltip texts by code.
constexpr UINT kTipTexts[CDlgDrawTool::kCodes] = {4943, 4944, 4945, 4946, 4947, 4960, 5127, 5128, 5129, 5130,
                                                  4950, 4949, 4952, 4951, 5131, 4956, 4955, 4953, 4954, 4959,
                                                  5132, 4958, 5133, 5134, 4957, 5135, 5136, 4961, 4962};

// The two colour sets: white theme and black theme.
struct PaletteColours {
    // Both colour sets are filled by position, so a new field needs its value at the same place in
    // kWhite and kBlack.
    COLORREF back, frame, header, line, buttonBack, buttonPressed, buttonText, arrowFill, arrowLine, buttonFrame;
};
constexpr PaletteColours kWhite{RGB(255, 255, 255), RGB(187, 198, 204), RGB(0, 0, 0), RGB(187, 198, 204),
                                RGB(255, 255, 255), RGB(245, 245, 245), RGB(0, 0, 0), RGB(0, 0, 0),
                                RGB(100, 100, 100), RGB(185, 196, 203)};
constexpr PaletteColours kBlack{RGB(19, 27, 32),    RGB(56, 73, 85), RGB(255, 255, 255), RGB(56, 73, 85),
                                RGB(26, 26, 26),    RGB(20, 20, 20), RGB(255, 255, 255), RGB(255, 255, 255),
                                RGB(200, 200, 200), RGB(76, 76, 76)};

// Without a configuration the white set is used.
const PaletteColours& ThemeColours() {
    const CConfig* config = CConfig::GetInstance();
    return config == nullptr || config->IsWhiteTheme() ? kWhite : kBlack;
}

} // namespace

// The palettes that exist now, entered by the constructor and removed by the destructor. The
// pointers are not owned.
std::vector<CDlgDrawTool*> CDlgDrawTool::s_palettes;

CDlgDrawTool::CDlgDrawTool() {
    s_palettes.push_back(this);
}

CDlgDrawTool::~CDlgDrawTool() {
    s_palettes.erase(std::remove(s_palettes.begin(), s_palettes.end(), this), s_palettes.end());
}

// Palettes whose window is not created are skipped.
void CDlgDrawTool::ClearEverySelection() {
    for (CDlgDrawTool* palette : s_palettes)
        if (palette->GetSafeHwnd())
            palette->ClearSelection();
}

int CDlgDrawTool::ButtonCount(int nGroup) {
    return nGroup >= 0 && nGroup < kGroups ? kGroupCounts[nGroup] : 0;
}

// An index outside the group gives 0, which is also the code of the first button, so a caller that
// must tell them apart checks the index first.
int CDlgDrawTool::GetButtonCode(int nGroup, int nIndex) {
    if (nIndex < 0 || nIndex >= ButtonCount(nGroup))
        return 0;
    return nGroup == 0 ? kCodes0[nIndex] : nGroup == 1 ? kCodes1[nIndex] : kCodes2[nIndex];
}

// Apart from delete-all, a command is 699 plus the code: the button at group 1, index 11 has code
// 20 and sends 719.
UINT CDlgDrawTool::CommandOfCode(int nCode) {
    return nCode == kCodeDeleteAll ? kDrawCmdDeleteAll : 699 + static_cast<UINT>(nCode);
}

UINT CDlgDrawTool::TooltipTextOfCode(int nCode) {
    return nCode >= 0 && nCode < kCodes ? kTipTexts[nCode] : 0;
}

// Any group other than 1 and 2 falls to group 0, and the index is not checked; callers stay within
// kGroupCounts.
CImageObj& CDlgDrawTool::Picture(int nGroup, int nIndex) {
    if (nGroup == 1)
        return m_images1[static_cast<std::size_t>(nIndex)];
    if (nGroup == 2)
        return m_images2[static_cast<std::size_t>(nIndex)];
    return m_images0[static_cast<std::size_t>(nIndex)];
}

RECT& CDlgDrawTool::RectOf(int nGroup, int nIndex) {
    if (nGroup == 1)
        return m_rects1[static_cast<std::size_t>(nIndex)];
    if (nGroup == 2)
        return m_rects2[static_cast<std::size_t>(nIndex)];
    return m_rects0[static_cast<std::size_t>(nIndex)];
}

const RECT& CDlgDrawTool::ButtonRect(int nGroup, int nIndex) const {
    // The cast just shares the lookup: RectOf changes nothing itself, and the result is const
    // again.
    return const_cast<CDlgDrawTool*>(this)->RectOf(nGroup, nIndex);
}

BOOL CDlgDrawTool::OnInitDialog() {
    CDialog::OnInitDialog();
    // No caption and no border: the palette is moved by its header band.
    ModifyStyle(WS_CAPTION | WS_BORDER | WS_THICKFRAME | WS_SYSMENU | WS_DLGFRAME | DS_MODALFRAME, 0);
    // A tool window beside the charts: neither its showing nor a click on it takes the activation, so the keys stay
    // with the main window (F4, Ctrl+O, the wizard's letters) as they do with the chart active.
    ModifyStyleEx(0, WS_EX_NOACTIVATE);
    // The positions given to both buttons are provisional; Layout moves them once the window has
    // its size.
    m_btnClose.Create(u"", CRect(0, 0, 11, 12), this, kIdClose, WM_PALETTE_CLOSE);
    m_btnColor.m_bSwatch = TRUE;
    m_btnColor.m_bShowBorder = TRUE;
    m_btnColor.m_bShowArrow = TRUE;
    m_btnColor.Create(u"", CRect(0, 0, 50, 16), this, kIdColor, WM_PALETTE_COLOR);
    SetWindowPos(nullptr, 0, 0, kWidth, kHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    CRect rc;
    GetClientRect(&rc);
    Layout(rc.Width());
    // The tooltip window does not exist yet, so this call fills m_tips and skips the update of the
    // shown text.
    LoadTooltips();
    if (m_toolTip.Create(this, TTS_ALWAYSTIP)) {
        // One tool with id 1 covers the whole palette. Its text is exchanged as the mouse reaches
        // another button, so UpdateTipText must use the same id.
        m_toolTip.AddTool(this, u"", nullptr, 1);
        m_toolTip.SetMaxTipWidth(200);
        m_toolTip.Activate(TRUE);
        m_toolTip.SetDelayTime(TTDT_AUTOMATIC, 500);
    }
    LoadImages();
    return TRUE;
}

// Sets every button rectangle and moves the two child buttons. It can run from OnSize before those
// children exist, hence the handle checks.
void CDlgDrawTool::Layout(int cx) {
    m_rcClose = RECT{cx - 12, 1, cx - 1, 13};
    if (m_btnClose.GetSafeHwnd()) {
        m_btnClose.MoveWindow(cx - 12, 1, 11, 12);
        m_btnClose.ShowWindow(SW_SHOW);
    }
    for (int g = 0; g < kGroups; ++g)
        for (int i = 0; i < kGroupCounts[g]; ++i) {
            // Buttons fill a row before the next one starts. Group 1, index 7 gives row 1, column
            // 1, so x = 135 + 25 = 160 and y = 50.
            const int row = i / kGroupColumns[g], column = i % kGroupColumns[g];
            const int x = kGroupLeft[g] + kPitch * column, y = kRowTop[row];
            RectOf(g, i) = RECT{x, y, x + kButton, y + kButton};
        }
    if (m_btnColor.GetSafeHwnd()) {
        // The colour button ends flush with the fifth button of group 0, at 125 - 50 = 75 to 125.
        // This reads m_rects0, so it must follow the loop.
        m_btnColor.MoveWindow(m_rects0[4].right - kColorButtonWidth, 5, kColorButtonWidth, 16);
        m_btnColor.ShowWindow(SW_SHOW);
    }
}

void CDlgDrawTool::OnSize(UINT nType, int cx, int cy) {
    CDialog::OnSize(nType, cx, cy);
    Layout(cx);
}

void CDlgDrawTool::LoadTooltips() {
    CTextRes* texts = CTextRes::GetInstance();
    for (int c = 0; c < kCodes; ++c)
        m_tips[static_cast<std::size_t>(c)] = texts ? texts->LoadStringW(kTipTexts[c]) : CString();
    // The tip on display is refreshed too, so after a language change the hovered button does not
    // keep its old text.
    if (m_nHoverGroup >= 0)
        m_strTip = m_tips[static_cast<std::size_t>(GetButtonCode(m_nHoverGroup, m_nHoverIndex))];
    if (m_toolTip.GetSafeHwnd())
        m_toolTip.UpdateTipText(m_strTip, this, 1);
}

// Copies the theme's colours into the palette and its two buttons without repainting; LoadImages
// invalidates the windows afterwards.
void CDlgDrawTool::ApplyColours() {
    const PaletteColours& c = ThemeColours();
    m_clrBack = c.back;
    m_clrFrame = c.frame;
    m_clrHeader = c.header;
    m_clrLine = c.line;
    m_btnClose.m_clrBk = m_btnClose.m_clrPressedBk = c.back;
    m_btnColor.m_clrBk = c.buttonBack;
    m_btnColor.m_clrPressedBk = c.buttonPressed;
    m_btnColor.m_clrText = c.buttonText;
    m_btnColor.m_clrArrowFill = c.arrowFill;
    m_btnColor.m_clrArrowLine = c.arrowLine;
    // The old theme's brush is released before the same holder takes the new one.
    m_btnColor.m_brFrame.DeleteObject();
    m_btnColor.m_brFrame.CreateSolidBrush(c.buttonFrame);
}

// A missing picture leaves its holder empty: the button draws nothing.
void CDlgDrawTool::LoadPictures() {
    const CConfig* config = CConfig::GetInstance();
    const CString dir = config ? config->GetThemeImageDir() : CString();
    for (int g = 0; g < kGroups; ++g)
        for (int i = 0; i < kGroupCounts[g]; ++i) {
            CString name;
            // The folder is joined directly to the file name, so it has to end with a separator.
            name.Format(u"%stool-%d.png", dir, kFirstPicture[g] + i);
            CImageObj& image = Picture(g, i);
            image.Release();
            image.SetImage(name, 2);
        }
    m_btnClose.m_Image.Release();
    m_btnClose.m_Image.SetImage(dir + u"close-11x11.png", 2);
}

// Takes over the current theme: colours first, then pictures, then repainting. The handle checks
// let it run without a window.
void CDlgDrawTool::LoadImages() {
    ApplyColours();
    if (m_btnColor.GetSafeHwnd())
        m_btnColor.Invalidate();
    LoadPictures();
    if (m_btnClose.GetSafeHwnd())
        m_btnClose.Invalidate();
    if (GetSafeHwnd())
        Invalidate(FALSE);
}

// The Snail Calendar button shows whether its box is visible, read from g_bSnailCalendarShown at
// each paint. All other buttons compare with the one pressed position, so at most one tool looks
// pressed.
bool CDlgDrawTool::IsShownPressed(int nGroup, int nIndex) const {
    if (GetButtonCode(nGroup, nIndex) == kCodeSnailCalendar && nGroup == 1)
        return g_bSnailCalendarShown;
    return nGroup == m_nPressedGroup && nIndex == m_nPressedIndex;
}

void CDlgDrawTool::OnPaint() {
    CPaintDC paintDC(this);
    CRect client;
    GetClientRect(&client);
    CMemDCLy dc(&paintDC, client);
    dc.FillSolidRect(&client, m_clrBack);
    {
        CBrush frame(m_clrFrame);
        dc.FrameRect(&client, &frame);
    }
    for (int g = 0; g < kGroups; ++g) {
        DrawTextItemDef header;
        header.strText = CTextRes::GetInstance()->LoadStringW(kHeaderTexts[g]);
        header.rect = HeaderRect(g, client.Width());
        header.nAlign = 1;
        DrawTextItem(header, m_clrHeader, &dc);
        if (g > 0) {
            // The dividing lines stand midway in the gaps between groups: 125 + 5 = 130 and 280 +
            // 5 = 285.
            const int x = (g == 1 ? m_rects0[4].right : m_rects1[5].right) + 5;
            DrawLineWithPen(&dc, m_clrLine, x, client.top, x, client.bottom);
        }
    }
    for (int g = 0; g < kGroups; ++g)
        for (int i = 0; i < kGroupCounts[g]; ++i)
            Picture(g, i).DrawPng(&dc, ButtonRect(g, i), IsShownPressed(g, i) ? 1 : 0);
}

// A group's header runs from the group's left edge to what stands right of it in the header band (the colour
// button, the group's end, the close box): 30 pixels hold "常用" but not "Advanced".
RECT CDlgDrawTool::HeaderRect(int nGroup, int cx) const {
    const int left = kGroupLeft[nGroup];
    int right = left + kHeaderWidth;
    if (nGroup == 0)
        right = m_rects0[4].right - kColorButtonWidth - kHeaderGap;
    else if (nGroup == 1)
        right = m_rects1[5].right;
    else
        right = cx - kCloseBoxRoom - kHeaderGap;
    // Group 0 gets 5 to 125 - 50 - 4 = 71, and group 1 gets 135 to 280. The max keeps 30 pixels
    // for group 2 when the window is narrow.
    return RECT{left, 0, std::max(right, left + kHeaderWidth), kHeaderBand};
}

// On a miss nGroup and nIndex keep the caller's values, which OnLButtonDown relies on. The
// rectangles do not overlap, so at most one button matches although the loops run to the end.
bool CDlgDrawTool::HitButton(CPoint pt, int& nGroup, int& nIndex) const {
    bool hit = false;
    for (int g = 0; g < kGroups; ++g)
        for (int i = 0; i < kGroupCounts[g]; ++i)
            if (CRect(ButtonRect(g, i)).PtInRect(pt)) {
                nGroup = g;
                nIndex = i;
                hit = true;
            }
    return hit;
}

LRESULT CDlgDrawTool::OnNcHitTest(CPoint point) {
    CPoint client = point;
    ScreenToClient(&client);
    CRect rc;
    GetClientRect(&rc);
    // Reporting the top 20 pixels as a caption lets the system drag the window. The tool buttons
    // start at y = 25, so they still get their clicks.
    if (client.y >= rc.top && client.y < rc.top + kHeaderBand && client.x >= rc.left && client.x < rc.right)
        return HTCAPTION;
    return CDialog::OnNcHitTest(point);
}

void CDlgDrawTool::OnMouseMove(UINT nFlags, CPoint point) {
    int g = -1, i = -1;
    // The tip text changes just when another button is reached; a gap between buttons keeps the
    // last one.
    if (HitButton(point, g, i) && (g != m_nHoverGroup || i != m_nHoverIndex)) {
        m_nHoverGroup = g;
        m_nHoverIndex = i;
        m_strTip = m_tips[static_cast<std::size_t>(GetButtonCode(g, i))];
        if (m_toolTip.GetSafeHwnd())
            m_toolTip.UpdateTipText(m_strTip, this, 1);
    }
    CDialog::OnMouseMove(nFlags, point);
}

void CDlgDrawTool::OnLButtonDown(UINT nFlags, CPoint point) {
    // Starting from the pressed button makes a click in a gap harmless: with none pressed the next
    // check returns, otherwise the click counts as one on the tool already pressed and ends at the
    // comparison below.
    int g = m_nPressedGroup, i = m_nPressedIndex;
    HitButton(point, g, i);
    if (g < 0 || i < 0)
        return;
    const int code = GetButtonCode(g, i);
    if (code == kCodeSnailCalendar) {
        // The button shows the box's state; the tool button pressed before stays pressed.
        PostToChart(WM_COMMAND, CommandOfCode(code), 0);
        RepaintButton(g, i);
        return;
    }
    if (code == kCodeDeleteAll) {
        // Every drawing of the chart goes, in every pane and in its files: only when the trader says so. The
        // button is no tool: nothing stays pressed after it.
        if (!AskDeleteAll())
            return;
        // The repaint needs the old position, so it comes before the reset. Painting happens later
        // and then finds nothing pressed.
        if (m_nPressedGroup >= 0 && m_nPressedIndex >= 0)
            RepaintButton(m_nPressedGroup, m_nPressedIndex);
        m_nPressedGroup = m_nPressedIndex = -1;
        PostToChart(WM_COMMAND, CommandOfCode(code), 0);
        return;
    }
    // Clicking the pressed tool again neither releases it nor sends its command a second time.
    if (g == m_nPressedGroup && i == m_nPressedIndex)
        return;
    m_nPressedGroup = g;
    m_nPressedIndex = i;
    PostToChart(WM_COMMAND, CommandOfCode(code), 0);
    // Two buttons change their look, the old tool and the new one, so the whole palette is
    // repainted.
    Invalidate(FALSE);
    CDialog::OnLButtonDown(nFlags, point);
}

bool CDlgDrawTool::AskDeleteAll() {
    CTextRes* texts = CTextRes::GetInstance();
    const CString question = texts ? texts->LoadStringW(kTextAskDeleteAll) : CString();
    // Only the first button of the box counts as consent; any other result keeps the drawings.
    return ShowMessageBox(question, MB_YESNO | MB_ICONQUESTION, GetSafeHwnd()) == MSGBOX_FIRST;
}

void CDlgDrawTool::RepaintButton(int nGroup, int nIndex) {
    if (!GetSafeHwnd())
        return;
    CRect rc(ButtonRect(nGroup, nIndex));
    // One extra pixel on each side stays within the 5-pixel gap, so no neighbour is touched.
    rc.InflateRect(1, 1);
    InvalidateRect(&rc, TRUE);
}

// Releases the pressed tool on the palette alone and posts nothing to the chart. Hover is
// forgotten as well, so the next mouse move over a button sets its tip again.
void CDlgDrawTool::ClearSelection() {
    if (m_nPressedGroup >= 0 && m_nPressedIndex >= 0)
        RepaintButton(m_nPressedGroup, m_nPressedIndex);
    // The Snail Calendar button follows the box, which a delete-all may just have hidden.
    RepaintButton(1, 11);
    m_nHoverGroup = m_nHoverIndex = -1;
    m_nPressedGroup = m_nPressedIndex = -1;
}

// The message is dropped when the active pane is not a chart host. It is posted, so the caller
// continues before the chart has acted on it.
void CDlgDrawTool::PostToChart(UINT message, WPARAM wParam, LPARAM lParam) {
    IBusinessWnd* active = IBusinessWnd::GetActiveBusinessWnd();
    if (active && active->GetSafeHwnd() && active->GetType() == kChartHostType)
        active->PostMessage(message, wParam, lParam);
}

// The window is hidden, not destroyed, so its pictures and chosen colour remain for the next
// showing. The chart is told that no tool is active, to match the cleared selection.
void CDlgDrawTool::OnCloseBox() {
    m_nHoverGroup = m_nHoverIndex = -1;
    m_nPressedGroup = m_nPressedIndex = -1;
    PostToChart(WM_COMMAND, kDrawCmdNoTool, 0);
    ShowWindow(SW_HIDE);
}

// Changes cr only after OK, which lets OnColorButton use it unchanged after Cancel.
INT_PTR CDlgDrawTool::RunColorDialog(COLORREF& cr) {
    CColorDialog dlg(cr, 0, this);
    const INT_PTR result = dlg.DoModal();
    if (result == IDOK)
        cr = dlg.GetColor();
    return result;
}

// OK or Cancel, the swatch takes the dialog's colour (after Cancel the unchanged one) and it is posted again.
void CDlgDrawTool::OnColorButton() {
    COLORREF cr = m_btnColor.m_clrSwatch;
    const INT_PTR result = RunColorDialog(cr);
    // Any other result, such as a dialog that could not open, leaves the swatch alone and posts
    // nothing.
    if (result != IDOK && result != IDCANCEL)
        return;
    m_btnColor.m_clrSwatch = cr;
    if (m_btnColor.GetSafeHwnd())
        m_btnColor.Invalidate();
    PostToChart(WM_DRAW_NEW_COLOR, 0, static_cast<LPARAM>(cr));
    // The parent gets the colour as well, whatever kind of pane is active.
    if (CWnd* parent = GetParent())
        parent->PostMessage(WM_DRAW_NEW_COLOR, 0, static_cast<LPARAM>(cr));
}

BOOL CDlgDrawTool::PreTranslateMessage(MSG* pMsg) {
    // The tooltip learns of mouse movement through the messages relayed here; without this it
    // would not appear.
    if (m_toolTip.GetSafeHwnd())
        m_toolTip.RelayEvent(pMsg);
    return CDialog::PreTranslateMessage(pMsg);
}

// The two child buttons report a click with the message number they were given at creation, so
// their clicks are handled here.
LRESULT CDlgDrawTool::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PALETTE_CLOSE:
        OnCloseBox();
        return 0;
    case WM_PALETTE_COLOR:
        OnColorButton();
        return 0;
    default:
        return CDialog::WindowProc(message, wParam, lParam);
    }
}
