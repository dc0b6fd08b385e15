/*
 * Paints the frame's status bar by hand and keeps it in step with trade messages, connection
 * state, display time zone, skin and language. OnCreate must come before Init: it makes the fonts
 * and measures the widths from which Init sets up the panes. PlaceAreas then has LayOut choose how
 * much each part may take and stores the resulting rectangles in m_rcArea, which painting, partial
 * repaints and mouse hit tests share. Changes arrive through WindowProc, the timers or the static
 * operations registered with FrameBars, which find the bar through g_pStatusBar. They store the
 * new state and ask for a repaint, and OnPaint draws from that state.
 */
#include "frame/QDStatusBar.h"

#include <algorithm>
#include <iterator>

#include "core/ClientConfig.h"
#include "core/Config.h"
#include "core/LangPublic.h"
#include "core/LogWriter.h"
#include "login/DialogMZSM.h"
#include "login/DlgNetTip.h"
#include "login/DlgTestServerSpeed.h"
#include "login/LoginWndManager.h"
#include "marketdata/Data.h"
#include "marketdata/ServerClock.h"
#include "marketdata/State.h"
#include "platform/SystemTime.h"
#include "platform/WindowDC.h"
#include "textres/LangTable.h"
#include "textres/TextRes.h"
#include "trading/BullionTraderDlg.h"
#include "tradedata/TradeData.h"
#include "trading/TradeMessageCenter.h"
#include "trading/TradeModule.h"
#include "trading/FrameBars.h"
#include "frame/MainFrame.h"
#include "frame/MainView.h"
#include "core/ColorManager.h"

namespace {

// The position in this array is the pane index used by Init and PlaceAreas: 0 the stretching
// message pane, 1 the connection icon, 2 the clock, 3 the zone box. Reordering it means changing
// both methods.
constexpr UINT kIndicators[] = {0, 4007, 4006, 4030};
constexpr UINT kTextDefaultPage = 4063;
constexpr UINT kTextConnected = 4623;
constexpr UINT kTextLost = 4626;
constexpr UINT kTextTradeServerLost = 23239;
constexpr UINT kTextLatestPage = 4630;
constexpr UINT kTextDisclaimer = 4637;
constexpr UINT kTextHorizontalPage = 7154;
constexpr UINT kTextVerticalPage = 7156;
// Each pair holds the Simplified and the Traditional form of a page name, so a name stored under
// either language is recognised and can be replaced by the resource text of the current one.
constexpr const char16_t* kLatestPageNames[] = {u"最新页面", u"最新頁面"};
constexpr const char16_t* kVerticalPageNames[] = {u"系统页面（竖）", u"系統頁面（豎）"};
constexpr const char16_t* kHorizontalPageNames[] = {u"系统页面（横）", u"系統頁面（橫）"};

constexpr WPARAM kCodeColorScheme = 16;
constexpr WPARAM kCodeLanguage = 23;

constexpr UINT kLinkBitmap = 384;
constexpr UINT kGripBitmap = 418;
// Indexed by theme: entry 1 is drawn in the light theme, entry 0 otherwise.
constexpr UINT kMessageImages[2] = {500, 592};
// Indexed by (light ? 2 : 0) + (good ? 0 : 1), so the light theme with a lost connection takes
// entry 3, image 596.
constexpr UINT kConnectionImages[4] = {594, 593, 597, 596};
constexpr COLORREF kKeyColour = 0xFF00FF;
constexpr int kClientTextColour = 14;
constexpr int kLinkColour = 7;
constexpr int kLinkHoverColour = 8;
constexpr int kMessageColour = 92;
// From this width on the background bitmap is drawn twice side by side, so that it is stretched
// less.
constexpr int kHalvesFromWidth = 1501;
constexpr int kClientTextItem = 2;

constexpr int kZoneOffset = 12; // entry i is the display offset i - 12 hours
// The zones a trader knows by a place: the offset and the text naming the place (the server's own time at 0).
struct ZonePlace {
    int offset;
    UINT text;
};
// An offset without an entry here gets the bare GMT name. Adding a place can lengthen the longest
// name, which OnCreate measures to size the zone pane.
constexpr ZonePlace kZonePlaces[] = {{-7, 64761}, {-4, 64762}, {0, 64763}, {1, 64764}, {2, 64765},
                                     {3, 64766},  {8, 64767},  {9, 64768}, {10, 64769}};

// Entry i of the zone box in the language of the table: "GMT-7(Los Angeles)", "GMT+4".
CString ZoneName(int index, const CLangTable* table) {
    const int offset = index - kZoneOffset;
    CString name;
    // A negative number brings its own sign, so the plus is written only from zero up: index 5 is
    // offset -7 and gives "GMT-7", index 12 gives "GMT+0".
    name.Format(offset < 0 ? u"GMT%d" : u"GMT+%d", offset);
    for (const ZonePlace& place : kZonePlaces)
        if (place.offset == offset && table)
            name += u"(" + table->GetString(place.text) + u")";
    return name;
}

// Asked anew at each use, so that a refill after a language switch takes the new language.
// ZoneName copes with a null table by leaving out the place.
const CLangTable* InterfaceTable() {
    return CTextRes::GetInstance()->GetTable(CTextRes::GetInstance()->GetLangType());
}
// What the zone box takes beside its name: the frame and the text's indent on the left, the drop button, a little air.
constexpr int kZoneBoxChrome = 34;
// Counted twice on purpose: OnCreate adds it to the zone pane's width, and PlaceAreas keeps the
// box that far from the right edge so that it does not cover the grip.
constexpr int kGripWidth = 10;

// The message area and the parts right of it in pane 0 (the wide bar's layout).
constexpr int kMessageLeft = 2;
constexpr int kMessageTimeLeft = 40;   // the time's area after the icon
constexpr int kMessageTimeWidth = 130;
// Being 67 more than kClientTextWidth, it leaves 67 free pixels between the message and the client
// text. That is the gap kStageNoGap gives up first.
constexpr int kMessageRightGap = 267;  // from the message's end to pane 0's end
constexpr int kClientTextWidth = 200;  // the client text's area at pane 0's end
constexpr int kLinkWidth = 60;
constexpr int kLinkRightGap = 10;
constexpr int kLinkIconWidth = 18;     // the link's icon before its text
constexpr int kPartGap = 8;            // between two parts that gave way
// The room the message text keeps before the other parts give way: 24 characters of the 12-pixel font.
constexpr int kMessageTextRoom = 288;
constexpr int kClockPadding = 16;

// The time of day of a "date time" text ("2026-03-02 08:00:06" -> "08:00:06").
CString TimeOfDay(const CString& text) {
    // Text without a blank comes back whole, so an empty message time stays empty.
    const int blank = text.ReverseFind(u' ');
    return blank < 0 ? text : text.Mid(blank + 1);
}

CQDStatusBar* g_pStatusBar = nullptr; // the one bar, for the static operations

bool IsOneOf(const CString& text, const char16_t* const (&names)[2]) {
    return text == names[0] || text == names[1];
}

// The height is passed negated, which asks GDI for the character height and not the taller cell
// height.
void MakeFont(CFont& font, int nHeight, int nWeight, BOOL bUnderline, BYTE nCharSet) {
    font.CreateFont(-nHeight, 0, 0, 0, nWeight, FALSE, bUnderline, FALSE, nCharSet, OUT_DEFAULT_PRECIS,
                    CLIP_DEFAULT_PRECIS, PROOF_QUALITY, FF_SWISS, u"宋体");
}

} // namespace

