// CTradeWndEx: the one-click trade panel of the tick view.

#include "trade/tickets/TradeWndEx.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "core/ColorManager.h"
#include "core/Config.h"
#include "core/LangPublic.h"
#include "core/LogWriter.h"
#include "core/NumberText.h"
#include "core/UserUsageHabit.h"
#include "marketdata/Data.h"
#include "marketdata/ServerClock.h"
#include "marketdata/State.h"
#include "platform/Encoding.h"
#include "platform/Resources.h"
#include "prefs/DlgTradeMZSM.h"
#include "textres/TextRes.h"
#include "trade/tickets/OrderInfoFile.h"
#include "trade/tickets/SubmitCycle.h"
#include "trade/tickets/TicketImages.h"
#include "trade/tickets/TicketTexts.h"
#include "trade/tickets/TradeRules.h"
#include "tradedata/ProductInfo.h"
#include "tradedata/TradeData.h"
#include "trading/TradeModule.h"
#include "ui/skin/DlgMessage.h"
#include "ui/skin/KBWizard.h"
#include "ui/skin/SkinImage.h"
#include "ui/skin/SongFont.h"
#include "ui/widgets/VirtualScreen.h"

// The panel's two ways into trading, held as function pointers: one opens the order window, the
// other sends a one-click order. The click handlers go through this table, and as it is static,
// changing an entry changes it for every panel.
TradeWndExEntry CTradeWndEx::s_tradeEntry = {&TradeModule::OpenOrderDlgForSymbol, &TradeModule::PlaceFlashOrder};

namespace {

constexpr UINT kOneClickCaption = 31018;
constexpr int kLotDecimals = 2;

constexpr UINT kTextModeNormal = 64000;
constexpr UINT kTextModeDouble = 64003;
constexpr UINT kTextModeOneClick = 64006;
constexpr UINT kTextLots = 64009;
constexpr UINT kTextBuy = 23558;
constexpr UINT kTextSell = 23561;
constexpr UINT kTextOpen = 7132;
constexpr UINT kTextHigh = 7135;
constexpr UINT kTextLow = 7138;
constexpr UINT kTextPreClose = 7141;
constexpr UINT kTextSellRate = 314;
constexpr UINT kTextBuyRate = 315;
constexpr const char16_t* kExpiryLabel = u"到期时间";

constexpr int kColorBack = 82;
constexpr int kColorBand = 86;
constexpr int kColorBandLine = 166;
constexpr int kColorTitle = 158;
constexpr int kColorLabel = 159;
constexpr int kColorFigure = 161;
constexpr int kColorUnchanged = 174;

constexpr UINT kModeStrip = 585;
constexpr int kModeStates = 2;
constexpr int kPresetStates = 3;
constexpr UINT kSpinUp = 690;
constexpr UINT kSpinDown = 689;
constexpr int kSpinWidth = 12;
// Price-button faces: red and green, light and dark theme.
constexpr int kFaceRedLight = 682;
constexpr int kFaceGreenLight = 683;
constexpr int kFaceRedDark = 702;
constexpr int kFaceGreenDark = 703;

constexpr std::uint8_t kDatedSymbol = 2;
constexpr int kDefaultDigits = 3;
// The caption of a white-theme preset: the strip is light there.
constexpr COLORREF kPresetInkLight = RGB(43, 58, 74);

CString Text(UINT id) {
    return CTextRes::GetInstance()->LoadStringW(id);
}

COLORREF Theme(int entry) {
    return CColorManager::GetInstance()->GetColor(entry);
}

bool WhiteTheme() {
    return CConfig::GetInstance()->IsWhiteTheme();
}

// In a Windows font description a negative height asks for the height of the characters, not of
// the whole line cell, so callers pass the plain character size.
void MakeFont(CFont& font, int height, int weight) {
    CreateSongFont(font, -height, weight, CHINESEBIG5_CHARSET, PROOF_QUALITY, FF_DONTCARE);
}

// The presets' faces as the button draws them, one row a state (normal, pressed or hovered, disabled), made once
// per theme from the lot presets' strip, whose frames lie side by side (normal, pressed).
Gdiplus::Image* PresetStrip(bool bWhite) {
    static Gdiplus::Image* strips[2] = {};
    // A reference to the theme's slot, so the assignment at the end fills the cache. A failed load
    // leaves the slot null and the next call tries again.
    Gdiplus::Image*& strip = strips[bWhite ? 1 : 0];
    if (strip)
        return strip;
    Gdiplus::Image* frames = nullptr;
    if (!LoadPngResource(bWhite ? 586 : 637, frames) || !frames)
        return nullptr;
    // Two frames share the picture's width, so a 60 x 14 picture becomes a strip 30 wide and 42
    // high.
    const INT width = static_cast<INT>(frames->GetWidth()) / 2;
    const INT height = static_cast<INT>(frames->GetHeight());
    auto* bitmap = new Gdiplus::Bitmap(width, height * kPresetStates); // kept for the program's life
    {
        // The inner block ends the Graphics, and with it the drawing, before the source frames are
        // deleted and the bitmap is handed out.
        Gdiplus::Graphics graphics(bitmap);
        // Source frame of each row: the disabled row reuses the normal frame, so row 2 is copied
        // from x = 0 to y = 2 x height.
        const int sourceFrame[kPresetStates] = {0, 1, 0};
        for (int row = 0; row < kPresetStates; ++row)
            graphics.DrawImage(frames, Gdiplus::Rect(0, row * height, width, height), sourceFrame[row] * width, 0,
                               width, height, Gdiplus::UnitPixel);
    }
    delete frames;
    strip = bitmap;
    return strip;
}

// The mode button's strip (the button does not own its picture): loaded once, shared by every ticket.
Gdiplus::Image* ModeStrip() {
    static Gdiplus::Image* strip = nullptr; // kept for the program's life
    if (!strip)
        LoadPngResource(kModeStrip, strip);
    return strip;
}

// The last price's arrows, loaded once: [theme white][red for rise][rising].
Gdiplus::Image* ArrowImage(bool bWhite, bool bRedForRise, bool bRising) {
    static Gdiplus::Image* images[2][2][2] = {};
    static bool loaded = false;
    if (!loaded) {
        // Set before the loading, so a picture that fails is not tried again on every paint; its
        // slot stays null, which DrawQuoteLine checks before drawing.
        loaded = true;
        const UINT ids[2][2][2] = {{{708, 707}, {710, 709}}, {{587, 588}, {5646, 5644}}};
        for (int w = 0; w < 2; ++w)
            for (int r = 0; r < 2; ++r)
                for (int d = 0; d < 2; ++d)
                    LoadPngResource(ids[w][r][d], images[w][r][d]);
    }
    // The flags index as 0 and 1: white theme, green for rise and rising picks ids[1][0][1],
    // picture 588.
    return images[bWhite][bRedForRise][bRising];
}

// The quote's relative change (a fraction).
float RelativeChange(const MarketQuote& quote) {
    return quote.GetFloat(64);
}

CString FormatWithDigits(int nDigits, float value) {
    CString text;
    FormatPriceText(text, nDigits, value, false);
    return text;
}

} // namespace

// The gate before a one-click order. It judges the raw text of the box, not its GetValue figure.
// True means the user has already been told and the caller must send nothing.
bool RefusedOneClickFigure(CWnd& box, int nDecimals, UINT nBoxName) {
    CString text;
    if (box.GetSafeHwnd())
        box.GetWindowText(text);
    const CString refusal = TypedNumberRefusal(text, nDecimals, nBoxName);
    if (refusal.IsEmpty())
        return false;
    WriteLog(2, u"one-click order: %s is not a number of %d decimals: \"%s\"", TicketText(nBoxName), nDecimals, text);
    // Taken before the message box, which runs a message loop while it shows: the box may be
    // destroyed meanwhile, and GiveFigureBack needs the handle it had before to notice that.
    const HWND hBox = box.GetSafeHwnd();
    ShowMessageBoxEx(refusal, TicketText(kOneClickCaption), 0);
    GiveFigureBack(box, hBox);
    return true;
}

CTradeWndEx::CTradeWndEx() {
    MakeFont(m_fontTitle, 25, FW_BOLD);
    MakeFont(m_fontLast, 22, FW_BOLD);
    MakeFont(m_fontTable, 12, FW_BOLD);
    MakeFont(m_fontText, 12, FW_NORMAL);
    MakeFont(m_fontInput, 13, FW_NORMAL);
    MakeFont(m_fontPrice, 16, FW_NORMAL);
}

CTradeWndEx::~CTradeWndEx() = default;

CString CTradeWndEx::FormatPresetCaption(double dValue) {
    CString caption;
    caption.Format(u"%.2f", dValue);
    // Only a whole number is shortened, by its point and two zeros: 1 gives "1.00" and then "1",
    // while 0.5 stays "0.50", unlike in FormatLotCaption.
    if (caption.Right(2) == u"00")
        caption = caption.Left(caption.GetLength() - 3);
    return caption;
}

// ---- creation and layout -------------------------------------------------------------------------------------------

void CTradeWndEx::OnCreate(CVirtualScreen* pScreen, int cx, int cy) {
    m_pScreen = pScreen;
    m_nWidth = cx;
    m_nHeight = cy;
    m_bmpSpinUp.LoadBitmap(kSpinUp);
    m_bmpSpinDown.LoadBitmap(kSpinDown);
    if (!pScreen)
        return;
    m_borderMiddle.m_clrLine = kBorderColor;
    m_borderBottom.m_clrLine = kBorderColor;
    const RECT empty{0, 0, 0, 0};
    pScreen->AddWnd(&m_borderMiddle, this, TRUE, empty);
    pScreen->AddWnd(&m_borderBottom, this, TRUE, empty);

    static const char16_t* const kDefaultPresets[kPresetCount] = {u"0.05", u"0.1", u"0.5", u"1",
                                                                  u"2",    u"5",   u"10",  u"20"};
    for (int i = 0; i < kPresetCount; ++i) {
        CPriceButtonEx& preset = m_btnPresets[i];
        // The ids run on from ID_PRESET_FIRST without gaps, because the click handler gets the
        // preset's index back by subtraction.
        preset.m_nID = ID_PRESET_FIRST + i;
        preset.m_pHandler = this;
        preset.m_pCaptionFont = &m_fontText;
        preset.m_strCaption = kDefaultPresets[i];
        pScreen->AddWnd(&preset, this, TRUE, empty);
    }
    ApplyPresetImages();

    // The two inputs are real child windows and need the screen's window as parent. Without it
    // they are never created, which is why later code tests their handle before each use.
    if (pScreen->GetSafeHwnd()) {
        for (CTradeEdit2* edit : {&m_editLots, &m_editRange}) {
            const UINT id = edit == &m_editLots ? ID_LOTS : ID_RANGE;
            edit->Create(WS_CHILD | WS_VISIBLE, empty, pScreen, id);
            edit->SetFont(&m_fontInput);
            pScreen->AttachChildControl(this, edit, static_cast<int>(id), TRUE,
                                        edit == &m_editLots ? u"lots" : u"range", empty);
            edit->ModifyStyle(ES_AUTOHSCROLL | ES_AUTOVSCROLL, ES_CENTER | ES_MULTILINE);
        }
        m_editLots.SetWindowTextW(u"0.05");
        // Only the sign of the direction counts: above zero steps up, anything else down. The
        // lambda holds this, which is sound because the input is a member of the panel and does
        // not outlive it.
        m_editLots.m_fnStep = [this](int nDirection) { StepLots(nDirection > 0); };
    }

    m_btnSell.m_nID = ID_SELL;
    m_btnBuy.m_nID = ID_BUY;
    m_btnBuy.m_bLabelRight = TRUE;
    for (CPriceButtonEx* button : {&m_btnSell, &m_btnBuy}) {
        button->m_pHandler = this;
        button->m_bPriceMode = TRUE;
        button->m_pCaptionFont = &m_fontPrice;
        pScreen->AddWnd(button, this, TRUE, empty);
    }
    m_btnMode.m_nID = ID_MODE;
    m_btnMode.m_pHandler = this;
    m_btnMode.m_pCaptionFont = &m_fontText;
    m_btnMode.m_pImage = ModeStrip();
    m_btnMode.m_nImageStates = kModeStates;
    pScreen->AddWnd(&m_btnMode, this, TRUE, empty);
    // Comes after all the AddWnd calls, because it invalidates the presets through the screen and
    // Layout then moves every registered child.
    ApplyModeTexts();
    Layout();
}