// The registered operations are static and can be called from here on, before the window exists.
// For that reason they, or MessageChanged on their behalf, check for a window before touching it.
CQDStatusBar::CQDStatusBar() {
    g_pStatusBar = this;
    FrameBars::RegisterStatusBar({&ClearMessageText, &ShowMessageRecord, &RefreshMessageRecord, &SyncTimeZone});
}

// Clears the pointer only while it still names this bar, so the end of an older bar does not cut
// off a newer one. The operations stay registered and do nothing once the pointer is null.
CQDStatusBar::~CQDStatusBar() {
    if (g_pStatusBar == this)
        g_pStatusBar = nullptr;
}

// Needs the window already created, because the pane widths used below are measured in OnCreate.
// On failure it returns before any timer is started or any store has the handle.
BOOL CQDStatusBar::Init() {
    if (!m_hWnd || !SetIndicators(kIndicators, static_cast<int>(std::size(kIndicators)))) {
        WriteLog(1, u"qdstatusbar::init create fail");
        return FALSE;
    }
    SetTimer(kTimerClock, 1000);
    SetTimer(kTimerConnection, 2000);
    SetTimer(kTimerIdle, 5000);
    SetTimer(kTimerZoneSkin, 1000);
    WriteLog(1, u"qdstatusbar::init 1");
    // Pane 0 stretches over whatever the three fixed panes leave. PlaceAreas, called right after,
    // may narrow the clock pane again if the bar is too small.
    SetPaneInfo(0, kIndicators[0], SBPS_STRETCH, 0);
    SetPaneInfo(1, kIndicators[1], SBPS_NORMAL, kIconPaneWidth);
    SetPaneInfo(2, kIndicators[2], SBPS_NORMAL, m_nClockWidth);
    SetPaneInfo(3, kIndicators[3], SBPS_NORMAL, m_nZonePaneWidth);
    PlaceAreas();
    WriteLog(1, u"qdstatusbar::init 2");
    // The stores have different classes but share CDataBase, so one loop can give the window
    // handle to all six.
    CData* data = CData::GetInstance();
    for (CDataBase* store : std::initializer_list<CDataBase*>{&data->m_market, &data->m_dict, data,
                                                              CState::GetInstance(), CConfig::GetInstance(),
                                                              CLangPublic::GetInstance()})
        store->AddWnd(m_hWnd);
    WriteLog(1, u"qdstatusbar::init 3");
    WriteLog(1, u"qdstatusbar::init 4");
    return TRUE;
}

// Returning -1 makes the window creation fail. The order inside matters: the fonts come before the
// measurements that use them, and the zone pane's width before the box created with it.
int CQDStatusBar::OnCreate(LPCREATESTRUCT lpCreateStruct) {
    if (CStatusBar::OnCreate(lpCreateStruct) == -1)
        return -1;
    CTradeData::GetInstance()->AddNotifyWnd(m_hWnd);
    // The clock pane is as wide as a local time written out, measured with the bar's DC as it comes.
    SYSTEMTIME now{};
    GetLocalTime(&now);
    CString clock;
    clock.Format(u"%04d-%02d-%02d %02d:%02d:%02d", now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute,
                 now.wSecond);
    {
        CClientDC dc(this);
        m_nClockWidth = dc.GetTextExtent(clock).cx;
    }
    m_nHeight = kHeight;
    m_nMinHeight = kHeight;

    // The name of the main view's first page, if the parent is the main frame and its view already
    // has pages; otherwise the default text.
    CString page;
    if (auto* frame = dynamic_cast<CMainFrame*>(GetParent()))
        if (CMainView* view = frame->GetMainView(); view && !view->GetPageList().empty())
            page = view->GetPageList().front().strName;
    m_strPageName = page.IsEmpty() ? LoadResText(kTextDefaultPage) : page;

    MakeFont(m_fontLink, 12, 520, TRUE, ANSI_CHARSET);
    MakeFont(m_fontText, 12, 520, FALSE, ANSI_CHARSET);
    MakeFont(m_fontMessage, 12, FW_NORMAL, FALSE, CHINESEBIG5_CHARSET);
    {
        // What the parts that give way at a narrow bar keep: the time of day of the clock and of the message, and
        // the client text whole.
        CClientDC dc(this);
        CFont* old = dc.SelectObject(&m_fontText);
        const int clockTime = dc.GetTextExtent(u"00:00:00").cx;
        // The minimum keeps the short form from being wider than the full one. A time of 48 pixels
        // with the padding of 16 gives 64.
        m_nShortClockWidth = std::min(m_nClockWidth, clockTime + kClockPadding);
        m_nClientTextWidth = dc.GetTextExtent(CClientConfig::GetInstance()->GetText(kClientTextItem)).cx;
        dc.SelectObject(&m_fontMessage);
        // Measured in the message font, not the clock's, since the message time is drawn with it.
        // The gap is included so that the time does not touch the text after it.
        m_nShortTimeWidth = dc.GetTextExtent(u"00:00:00").cx + kPartGap;
        dc.SelectObject(old);
    }
    m_bmpLink.LoadBitmap(kLinkBitmap);
    m_bmpGrip.LoadBitmap(kGripBitmap);
    for (int i = 0; i < 2; ++i)
        m_imgMessage[i].SetImage(kMessageImages[i], 1, IMAGEOBJ_HORZ, u"png");
    for (int i = 0; i < 4; ++i)
        m_imgConnection[i].SetImage(kConnectionImages[i], 1, IMAGEOBJ_HORZ, u"png");

    {
        // The zone pane as wide as the longest zone name needs in the box's font.
        CClientDC dc(this);
        CFont* old = dc.SelectObject(&m_fontText);
        // The longest name of any language, so that a language switch needs no new layout.
        int longest = 0;
        for (const int language : {LANG_SIMPLIFIED_CHINESE, LANG_TRADITIONAL_CHINESE, LANG_ENGLISH})
            for (int i = 0; i < kZoneCount; ++i)
                longest = std::max(longest, static_cast<int>(
                                                dc.GetTextExtent(ZoneName(i, CTextRes::GetInstance()->GetTable(language))).cx));
        dc.SelectObject(old);
        // A longest name of 150 pixels asks for 150 + 34 + 10 = 194; kZonePaneWidth is the lower
        // limit.
        m_nZonePaneWidth = std::max(kZonePaneWidth, longest + kZoneBoxChrome + kGripWidth);
    }
    m_wndZone.SetDropDown(TRUE);
    // The rows must stay in the order they are added, because a row's index is the zone: the
    // offset is the index minus kZoneOffset. Sorting by name would set wrong zones.
    m_wndZone.SetAutoSort(FALSE);
    m_wndZone.SetReadOnly(TRUE);
    // The position is provisional; PlaceAreas moves the box into its pane.
    if (!m_wndZone.Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWNLIST, CRect(0, 0, m_nZonePaneWidth, 24),
                          this, kZoneBoxId))
        return -1;
    m_wndZone.SetFont(&m_fontText);
    SkinZoneBox();
    FillZoneBox();
    return 0;
}

// Remembers the theme it was applied for, which lets the kTimerZoneSkin timer call it again only
// after the theme has changed.
void CQDStatusBar::SkinZoneBox() {
    m_nSkinTheme = CColorManager::GetInstance()->m_nTheme;
    if (m_nSkinTheme == 1) {
        m_wndZone.SetSkin(CTradeComboboxEx::kSkinLight);
        m_wndZone.SetBkColor(kLightZoneBack);
    } else {
        m_wndZone.SetSkin(CTradeComboboxEx::kSkinDark);
        m_wndZone.SetBkColor(CLR_NONE);
    }
}

void CQDStatusBar::OnDestroy() {
    // The loop ends at kTimerZoneSkin, so a new timer with a higher id would not be stopped here.
    // KillTimer on an id that is not running merely fails.
    for (UINT_PTR id = 1; id <= kTimerZoneSkin; ++id)
        KillTimer(id);
    if (m_tip.m_hWnd)
        m_tip.DestroyWindow();
    CStatusBar::OnDestroy();
}

// ---- layout ---------------------------------------------------------------------------------------------------