void CTradeWndEx::OnSize(int cx, int cy) {
    m_nWidth = cx;
    m_nHeight = cy;
    Layout();
}

// The upper half of a 12-pixel strip, one pixel right of the input. Both halves meet at the
// input's centre line; PtInRect leaves out the bottom edge, so a press exactly on that line
// belongs to the down half.
CRect CTradeWndEx::SpinUpRect() const {
    const CRect input = LotInputRect();
    return CRect(input.right + 1, input.top, input.right + 1 + kSpinWidth, input.CenterPoint().y);
}

CRect CTradeWndEx::SpinDownRect() const {
    const CRect input = LotInputRect();
    return CRect(input.right + 1, input.CenterPoint().y, input.right + 1 + kSpinWidth, input.bottom);
}

CRect CTradeWndEx::PresetRect(int nIndex) const {
    // Eight equal cells with 3-pixel gaps, the remainder of the division left at the right. At
    // width 300 a preset is 290 / 8 - 3 = 33 wide, so index 1 starts at 41 and the last ends at
    // 290.
    const int width = (m_nWidth - 10) / kPresetCount - 3;
    const int left = 5 + nIndex * (width + 3);
    return CRect(left, 145, left + width, 159);
}

void CTradeWndEx::Layout() {
    if (!m_pScreen)
        return;
    const int w = m_nWidth;
    const int h = m_nHeight;
    m_pScreen->MoveWnd(&m_borderMiddle, RECT{0, 165, w, 166});
    m_pScreen->MoveWnd(&m_borderBottom, RECT{0, h - 1, w, h});
    // At width 300 each price button is 142 wide: sell covers 5 to 147 and buy 153 to 295. Both
    // are anchored to their own edge, so an odd pixel falls into the gap.
    const int half = (w - 15) / 2;
    m_pScreen->MoveWnd(&m_btnSell, RECT{5, 70, 5 + half, 108});
    m_pScreen->MoveWnd(&m_btnBuy, RECT{w - 5 - half, 70, w - 5, 108});
    m_pScreen->MoveWnd(&m_btnMode, RECT{6, 117, 72, 137});
    for (int i = 0; i < kPresetCount; ++i) {
        m_pScreen->MoveWnd(&m_btnPresets[i], PresetRect(i));
        // Presets past the count of the product's own entries are hidden, though they stay
        // registered and keep their places.
        m_pScreen->ShowWnd(&m_btnPresets[i], i < m_nPresetShown);
    }
    if (m_editLots.GetSafeHwnd())
        m_pScreen->MoveChildControl(this, &m_editLots, LotInputRect());
}

void CTradeWndEx::Invalidate() {
    if (m_pScreen)
        m_pScreen->InvalidateWnd(0, this, nullptr);
}

// ---- the product ---------------------------------------------------------------------------------------------------

const ZEP4_DATA_SYMBOL* CTradeWndEx::Symbol() const {
    // Looked up afresh on each call and used only within the calling function, so no pointer into
    // the trade data is kept across a change of the symbol list. Null when the code has no trade
    // product; callers must test it.
    const TradeProduct* product =
        CTradeData::GetInstance()->FindProductInfo(UnpackShortCode(static_cast<std::uint32_t>(m_nCode)));
    return product ? product->pSymbol : nullptr;
}

// Digits from the market dictionary, used for the tolerance in Direction; figures are printed with
// m_nDigits, which comes from the quote rule instead.
int CTradeWndEx::DictDigits() const {
    SymbolInfo info;
    if (CData::GetInstance()->m_dict.GetCodeInfo(m_nCode, info))
        return info.nDigits;
    return kDefaultDigits;
}

// Switches the panel to a product, in an order that counts: the code and digits come first because
// every lookup and format uses them, and LoadProductFigures sets the minimum lots and maximum
// range that LoadProductDefaults then reads.
void CTradeWndEx::SetProduct(int nCode) {
    Activate();
    // The same product again (a skin or language switch, a list refresh): the figure the trader put in the lot
    // input stays, with its keys; another product starts from its own defaults.
    const bool keepLots = m_bProductSet && nCode == m_nCode && m_editLots.GetSafeHwnd() && m_editLots.GetModify();
    // keepLots must be settled before this line; afterwards the old code is gone and any product
    // would compare as the same one.
    m_nCode = nCode;
    m_bProductSet = true;
    CKBItem rule;
    CTradeData::GetInstance()->GetQuoteStatus(nCode, rule); // its digits stay 3 when the code has no entry
    m_nDigits = rule.m_nDigits;
    ApplyModeTexts();
    Invalidate();
    RefreshQuote();
    LoadProductFigures();
    LoadProductDefaults(keepLots);
    UpdatePriceButtons();
    EnableInputs();
    Invalidate();
}