// The message keeps room for its start: where the bar is too narrow for the layout of the wide bar, the other parts
// give way in turn until the message text has kMessageTextRoom, or the room the message shown needs when that is
// more (or nothing is left to give): the gap before the client text, the client text's own spare width, the client
// text itself, the clock's date and the message time's date.
CQDStatusBar::Layout CQDStatusBar::LayOut(int nClientWidth, int nMessageWidth) const {
    // A short or empty message still gets the minimum of 288 pixels; a message 400 wide asks for
    // 400.
    const int room = std::max(kMessageTextRoom, nMessageWidth);
    Layout out;
    // Each pass works out every edge anew for its stage. With the full clock and w0 = 700 the text
    // starts at 2 + 40 + 130 = 172. The wide stage ends it at 700 - 267 = 433, which is 261 pixels
    // and too few for 288; the next stage ends it at 500, which is 328 and enough. The stage
    // values must stay in the order in which the parts give way, since they are compared with >=.
    for (out.stage = kStageWide;; ++out.stage) {
        out.clockWidth = out.stage >= kStageShortClock ? m_nShortClockWidth : m_nClockWidth;
        // Pane 0's expected width, worked out before the panes are set. A shorter clock therefore
        // widens pane 0 and moves everything measured from its right end. A very narrow bar gives
        // 0, not a negative width.
        const int w0 = std::max(0, nClientWidth - kIconPaneWidth - out.clockWidth - m_nZonePaneWidth);
        const int timeWidth = out.stage >= kStageShortMessageTime ? m_nShortTimeWidth : kMessageTimeWidth;
        // The icon sits left of the link's area, so the link takes 10 + 60 + 18 = 88 pixels from
        // the end of pane 0.
        const int linkIconLeft = w0 - kLinkRightGap - kLinkWidth - kLinkIconWidth;
        out.textLeft = kMessageLeft + kMessageTimeLeft + timeWidth;
        out.clientLeft = w0 - kClientTextWidth;
        out.clientRight = w0;
        // The stages after kStageNoClientText shorten only the clock and the message time, so they
        // share the default case.
        switch (std::min(out.stage, static_cast<int>(kStageNoClientText))) {
        case kStageWide:
            out.textRight = w0 - kMessageRightGap;
            break;
        case kStageNoGap:
            out.textRight = out.clientLeft;
            break;
        case kStageTightClientText:
            // The client text shrinks to its measured width and ends at the link's icon. With w0 =
            // 650 and a text of 80 pixels the icon starts at 562 and the client area at 562 - 8 -
            // 80 = 474, where the stage before had 450. The message gains 24 pixels, reaching 302.
            out.clientLeft = linkIconLeft - kPartGap - m_nClientTextWidth;
            out.clientRight = linkIconLeft;
            out.textRight = out.clientLeft;
            break;
        default: // the client text gives way
            // OnPaint takes the zero width as the sign to skip the client text.
            out.clientLeft = out.clientRight = 0;
            out.textRight = linkIconLeft - kPartGap;
            break;
        }
        // Keeps the text area from getting a negative width when pane 0 is narrower than the icon
        // and the time.
        out.textRight = std::max(out.textRight, out.textLeft);
        // The last stage is accepted whatever room it leaves, which ends the loop; OnPaint then
        // cuts the text with an ellipsis.
        if (out.textRight - out.textLeft >= room || out.stage == kStageShortMessageTime)
            return out;
    }
}

void CQDStatusBar::OnSize(UINT nType, int cx, int cy) {
    // The base class goes first, so that it has handled the new size before PlaceAreas asks for
    // the pane rectangles.
    CStatusBar::OnSize(nType, cx, cy);
    PlaceAreas();
}

int CQDStatusBar::MessageTextWidth() {
    if (!m_hWnd || m_strMessageText.IsEmpty())
        return 0;
    CClientDC dc(this);
    CFont* old = dc.SelectObject(&m_fontMessage);
    // The two leading blanks are the ones OnPaint puts before the text; without them the measured
    // width would fall short and the end of the message could be cut.
    const int width = dc.GetTextExtent(u"  " + m_strMessageText).cx;
    dc.SelectObject(old);
    return width;
}

// Must run after anything that changes the bar's size, the message text or a pane's width, since
// painting and hit tests use the rectangles stored here.
void CQDStatusBar::PlaceAreas() {
    CRect client;
    GetClientRect(&client);
    m_layout = LayOut(client.Width(), MessageTextWidth());
    // The clock's width has to be set before the pane rectangles are read below, as it shifts its
    // neighbours. The count is checked because a size message can come before Init has made the
    // panes.
    if (GetCount() > 2)
        SetPaneInfo(2, kIndicators[2], SBPS_NORMAL, m_layout.clockWidth);
    CRect pane[4];
    for (int i = 0; i < 4 && i < GetCount(); ++i)
        GetItemRect(i, &pane[i]);
    const int w0 = pane[0].Width();
    const CRect message(kMessageLeft, client.top, m_layout.textRight, client.bottom);
    m_rcArea[kMessageIcon] = CRect(message.left + 12, message.top + 9, message.left + 24, message.top + 21);
    m_rcArea[kMessageTime] = CRect(message.left + kMessageTimeLeft, message.top, m_layout.textLeft, message.bottom);
    m_rcArea[kMessageText] = CRect(m_layout.textLeft, message.top, message.right, message.bottom);
    m_rcArea[kClientText] = CRect(m_layout.clientLeft, 0, m_layout.clientRight, client.bottom);
    m_rcArea[kLink] = CRect(w0 - kLinkRightGap - kLinkWidth, 0, w0 - kLinkRightGap, 30);
    m_rcArea[kConnection] = CRect(pane[1].left, 0, pane[1].left + 18, client.bottom);
    m_rcArea[kClock] = pane[2];
    // Centres the 24-pixel box and lowers it by 2: a bar 30 high gives a top of 3 + 2 = 5 and a
    // bottom of 29.
    const int zoneTop = (client.bottom - 24) / 2 + 2;
    m_rcArea[kZoneBox] = CRect(pane[3].left, zoneTop, client.right - kGripWidth, zoneTop + 24);
    m_rcArea[kGrip] = CRect(pane[3].right - kGripWidth, pane[3].top, pane[3].right, pane[3].bottom);

    // The tooltip is made once, at the first layout with a real size, because its tool needs a
    // rectangle. Later layouts only move that rectangle, and UpdateConnectionTip changes the text.
    if (!m_tip.m_hWnd && !client.IsRectEmpty()) {
        m_tip.Create(this, TTS_ALWAYSTIP);
        m_nTipText = kTextConnected;
        m_tip.AddTool(this, LoadResText(kTextConnected), &m_rcArea[kConnection], kConnectionTool);
        m_tip.Activate(TRUE);
    }
    if (m_tip.m_hWnd)
        m_tip.SetToolRect(this, kConnectionTool, &m_rcArea[kConnection]);
    if (m_wndZone.m_hWnd)
        m_wndZone.MoveWindow(&m_rcArea[kZoneBox]);
}