void CTradeWndEx::Activate(int) {
    m_bActive = true;
}

void CTradeWndEx::LoadProductFigures() {
    const ZEP4_DATA_SYMBOL* symbol = Symbol();
    if (!symbol) {
        m_strBuyRate.Empty();
        m_strSellRate.Empty();
        return;
    }
    m_strBuyRate.Format(u"%.2f%%", symbol->buyRate);
    m_strSellRate.Format(u"%.2f%%", symbol->saleRate);
    m_dLotStep = symbol->volumeStep;
    m_dMinLots = symbol->minVolume;
    m_dMaxLots = symbol->maxVolume;
    // A range of 0 counts as 1, so the upper limit later given to the range input is never 0.
    m_nMaxRange = symbol->uRange_ != 0 ? symbol->uRange_ : 1;
    const int ratio = static_cast<int>(symbol->GetPipsRatio());
    const int kind3 = IsTradeProductCode(m_nCode) ? 1 : 0;
    for (CPriceButtonEx* button : {&m_btnSell, &m_btnBuy}) {
        button->m_nDigits = m_nDigits;
        button->m_nPipRatio = ratio;
        button->m_bQuoteKind3 = kind3;
    }
}

void CTradeWndEx::LoadProductDefaults(bool bKeepLots) {
    const ZEP4_DATA_SYMBOL* symbol = Symbol();
    if (!symbol)
        return;
    const std::string section = TextAfterSlashA(CStringToUtf8(CString(symbol->Name)));
    // Band and Hands are the figures saved for this symbol, under the part of its name after the
    // slash. atoi and atof turn missing or unreadable text into 0, which the lines below treat as
    // nothing saved.
    const int band = std::atoi(CStringToUtf8(OrderInfoFile::ReadKey(section, u"Band")).c_str());
    const double hands = std::atof(CStringToUtf8(OrderInfoFile::ReadKey(section, u"Hands")).c_str());
    int range = 0;
    if (band != 0)
        range = std::min<int>(band, symbol->uRange_);
    else
        range = symbol->uRange_ != 0 ? symbol->uRange_ : 1;
    // With minimum 0.1, a saved 0.01 or nothing saved gives 0.1, and a saved 0.5 is used as it is.
    const double lots = hands < m_dMinLots ? m_dMinLots : hands;

    CString text;
    if (m_editLots.GetSafeHwnd()) {
        m_editLots.m_dMin = 0;
        m_editLots.m_dMax = symbol->maxVolume;
        m_editLots.m_nDecimals = 2;
        // The limits above are renewed in either case; only the text is left alone when the
        // trader's own figure is to stay.
        if (!bKeepLots) {
            text.Format(u"%.2f", lots);
            m_editLots.SetWindowTextW(text);
        }
    }
    if (m_editRange.GetSafeHwnd()) {
        m_editRange.m_dMin = 0;
        m_editRange.m_dMax = m_nMaxRange;
        m_editRange.m_nDecimals = 0;
        m_editRange.m_bInteger = TRUE;
        text.Format(u"%d", range);
        m_editRange.SetWindowTextW(text);
    }

    // All captions are cleared first, so a product with fewer entries does not keep those of the
    // one before.
    for (CPriceButtonEx& preset : m_btnPresets)
        preset.m_strCaption.Empty();
    // Capped at kPresetCount, since the loop writes into arrays of that size.
    const int count = std::min<int>(static_cast<int>(symbol->entries.size()), kPresetCount);
    for (int i = 0; i < count; ++i) {
        m_dPresets[i] = symbol->entries[static_cast<std::size_t>(i)];
        m_btnPresets[i].m_strCaption = FormatPresetCaption(m_dPresets[i]);
    }
    m_nPresetShown = count;
    Layout();
}

// Reacts only when the id is that of the shown product, and only ever lowers the figure: with a
// new range of 30, a 50 in the box becomes 30 while a 20 stays.
void CTradeWndEx::ClampRangeToProduct(unsigned int nSymbol) {
    const ZEP4_DATA_SYMBOL* symbol = Symbol();
    if (!symbol || symbol->id != nSymbol || !m_editRange.GetSafeHwnd())
        return;
    if (m_editRange.GetValue() > symbol->uRange_) {
        CString text;
        text.Format(u"%d", static_cast<int>(symbol->uRange_));
        m_editRange.SetWindowTextW(text);
    }
}

void CTradeWndEx::UpdateProductInfo(int bShowExpiry) {
    m_bShowExpiry = bShowExpiry;
    const ZEP4_DATA_SYMBOL* symbol = m_bProductSet ? Symbol() : nullptr;
    if (!symbol)
        m_strExpiry.Empty();
    else if (symbol->starttime != 0 && symbol->endtime != 0)
        m_strExpiry = FormatServerTime(symbol->endtime);
    Invalidate();
}

// ---- the trade mode ------------------------------------------------------------------------------------------------

void CTradeWndEx::UpdateModeCaption() {
    const int mode = CTradeData::GetInstance()->m_settings.TradeMode;
    // Mode 0 is normal, 2 is double-click and any other value shows as one-click.
    m_btnMode.m_strCaption = Text(mode == 0 ? kTextModeNormal : mode == 2 ? kTextModeDouble : kTextModeOneClick);
    Invalidate();
}

void CTradeWndEx::ApplyModeTexts() {
    const int mode = CTradeData::GetInstance()->m_settings.TradeMode;
    // Stays empty in mode 0, which clears the tips of both price buttons when the quick modes are
    // left.
    CString tip;
    if (mode == 1)
        tip = Text(kTextModeOneClick);
    else if (mode == 2)
        tip = Text(kTextModeDouble);
    m_btnSell.m_strTip = tip;
    m_btnBuy.m_strTip = tip;
    UpdateModeCaption();
    EnableInputs();
}