// A new message may take more or less of the bar: the parts are placed again and the whole bar repainted.
void CQDStatusBar::MessageChanged() {
    // The callers have already stored the text, so without a window nothing is lost: the next
    // PlaceAreas measures it.
    if (!m_hWnd)
        return;
    PlaceAreas();
    Invalidate(FALSE);
}

// Limits what reaches the screen, not the work: OnPaint composes the whole bar each time, and the
// paint DC clips the copy to the invalid area.
void CQDStatusBar::InvalidateArea(Area area, BOOL bErase) {
    if (m_hWnd)
        InvalidateRect(&m_rcArea[area], bErase);
}

// ---- painting -------------------------------------------------------------------------------------------------

BOOL CQDStatusBar::OnEraseBkgnd(CDC*) {
    return TRUE; // the paint covers the whole bar
}

// Stretches the skin's bitmap over the rectangle nParts times side by side, or fills it with a
// plain colour when the skin has no bitmap. nParts must be at least 1, as it is a divisor.
void CQDStatusBar::DrawBackground(CDC& dc, const CRect& rc, int nParts) {
    CBitmap* back = CColorManager::GetInstance()->GetGdiObject(0);
    if (!back || !back->GetSafeHandle()) {
        dc.FillSolidRect(&rc, CColorManager::GetInstance()->GetColor(48));
        return;
    }
    CDC mem;
    mem.CreateCompatibleDC(&dc);
    CBitmap* old = mem.SelectObject(back);
    // Rounded up so that no column stays uncovered: 1501 pixels in two parts give 751 each, and
    // the minimum below cuts the second to 750.
    const int partWidth = (rc.Width() + nParts - 1) / nParts;
    for (int i = 0; i < nParts; ++i) {
        const int x = rc.left + i * partWidth;
        dc.StretchBlt(x, rc.top, std::min(partWidth, rc.right - x), rc.Height(), &mem, 0, 0, back->GetWidth(),
                      back->GetHeight(), SRCCOPY);
    }
    // The bitmap belongs to the colour manager and can be selected into only one DC at a time, so
    // it has to be released for the next call.
    mem.SelectObject(old);
}

// Pixels in kKeyColour are left out, so the background drawn before shows through. A bitmap that
// failed to load draws nothing.
void CQDStatusBar::DrawTransparentBitmap(CDC& dc, CBitmap& bitmap, int x, int y) {
    if (!bitmap.GetSafeHandle())
        return;
    CDC mem;
    mem.CreateCompatibleDC(&dc);
    CBitmap* old = mem.SelectObject(&bitmap);
    const int w = bitmap.GetWidth();
    const int h = bitmap.GetHeight();
    dc.TransparentBlt(x, y, w, h, &mem, 0, 0, w, h, kKeyColour);
    mem.SelectObject(old);
}