void CTradeWndEx::EnableInputs() {
    // In mode 0 a price click passes no lots to the order window, so the lot input and the presets
    // have no effect there and are disabled.
    const BOOL enable = CTradeData::GetInstance()->m_settings.TradeMode != 0;
    if (m_editLots.GetSafeHwnd())
        m_editLots.EnableWindow(enable);
    for (CPriceButtonEx& preset : m_btnPresets) {
        preset.m_bEnabled = enable;
        if (m_pScreen)
            m_pScreen->InvalidateWnd(0, &preset, nullptr);
    }
    Invalidate();
}

// Steps the mode round in the order 0, 2, 1, 0. Each step into a quicker mode asks for the
// disclaimer unless one of the two habit flags waives it; the step from 1 back to 0 never asks. A
// visitor login cannot change the mode.
void CTradeWndEx::ToggleMode() {
    if (CState::GetInstance()->m_bVisitorLogin)
        return;
    CTradeData* store = CTradeData::GetInstance();
    const int mode = store->m_settings.TradeMode;
    if (mode != 1) {
        const CUserUsageHabit* habit = CUserUsageHabit::GetInstance();
        if (!habit->m_bRiskNoticeNoShow && !habit->m_bSkipTradeDisclaimer) {
            // Starts as a refusal. Anything other than IDOK, from the callback or from the dialog,
            // leaves the mode as it was and saves nothing.
            int result = IDCANCEL;
            if (m_fnTradeDisclaimer) {
                result = m_fnTradeDisclaimer();
            } else {
                CDlgTradeMZSM disclaimer;
                result = static_cast<int>(disclaimer.DoModal());
            }
            if (result != IDOK)
                return;
        }
    }
    // The mode lives in the shared trade settings and each handler reads it there at the moment of
    // use, so the change applies from the next click. The texts are renewed last because they are
    // derived from it.
    store->m_settings.TradeMode = mode == 1 ? 0 : mode == 0 ? 2 : 1;
    store->SaveTradeSetting();
    ApplyModeTexts();
}

// ---- clicks --------------------------------------------------------------------------------------------------------

void CTradeWndEx::OnPriceButtonClick(int nID) {
    if (nID == ID_MODE) {
        ToggleMode();
        return;
    }
    if (nID >= ID_PRESET_FIRST && nID < ID_PRESET_FIRST + kPresetCount) {
        const CPriceButtonEx& preset = m_btnPresets[nID - ID_PRESET_FIRST];
        if (!preset.m_bEnabled)
            return;
        CString text;
        // The figure is read from the caption, not from m_dPresets, so the default captions work
        // before a product has loaded; "0.5" is put in the box as "0.50".
        text.Format(u"%.2f", std::atof(CStringToUtf8(preset.m_strCaption).c_str()));
        if (m_editLots.GetSafeHwnd() && !text.IsEmpty()) {
            // The keys come back to the box with the pick selected: the figure typed next replaces it.
            m_editLots.SetFocus();
            m_editLots.SetWindowTextW(text);
            // Marked after the text is set, so the mark holds whatever the text change did to it.
            // SetProduct reads it to decide whether the lots survive a reload of the same product.
            m_editLots.SetModify(TRUE); // the trader's pick, as typed keys
        }
        return;
    }
    if (nID != ID_SELL && nID != ID_BUY)
        return;
    const int side = nID == ID_SELL ? 1 : 0;
    const int mode = CTradeData::GetInstance()->m_settings.TradeMode;
    // Mode 0 opens the order window and mode 1 sends at once. In mode 2 a single click does
    // nothing here; OnPriceButtonDblClick sends the order.
    if (mode == 0) {
        s_tradeEntry.pfnOpenOrder(m_nCode, side, 0);
    } else if (mode == 1) {
        // Without a trade symbol the range has no source; the controller refuses such a product anyway.
        const ZEP4_DATA_SYMBOL* symbol = Symbol();
        const unsigned range =
            symbol ? SlippageRangeForAccount(*symbol, CTradeData::GetInstance()->GetAccount().Status) : 0;
        if (RefusedOneClickFigure(m_editLots, kLotDecimals, TEXT_BOX_LOTS))
            return;
        // A figure the order's own checks refuse (the lot rule) is given back selected too.
        const HWND hLots = m_editLots.GetSafeHwnd();
        if (!s_tradeEntry.pfnFlashOrder(m_nCode, side, static_cast<std::uint16_t>(range), m_editLots.GetValue()))
            GiveFigureBack(m_editLots, hLots);
    }
}

// Sends the order in mode 2 only. The range comes from the range input, whereas the one-click path
// takes it from the account type.
void CTradeWndEx::OnPriceButtonDblClick(int nID) {
    if ((nID != ID_SELL && nID != ID_BUY) || CTradeData::GetInstance()->m_settings.TradeMode != 2)
        return;
    // The lots are checked first and the || stops at the first refusal, so the user gets one
    // message at a time and the keys go to the box it names.
    if (RefusedOneClickFigure(m_editLots, kLotDecimals, TEXT_BOX_LOTS) ||
        RefusedOneClickFigure(m_editRange, 0, TEXT_BOX_RANGE))
        return;
    const auto range = static_cast<std::uint16_t>(m_editRange.GetValue());
    const HWND hLots = m_editLots.GetSafeHwnd();
    if (!s_tradeEntry.pfnFlashOrder(m_nCode, nID == ID_SELL ? 1 : 0, range, m_editLots.GetValue()))
        GiveFigureBack(m_editLots, hLots);
}

// The spin arrows are painted, not windows of their own, so a press is matched against the same
// rectangles DrawLotFrame paints them in.
void CTradeWndEx::OnLButtonDown(int x, int y) {
    if (!m_editLots.GetSafeHwnd() || !m_editLots.IsWindowEnabled())
        return;
    const CPoint point(x, y);
    const bool up = SpinUpRect().PtInRect(point);
    if (!up && !SpinDownRect().PtInRect(point))
        return;
    // The press took the keys to the screen; they go back to the box, where the step leaves its figure selected.
    m_editLots.SetFocus();
    StepLots(up);
}

// Moves the lots one step, for the arrows and for the input's own step callback. Going down has
// three cases: at the minimum nothing changes, a step that would pass it lands on it, and
// otherwise the full step is taken.
void CTradeWndEx::StepLots(bool bUp) {
    if (!m_editLots.GetSafeHwnd() || !m_editLots.IsWindowEnabled())
        return;
    const double value = m_editLots.GetValue();
    CString text;
    if (bUp) {
        m_editLots.AddValue(m_dLotStep);
    } else if (std::fabs(value - m_dMinLots) < 0.001) {
        // At the minimum the figure stays, selected as after any step.
        if (CWnd::GetFocus() == &m_editLots)
            m_editLots.SetSel(0, -1);
        // Returns before the modify mark is set, so pressing down at the minimum does not turn a
        // default into the trader's own figure.
        return;
    } else if (value - m_dLotStep + 0.0001 < m_dMinLots) {
        // With minimum and step 0.1, 0.15 would fall to 0.05 and is set to "0.10". The 0.0001 in
        // the test keeps 0.2 on the ordinary step, even when 0.2 - 0.1 comes out a hair below 0.1.
        text.Format(u"%.2f", m_dMinLots);
        m_editLots.SetWindowTextW(text);
    } else {
        m_editLots.MinusValue(m_dLotStep);
    }
    m_editLots.SetModify(TRUE); // a step is the trader's figure, as typed keys
}

// ---- quotes --------------------------------------------------------------------------------------------------------

void CTradeWndEx::OnQuoteUpdate(int nCode) {
    // A code of -1 means the update concerns every product.
    if (!m_bProductSet || (nCode != -1 && nCode != m_nCode))
        return;
    RefreshQuote();
    UpdatePriceButtons();
    Invalidate();
}

void CTradeWndEx::RefreshQuote() {
    if (!m_bActive) {
        m_quote.m_bValid = 0;
        return;
    }
    // The old figures must be copied before GetOneMarket overwrites m_quote. They are taken only
    // from a valid quote, so after a gap the next price is compared with the last good one.
    if (m_quote.m_bValid) {
        m_fPrevLast = m_quote.NewPrice();
        m_fPrevBuy = m_quote.Buy();
        m_fPrevSell = m_quote.Sell();
        m_nPrevTime = m_quote.Time();
    }
    // A failed read marks the quote invalid, which empties the price buttons, drops the quote line
    // and turns the table's prices into dashes.
    if (!CData::GetInstance()->m_market.GetOneMarket(m_nCode, m_quote, nullptr, false))
        m_quote.m_bValid = 0;
}

int CTradeWndEx::Direction(float fValue, float fReference) const {
    // One decimal finer than the price shows: with 2 digits it is 0.001, so 10.51 against 10.50 is
    // a rise, while a float rounding difference below 0.001 counts as unchanged.
    const float tolerance = static_cast<float>(std::pow(10.0, -(DictDigits() + 1)));
    if (fValue - fReference > tolerance)
        return 1;
    if (fReference - fValue > tolerance)
        return -1;
    return 0;
}

COLORREF CTradeWndEx::DirectionColor(int nDirection) const {
    const int red = TicketRedForRise() ? 1 : 0;
    if (nDirection > 0)
        return CColorManager::GetInstance()->GetUpColor(red);
    if (nDirection < 0)
        return CColorManager::GetInstance()->GetDownColor(red);
    return Theme(kColorUnchanged);
}

void CTradeWndEx::SetFace(CPriceButtonEx& button, int nDirection) {
    int& held = &button == &m_btnSell ? m_nSellFace : m_nBuyFace;
    // An unchanged price keeps the face of the last move instead of going back to a neutral one.
    if (nDirection == 0)
        return;
    const bool white = WhiteTheme();
    const int red = white ? kFaceRedLight : kFaceRedDark;
    const int green = white ? kFaceGreenLight : kFaceGreenDark;
    const int rising = TicketRedForRise() ? red : green;
    // In the light theme with red for rise, a rise picks 682 and a fall 683; with green for rise
    // the two change places.
    const int face = nDirection > 0 ? rising : (rising == red ? green : red);
    // Quotes arrive often, so the bitmap is reloaded only when the face differs from the one held.
    if (face == held)
        return;
    // The old bitmap must be deleted first, because the CBitmap can own only one handle at a time.
    button.m_bmpFace.DeleteObject();
    button.m_bmpFace.LoadBitmap(static_cast<UINT>(face));
    held = face;
}

void CTradeWndEx::UpdatePriceButtons() {
    if (!m_quote.m_bValid) {
        m_btnSell.m_strCaption.Empty();
        m_btnBuy.m_strCaption.Empty();
    } else {
        // The button draws the caption's first character as its label: one character of the side's text.
        m_btnSell.m_strCaption = Text(kTextSell).Left(1) + u" " + FormatWithDigits(m_nDigits, m_quote.Sell());
        m_btnBuy.m_strCaption = Text(kTextBuy).Left(1) + u" " + FormatWithDigits(m_nDigits, m_quote.Buy());
        // The faces compare with the previous quote and so show the last move; the large last
        // price compares with the previous close.
        SetFace(m_btnSell, Direction(m_quote.Sell(), m_fPrevSell));
        SetFace(m_btnBuy, Direction(m_quote.Buy(), m_fPrevBuy));
    }
    if (m_pScreen) {
        m_pScreen->InvalidateWnd(0, &m_btnSell, nullptr);
        m_pScreen->InvalidateWnd(0, &m_btnBuy, nullptr);
    }
}