// Composes the bar in a memory bitmap and copies it over in one step, which avoids flicker and
// lets OnEraseBkgnd do nothing. The background comes first, as the texts and icons are drawn
// transparently on it.
void CQDStatusBar::OnPaint() {
    CPaintDC paint(this);
    CRect client;
    GetClientRect(&client);
    CDC dc;
    dc.CreateCompatibleDC(&paint);
    CBitmap surface;
    surface.CreateCompatibleBitmap(&paint, client.Width(), client.Height());
    CBitmap* oldSurface = dc.SelectObject(&surface);
    const CColorManager* colours = CColorManager::GetInstance();
    const bool light = colours->IsLightTheme();
    const int width = client.Width();
    dc.SetBkMode(TRANSPARENT);

    DrawBackground(dc, client, width >= kHalvesFromWidth ? 2 : 1);

    CFont* oldFont = dc.SelectObject(&m_fontText);
    CRect rc = m_rcArea[kClientText];
    if (rc.Width() > 0) {
        DrawBackground(dc, m_rcArea[kClientText], 1);
        dc.SetTextColor(colours->GetColor(kClientTextColour));
        dc.DrawText(CClientConfig::GetInstance()->GetText(kClientTextItem), &rc,
                    DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
    }

    // The 18 pixels are the room LayOut reserves as kLinkIconWidth; the two must change together.
    DrawTransparentBitmap(dc, m_bmpLink, m_rcArea[kLink].left - 18, m_rcArea[kLink].top + 7);
    dc.SelectObject(&m_fontLink);
    dc.SetTextColor(colours->GetColor(m_bHover ? kLinkHoverColour : kLinkColour));
    rc = m_rcArea[kLink];
    dc.DrawText(LoadResText(kTextDisclaimer), &rc, DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_NOPREFIX);

    DrawBackground(dc, m_rcArea[kConnection], 1);
    const int connection = (light ? 2 : 0) + (IsConnectionGood() ? 0 : 1);
    const CRect& icon = m_rcArea[kConnection];
    CImageObj& picture = m_imgConnection[connection];
    picture.DrawPng(&dc, CRect(icon.left, icon.top + 8, icon.left + picture.GetFrameWidth(),
                               icon.top + 8 + picture.GetFrameHeight()), 0);

    DrawBackground(dc, m_rcArea[kClock], 1);
    dc.SelectObject(&m_fontText);
    dc.SetTextColor(colours->GetColor(kClientTextColour));
    rc = m_rcArea[kClock];
    // The time is read at paint time, so the clock timer has only to invalidate the area.
    const CString clock = FormatClock(GetServerTime());
    dc.DrawText(m_layout.stage >= kStageShortClock ? TimeOfDay(clock) : clock, &rc,
                DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_NOPREFIX);

    if (m_bmpGrip.GetSafeHandle()) {
        const CRect& grip = m_rcArea[kGrip];
        DrawTransparentBitmap(dc, m_bmpGrip, grip.left, grip.bottom - 2 - m_bmpGrip.GetHeight());
    }

    m_imgMessage[light ? 1 : 0].DrawPng(&dc, m_rcArea[kMessageIcon], 0);
    dc.SelectObject(&m_fontMessage);
    dc.SetTextColor(colours->GetColor(kMessageColour));
    // While a logged-in trade side has lost its server, the message area says so instead of the last message.
    const bool tradeServerLost = IsTradeServerLost();
    rc = m_rcArea[kMessageTime];
    const CString time = m_layout.stage >= kStageShortMessageTime ? TimeOfDay(m_strMessageTime) : m_strMessageTime;
    // The stored time belongs to the last message, so it is hidden while the notice of the lost
    // server stands in that message's place.
    dc.DrawText(tradeServerLost ? CString() : time, &rc, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
    rc = m_rcArea[kMessageText];
    CString text;
    text.Format(u"  %s", tradeServerLost ? LoadResText(kTextTradeServerLost).GetString() : m_strMessageText.GetString());
    dc.DrawText(text, &rc, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);

    // The copy must come before the surface is selected out. The surface is destroyed before its
    // DC, and GDI does not delete a bitmap that is still selected, so the old one is put back
    // first.
    dc.SelectObject(oldFont);
    paint.BitBlt(0, 0, client.Width(), client.Height(), &dc, 0, 0, SRCCOPY);
    dc.SelectObject(oldSurface);
}

// A time of 0 skips the conversion and prints the parts as TimeParts makes them. The single blank
// between date and time is what TimeOfDay cuts at for the short clock.
CString CQDStatusBar::FormatClock(std::int64_t serverTime) {
    TimeParts parts;
    if (serverTime != 0)
        ServerTimeToLocal(serverTime, &parts);
    CString text;
    text.Format(u"%02u-%02u-%02u %02u:%02u:%02u", static_cast<unsigned>(parts.nYear),
                static_cast<unsigned>(parts.nMonth), static_cast<unsigned>(parts.nDay),
                static_cast<unsigned>(parts.nHour), static_cast<unsigned>(parts.nMinute),
                static_cast<unsigned>(parts.nSecond));
    return text;
}

// Tells a dropped session from one not logged in: without the login flag only the reconnect mark
// counts as lost, so a user who has not logged in keeps seeing the ordinary message area.
bool CQDStatusBar::IsTradeServerLost() {
    const CState* state = CState::GetInstance();
    const int trade = state->m_nTradeDataState;
    // A dropped trade connection clears the login flag and marks the reconnect until the session is back.
    if (state->m_nTradeLoginFlag == 0)
        return state->m_nTradeReconnect == 1;
    return trade != NET_STATE_CONNECTED && trade != NET_STATE_RECONNECTED;
}

// Stricter than IsTradeServerLost: being logged out already counts as not good. The trade dialog
// has a say only while its window exists; without it the connection state alone decides.
BOOL CQDStatusBar::IsConnectionGood() {
    const CState* state = CState::GetInstance();
    if (state->m_nTradeLoginFlag == 0)
        return FALSE;
    const int trade = state->m_nTradeDataState;
    if (trade != NET_STATE_CONNECTED && trade != NET_STATE_RECONNECTED)
        return FALSE;
    const CBullionTraderDlg* controller = GetBullionTraderDlg();
    return !controller || !controller->m_hWnd || controller->IsTradeLoggedIn();
}

// ---- timers and notifications ---------------------------------------------------------------------------------

void CQDStatusBar::OnTimer(UINT_PTR nIDEvent) {
    switch (nIDEvent) {
    case kTimerClock:
        InvalidateArea(kClock, FALSE);
        return;
    case kTimerConnection:
        InvalidateArea(kConnection, FALSE);
        return;
    case kTimerZoneSkin:
        // The theme is compared once a second because the colour notice in OnDataNotify only
        // repaints the bar and does not reskin the box.
        if (m_nSkinTheme != CColorManager::GetInstance()->m_nTheme)
            SkinZoneBox();
        return;
    default:
        return;
    }
}

// The message time and text are repainted with the icon, because OnPaint swaps them for the
// lost-server notice depending on the same state.
void CQDStatusBar::UpdateConnectionTip() {
    const CState* state = CState::GetInstance();
    const int trade = state->m_nTradeDataState;
    const bool lost =
        state->m_nTradeLoginFlag == 0 || (trade != NET_STATE_CONNECTED && trade != NET_STATE_RECONNECTED);
    m_nTipText = lost ? kTextLost : kTextConnected;
    if (m_tip.m_hWnd)
        m_tip.UpdateTipText(LoadResText(m_nTipText), this, kConnectionTool);
    InvalidateArea(kConnection, FALSE);
    InvalidateArea(kMessageTime, FALSE);
    InvalidateArea(kMessageText, FALSE);
}

LRESULT CQDStatusBar::OnDataNotify(WPARAM nCode) {
    switch (nCode) {
    case kCodeColorScheme:
    // A repaint is enough for the clock, as OnPaint formats the time afresh.
    case DATA_CODE_DISPLAY_ZONE:
        Invalidate(FALSE);
        break;
    case STATE_CODE_NET_STATE:
    case STATE_CODE_TRADE_LOGIN:
        UpdateConnectionTip();
        break;
    case kCodeLanguage:
        // Only the two system page names are translated; a page named otherwise keeps its name in
        // every language.
        if (IsOneOf(m_strPageName, kVerticalPageNames))
            m_strPageName = LoadResText(kTextVerticalPage);
        else if (IsOneOf(m_strPageName, kHorizontalPageNames))
            m_strPageName = LoadResText(kTextHorizontalPage);
        // The trade-event message shown takes the text of the new language (its record is the latest kept).
        if (const TradeRowInfo* latest = CTradeMessageCenter::GetInstance()->GetLatest();
            latest && !m_strMessageText.IsEmpty() && latest->strSymbol == m_strMessageSymbol &&
            FormatServerTime(latest->time) == m_strMessageTime)
            ShowMessageRecord(*latest);
        // The zone names carry places in the interface language, so the rows are built again;
        // FillZoneBox also restores the selection that the reset drops.
        if (m_wndZone.m_hWnd)
            FillZoneBox();
        Invalidate();
        break;
    default:
        break;
    }
    return 1;
}

void CQDStatusBar::SetPageName(const CString& strName) {
    m_strPageName = IsOneOf(strName, kLatestPageNames) ? LoadResText(kTextLatestPage) : strName;
}

// ---- time zone ------------------------------------------------------------------------------------------------

BOOL CQDStatusBar::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (LOWORD(wParam) == kZoneBoxId && HIWORD(wParam) == CBN_SELCHANGE) {
        // The row gives the offset, so row 20 sets +8. With nothing selected the index is negative
        // and the zone stays as it is.
        const int selected = m_wndZone.GetCurSel();
        if (selected >= 0 && selected < m_wndZone.GetCount())
            SetDisplayTimeZone(selected - kZoneOffset);
        return TRUE;
    }
    return CStatusBar::OnCommand(wParam, lParam);
}

void CQDStatusBar::FillZoneBox() {
    m_wndZone.ResetContent();
    for (int i = 0; i < kZoneCount; ++i)
        m_wndZone.AddString(ZoneName(i, InterfaceTable()));
    // The selection is set after all rows are in, since the row must exist: offset -7 selects row
    // 5.
    m_wndZone.SetCurSel(GetDisplayTimeZone() + kZoneOffset);
}

// Brings the box in line with the display zone when that was changed elsewhere. The box is moved
// before SetDisplayTimeZone is called, so if that call leads back here, the comparison finds them
// equal and stops.
void CQDStatusBar::SyncTimeZone() {
    CQDStatusBar* bar = g_pStatusBar;
    if (!bar || !bar->m_wndZone.m_hWnd)
        return;
    const int zone = GetDisplayTimeZone();
    if (bar->m_wndZone.GetCurSel() == zone + kZoneOffset)
        return;
    bar->m_wndZone.SetCurSel(zone + kZoneOffset);
    SetDisplayTimeZone(zone);
}

// ---- trade-event messages -------------------------------------------------------------------------------------

BOOL CQDStatusBar::SwapSymbolName(CString& text, const std::string& symbol) {
    if (symbol.empty() || text.IsEmpty())
        return FALSE;
    const CTradeData* data = CTradeData::GetInstance();
    const CString shown = CTradeMessageCenter::ProductNameIn(CLangPublic::GetInstance()->m_nLangType, symbol);
    // The text begins with the name it was made with: one of the product's three names.
    for (int names = 0; names <= 2; ++names) {
        const CString name = data->GetSymbolShowNameForLang(names, symbol);
        // An empty name has to be skipped, because it would match the start of any text.
        if (name.IsEmpty() || text.Left(name.GetLength()) != name)
            continue;
        // The first name that matches decides: if it is already the right one, or there is none to
        // show, the text stays and the other names are not tried.
        if (shown.IsEmpty() || name == shown)
            return FALSE;
        text = shown + text.Mid(name.GetLength());
        return TRUE;
    }
    return FALSE;
}

// The symbol may stay behind, since SwapSymbolName and the language branch of OnDataNotify both do
// nothing while the text is empty.
void CQDStatusBar::ClearMessageText() {
    CQDStatusBar* bar = g_pStatusBar;
    if (!bar)
        return;
    bar->m_strMessageTime.Empty();
    bar->m_strMessageText.Empty();
    bar->MessageChanged();
}

// Keeps the time, text and symbol of the record; the symbol is needed later to swap the name or to
// recognise the record after a language switch. MessageChanged comes last, so that the layout
// measures the final text.
void CQDStatusBar::ShowMessageRecord(const TradeRowInfo& record) {
    CQDStatusBar* bar = g_pStatusBar;
    if (!bar)
        return;
    bar->m_strMessageTime = FormatServerTime(record.time);
    bar->m_strMessageText = record.Content(CLangPublic::GetInstance()->m_nLangType);
    bar->m_strMessageSymbol = record.strSymbol;
    SwapSymbolName(bar->m_strMessageText, bar->m_strMessageSymbol);
    bar->MessageChanged();
}

// For a change of product names only: the rest of the message stays, and the bar is laid out again
// only if the name in it really changed.
void CQDStatusBar::RefreshMessageRecord() {
    CQDStatusBar* bar = g_pStatusBar;
    if (bar && SwapSymbolName(bar->m_strMessageText, bar->m_strMessageSymbol))
        bar->MessageChanged();
}

// ---- mouse ----------------------------------------------------------------------------------------------------

void CQDStatusBar::OnMouseMove(UINT nFlags, CPoint point) {
    // Windows reports the mouse leaving only once per request, so tracking is requested on the
    // first move and again after each OnMouseLeave.
    if (!m_bTracking) {
        TRACKMOUSEEVENT tme{};
        tme.cbSize = sizeof(tme);
        tme.dwFlags = TME_LEAVE;
        tme.hwndTrack = m_hWnd;
        TrackMouseEvent(&tme);
        m_bTracking = TRUE;
        Invalidate(FALSE);
    }
    const BOOL hover = m_rcArea[kLink].PtInRect(point);
    // Repaints the link only when the pointer crosses its edge, not on each move.
    if (hover != m_bHover) {
        m_bHover = hover;
        InvalidateArea(kLink);
    }
    CStatusBar::OnMouseMove(nFlags, point);
}

void CQDStatusBar::OnMouseLeave() {
    m_bHover = FALSE;
    // Without this reset the next move would not request tracking again, and the link could keep
    // its hover colour after the pointer has left.
    m_bTracking = FALSE;
    InvalidateArea(kLink);
}

BOOL CQDStatusBar::OnSetCursor(CWnd*, UINT, UINT) {
    ::SetCursor(::LoadCursor(nullptr, m_bHover ? IDC_HAND : IDC_ARROW));
    // TRUE ends the cursor handling, so that the arrow or hand set here is not replaced by the
    // default one.
    return TRUE;
}

// Both dialogs are modal, so the base class gets the click only after the dialog has closed. The
// link's icon lies outside its area and does not react.
void CQDStatusBar::OnLButtonDown(UINT nFlags, CPoint point) {
    if (m_rcArea[kConnection].PtInRect(point))
        OpenSpeedTest();
    else if (m_rcArea[kLink].PtInRect(point))
        OpenDisclaimer();
    CStatusBar::OnLButtonDown(nFlags, point);
}

void CQDStatusBar::OpenSpeedTest() {
    CDlgTestServerSpeed dlg(this);
    dlg.DoModal();
}

void CQDStatusBar::OpenDisclaimer() {
    CDialogMZSM dlg(this);
    dlg.DoModal();
}

// Does nothing when there is no login window manager or it has no tip window.
void CQDStatusBar::ShowNetTip() {
    if (CLoginWndManager* manager = CLoginWndManager::GetInstance())
        if (CDlgNetTip* tip = manager->GetNetTip())
            tip->Show(1, 1);
}

BOOL CQDStatusBar::PreTranslateMessage(MSG* pMsg) {
    // Restricted to moves over the bar itself, because the coordinates are relative to the window
    // that got the message and m_rcArea is relative to the bar. The tip also appears when only the
    // market connection is down, which the icon does not show.
    if (pMsg->hwnd == m_hWnd && pMsg->message == WM_MOUSEMOVE) {
        const CPoint point(GET_X_LPARAM(pMsg->lParam), GET_Y_LPARAM(pMsg->lParam));
        const CState* state = CState::GetInstance();
        auto connected = [](int s) { return s == NET_STATE_CONNECTED || s == NET_STATE_RECONNECTED; };
        if (m_rcArea[kConnection].PtInRect(point) &&
            (state->m_nTradeLoginFlag == 0 || !connected(state->m_nTradeDataState) ||
             !connected(state->m_nMarketState)))
            ShowNetTip();
    }
    // Messages delivered with SendMessage do not pass through here, so this one has to be posted.
    // TRUE keeps it from being dispatched further.
    if (pMsg->message == WM_STATUSBAR_REPAINT) {
        Invalidate();
        return TRUE;
    }
    // The tooltip learns of mouse moves over the icon only through the messages relayed to it
    // here.
    if (m_tip.m_hWnd)
        m_tip.RelayEvent(pMsg);
    return CStatusBar::PreTranslateMessage(pMsg);
}

LRESULT CQDStatusBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_USER + 1:
        return OnDataNotify(wParam);
    case WM_STATUSBAR_PAGE_NAME:
        // The text is copied during the call, so the sender must keep the pointer valid until it
        // returns, which means sending and not posting. A null pointer gives an empty name.
        SetPageName(lParam ? CString(reinterpret_cast<LPCTSTR>(lParam)) : CString());
        return 0;
    case WM_STATUSBAR_CLEAR_TICKER:
        return 0;
    default:
        return CStatusBar::WindowProc(message, wParam, lParam);
    }
}