// ---- images --------------------------------------------------------------------------------------------------------

void CTradeWndEx::ApplyPresetImages() {
    const bool white = WhiteTheme();
    Gdiplus::Image* strip = PresetStrip(white);
    for (CPriceButtonEx& preset : m_btnPresets) {
        preset.m_pImage = strip;
        preset.m_nImageStates = kPresetStates;
        preset.m_clrCaption = white ? kPresetInkLight : RGB(255, 255, 255);
    }
    for (CPriceButtonEx* button : {&m_btnSell, &m_btnBuy}) {
        // The faces follow the theme at the next price move; until then they keep their colour in the new theme.
        const int held = button == &m_btnSell ? m_nSellFace : m_nBuyFace;
        const bool red = held == kFaceRedLight || held == kFaceRedDark;
        // 0 means no price move has loaded a face yet, so there is none to swap. Otherwise the
        // colour is kept and only the theme changes: 682 pairs with 702, and 683 with 703.
        if (held != 0) {
            const int face = white ? (red ? kFaceRedLight : kFaceGreenLight) : (red ? kFaceRedDark : kFaceGreenDark);
            button->m_bmpFace.DeleteObject();
            button->m_bmpFace.LoadBitmap(static_cast<UINT>(face));
            (button == &m_btnSell ? m_nSellFace : m_nBuyFace) = face;
        }
    }
    Invalidate();
}

// ---- painting ------------------------------------------------------------------------------------------------------

void CTradeWndEx::OnDraw(int nLayer, CDC* pDC) {
    // The whole panel is painted in layer 0, from back to front: background, band, texts, table,
    // then the lot frame.
    if (nLayer != 0 || !pDC)
        return;
    const int w = m_nWidth;
    pDC->FillSolidRect(0, 0, w, m_nHeight, Theme(kColorBack));
    // Runs from 112, just under the price buttons, to 165, where the middle border begins. 108,
    // 159 and 165 repeat positions set in Layout and PresetRect and must change together with
    // them.
    const int bandTop = 108 + 4;
    const int bandBottom = 159 + 6;
    pDC->FillSolidRect(0, bandTop, w, bandBottom - bandTop, Theme(kColorBand));
    pDC->FillSolidRect(0, bandTop, w, 1, Theme(kColorBandLine));
    pDC->SetBkMode(TRANSPARENT);
    if (m_bProductSet)
        DrawTitle(pDC);
    if (m_quote.m_bValid)
        DrawQuoteLine(pDC);
    DrawTicketLine(pDC, &m_fontText, Text(kTextLots), CRect(77, 117, 107, 137), Theme(kColorLabel));
    if (m_bShowExpiry) {
        DrawTicketLine(pDC, &m_fontTable, kExpiryLabel, CRect(5, 228, 75, 248), Theme(kColorLabel));
        DrawTicketLine(pDC, &m_fontTable, m_strExpiry, CRect(80, 228, w - 5, 248), Theme(kColorLabel));
    }
    // Drawn even without a valid quote; its price cells then show dashes.
    DrawTable(pDC);
    DrawLotFrame(pDC);
}

void CTradeWndEx::DrawTitle(CDC* pDC) {
    CString name;
    SymbolInfo info;
    const bool english = CTextRes::GetInstance()->GetLangType() == LANG_ENGLISH;
    const CString code = Utf8ToCString(UnpackShortCode(static_cast<std::uint32_t>(m_nCode)));
    // The dictionary's name of the interface language (English included); a dated contract in English by its
    // contract name; the code when the dictionary has no name for it.
    const ZEP4_DATA_SYMBOL* symbol = Symbol();
    if (english && symbol && symbol->type == kDatedSymbol)
        FormatContractName(TextAfterSlash(code), name);
    else if (CData::GetInstance()->m_dict.GetCodeInfo(m_nCode, info))
        name = english ? info.szNameEn : info.szName;
    // Covers both an unknown code and a dictionary entry whose name is empty.
    if (name.IsEmpty())
        name = TextAfterSlash(code);
    // GetTextExtent measures with the selected font, so the title font has to be in the DC for the
    // width to be right.
    CFont* old = pDC->SelectObject(&m_fontTitle);
    const CSize size = pDC->GetTextExtent(name);
    pDC->SelectObject(old);
    // A name wider than the panel starts at the left edge so that its beginning stays readable;
    // centred, it would lose both ends.
    const UINT align = size.cx > m_nWidth ? DT_LEFT : DT_CENTER;
    DrawTicketLine(pDC, &m_fontTitle, name, CRect(0, 0, m_nWidth, 40), Theme(kColorTitle),
                   DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | align);
}

void CTradeWndEx::DrawQuoteLine(CDC* pDC) {
    const float last = m_quote.NewPrice();
    const int direction = Direction(last, m_quote.PreClose());
    const COLORREF colour = DirectionColor(direction);
    // At width 300 the box runs from 10 to 10 + 137 - 25 = 122, leaving room for the arrow at 124
    // to 137.
    const CRect lastBox(10, 40, 10 + (m_nWidth - 25) / 2 - 25, 65);
    DrawTicketLine(pDC, &m_fontLast, FormatWithDigits(m_nDigits, last), lastBox, colour,
                   DT_SINGLELINE | DT_VCENTER | DT_CENTER | DT_NOPREFIX);
    const bool white = WhiteTheme();
    const bool red = TicketRedForRise();
    Gdiplus::Image* rising = ArrowImage(white, red, true);
    Gdiplus::Image* falling = ArrowImage(white, red, false);
    if (direction != 0 && rising && falling)
        DrawPngImageStretched(pDC, direction > 0 ? rising : falling, lastBox.right + 2, 42, lastBox.right + 15, 62);

    const float change = m_quote.Change();
    CString changeText = u"---";
    if (!IsNoValueFloat(change)) {
        // A tiny negative change would print as "-0.00"; it is replaced by a plain zero.
        const double shown = std::fabs(change) < 1e-8 ? 0.0 : change;
        changeText.Format(u"%.*f", m_nDigits, shown);
    }
    const CRect changeBox(m_nWidth / 2, 40, m_nWidth / 2 + 60, 65);
    DrawTicketLine(pDC, &m_fontTable, changeText, changeBox, colour);
    CString ratioText = u"---";
    const float ratio = RelativeChange(m_quote);
    // The ratio is a fraction: 0.0123 becomes 1.2301 and prints as "1.23%".
    if (!IsNoValueFloat(ratio))
        ratioText.Format(u"%.2f%%", ratio * 100.0 + 0.0001);
    DrawTicketLine(pDC, &m_fontTable, ratioText, CRect(changeBox.right + 5, 40, changeBox.right + 55, 65), colour);
}

void CTradeWndEx::DrawTable(CDC* pDC) {
    const COLORREF label = Theme(kColorLabel);
    const COLORREF figure = Theme(kColorFigure);
    const bool quoted = m_quote.m_bValid != 0;
    const float preClose = m_quote.PreClose();
    auto price = [&](float value) { return quoted ? FormatWithDigits(m_nDigits, value) : CString(u"---"); };
    // Prices are coloured by their side of the previous close. That close is the reference itself,
    // so its own cell takes the plain figure colour.
    auto priceColour = [&](float value) { return quoted ? DirectionColor(Direction(value, preClose)) : figure; };
    struct Cell {
        UINT text;
        CString value;
        COLORREF colour;
    };
    const Cell cells[3][2] = {
        {{kTextHigh, price(m_quote.High()), priceColour(m_quote.High())},
         {kTextOpen, price(m_quote.Open()), priceColour(m_quote.Open())}},
        {{kTextLow, price(m_quote.Low()), priceColour(m_quote.Low())}, {kTextPreClose, price(preClose), figure}},
        {{kTextBuyRate, m_strBuyRate, figure}, {kTextSellRate, m_strSellRate, figure}},
    };
    // Selected for measuring the captions below. DrawTicketLine selects the same font and puts it
    // back, so the measurement holds in every pass of the loop.
    CFont* old = pDC->SelectObject(&m_fontTable);
    for (int row = 0; row < 3; ++row) {
        // Three rows of 20 pixels from 168 down, in two columns of 145 pixels that start at 5 and
        // 150.
        const int top = 168 + row * 20;
        for (int column = 0; column < 2; ++column) {
            const Cell& cell = cells[row][column];
            const int left = column == 0 ? 5 : 150;
            const CString caption = Text(cell.text);
            // A label wider than its box (English "Prev. Close", "Buy Swap") runs on rather than being cut, and
            // its value then starts a gap after it instead of under it.
            const int labelWidth = pDC->GetTextExtent(caption).cx;
            DrawTicketLine(pDC, &m_fontTable, caption, CRect(left, top, left + 50, top + 20), label,
                           DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_LEFT | DT_NOCLIP);
            // In the left column a 30-pixel label leaves its value at 60, while a 70-pixel one
            // pushes it to 80.
            const int valueLeft = std::max(left + 55, left + labelWidth + 5);
            DrawTicketLine(pDC, &m_fontTable, cell.value, CRect(valueLeft, top, left + 145, top + 20), cell.colour);
        }
    }
    pDC->SelectObject(old);
}

void CTradeWndEx::DrawLotFrame(CDC* pDC) {
    if (!m_editLots.GetSafeHwnd() || !m_editLots.IsWindowVisible())
        return;
    const BOOL enabled = m_editLots.IsWindowEnabled();
    CRect frame = LotInputRect();
    frame.InflateRect(1, 1);
    // The spin strip ends 13 pixels right of the input, so after the inflation by 1 the extra 13
    // puts the frame's edge just outside it.
    frame.right += 13;
    CPen pen(PS_SOLID, 1, kLotFrameColor);
    CBrush brush(enabled ? RGB(255, 255, 255) : kLotFrameDisabled);
    CPen* oldPen = pDC->SelectObject(&pen);
    CBrush* oldBrush = pDC->SelectObject(&brush);
    pDC->Rectangle(&frame);
    // Pen and brush must be out of the DC before their destructors run, since GDI does not delete
    // a pen or brush that is still selected.
    pDC->SelectObject(oldBrush);
    pDC->SelectObject(oldPen);
    CDC memory;
    memory.CreateCompatibleDC(pDC);
    for (CBitmap* bitmap : {&m_bmpSpinUp, &m_bmpSpinDown}) {
        if (!bitmap->GetSafeHandle())
            continue;
        BITMAP info{};
        bitmap->GetBitmap(&info);
        // Each spin picture holds two halves: the left is drawn while the input is disabled, the
        // right while it is enabled.
        const int half = info.bmWidth / 2;
        const CRect box = bitmap == &m_bmpSpinUp ? SpinUpRect() : SpinDownRect();
        CBitmap* old = memory.SelectObject(bitmap);
        // Stretches the half to its spin rectangle and leaves out pure white, so the frame's fill
        // shows through.
        pDC->TransparentBlt(box.left, box.top, box.Width(), box.Height(), &memory, enabled ? half : 0, 0, half,
                            info.bmHeight, RGB(255, 255, 255));
        // Taken out again at once, because a bitmap can be selected into only one DC at a time and
        // the next paint makes a new one.
        memory.SelectObject(old);
    }
}
