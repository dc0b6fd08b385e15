// Pictures of the order ticket in the dark and the white skin, state by state, each saved to a sheet per skin and
// checked for what it must show: the submit face by side and skin, the active tab, the pending tiles, the separator
// only when expanded, red text in an out-of-band input, the result rows and the failure hints.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/ColorManager.h"
#include "marketdata/ServerClock.h"
#include "platform/DrawnText.h"
#include "platform/WindowDC.h"
#include "src/trade/tickets/DlgOddFixture.h"
#include "src/trade/tickets/WindowInk.h"
#include "support/Contrast.h"
#include "support/DrawnWord.h"
#include "support/Pump.h"
#include "support/TraderWords.h"

namespace {

using namespace dlgodd;

// The ticket's pixels at one moment.
struct Shot {
    std::vector<std::uint32_t> pixels;
    int width = 0;
    int height = 0;
    COLORREF At(int x, int y) const {
        if (x < 0 || y < 0 || x >= width || y >= height)
            return 0xFFFFFFFF;
        const std::uint32_t p = pixels[static_cast<std::size_t>(y) * width + x];
        return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
    }
    // Pixels of the box with exactly the colour.
    int Count(const CRect& box, COLORREF colour) const {
        int n = 0;
        for (int y = box.top; y < box.bottom; ++y)
            for (int x = box.left; x < box.right; ++x)
                n += At(x, y) == colour;
        return n;
    }
    // Pixels of the box that differ from the colour.
    int InkBesides(const CRect& box, COLORREF background) const {
        int n = 0;
        for (int y = box.top; y < box.bottom; ++y)
            for (int x = box.left; x < box.right; ++x)
                n += At(x, y) != background;
        return n;
    }
};

bool Near(COLORREF a, COLORREF b, int tolerance = 24) {
    auto d = [](int x, int y) { return x > y ? x - y : y - x; };
    return d(GetRValue(a), GetRValue(b)) <= tolerance && d(GetGValue(a), GetGValue(b)) <= tolerance &&
           d(GetBValue(a), GetBValue(b)) <= tolerance;
}

struct Skin {
    int theme; // 0 dark, 1 white
    const char* name;
    COLORREF buyFace, sellFace;
};

const Skin kSkins[] = {
    {0, "dark", RGB(0xC6, 0x28, 0x28), RGB(0x1B, 0x8A, 0x3A)},
    {1, "white", RGB(0xE5, 0x39, 0x35), RGB(0x2E, 0x9E, 0x4F)},
};

class DlgOddPicturesTest : public DlgOddFixture {
protected:
    void TearDown() override {
        UseSkin(0);
        DlgOddFixture::TearDown();
    }
    void UseSkin(int theme) {
        CConfig::GetInstance()->m_nStyle = theme;
        CColorManager::GetInstance()->m_nTheme = theme;
        if (m_ticket.m_hWnd)
            m_ticket.ApplySkin();
    }
    static COLORREF Theme(int entry) { return CColorManager::GetInstance()->GetColor(entry); }
    // Shows the ticket at its size, adds it to the sheet and returns its pixels.
    Shot Take(SnapshotSheet& sheet) {
        m_ticket.SetWindowPos(nullptr, 0, 0, CDlgOdd::kWidth,
                              m_ticket.m_bExpanded ? CDlgOdd::kExpandedHeight : CDlgOdd::kHeight,
                              SWP_NOMOVE | SWP_NOZORDER);
        m_ticket.ShowWindow(SW_SHOW);
        m_ticket.Invalidate();
        sheet.Add(m_ticket);
        Shot shot;
        CaptureWindowPixels(m_ticket.m_hWnd, shot.pixels, shot.width, shot.height);
        return shot;
    }
    // A child control's rectangle in the ticket's client coordinates.
    CRect RectOf(CWnd& child) {
        CRect rc;
        child.GetWindowRect(&rc);
        m_ticket.ScreenToClient(&rc);
        return rc;
    }
    // The middle of the submit face (left of its caption).
    COLORREF SubmitFace(const Shot& shot) {
        const CRect rc = RectOf(m_ticket.m_buttonSubmit);
        return shot.At(rc.left + 6, rc.top + rc.Height() / 2);
    }
    // The stop-loss switch and input of a market ticket set to a level.
    void StopLossAt(const char16_t* level) {
        m_ticket.m_chkStopLoss.m_bChecked = TRUE;
        m_ticket.SendMessage(WM_TICKET_STOPLOSS, 0, 0);
        m_ticket.m_editStopLoss.SetWindowTextW(level);
        // The tick gave the level's box the keys; the trader moves on to the lots, and the level shows unselected.
        m_ticket.GotoDlgCtrl(&m_ticket.m_editLots);
    }
    ZEP4_CHICANG_INDENT Position(double stopLoss, double takeProfit) {
        ZEP4_CHICANG_INDENT row;
        row.strPosId = u"9001";
        row.symbol = "XAUUSD";
        row.volume = 0.2;
        row.dir = 1;
        row.openprice = 1930.40;
        row.stoploss = stopLoss;
        row.takeprofit = takeProfit;
        return row;
    }
    // A buy limit at 1929.00 placed, and the platform's report of it.
    void PlacePending() {
        Open(1, true);
        m_ticket.m_editPrice.SetWindowTextW(u"1929.00");
        ASSERT_TRUE(Submit().empty());
        ZEP4_DATA_ORDER placed = m_ticket.m_order;
        placed.id = 5002;
        placed.status = 1;
        m_ticket.OnHeldOrderEvent(placed);
    }
    ZEP4_DATA_ORDER Order() {
        ZEP4_DATA_ORDER order;
        order.id = 5001;
        order.symbol = u"XAUUSD";
        order.type = 2;
        order.dir = 1;
        order.price = 1925.00;
        order.volume = 0.5;
        order.status = 1;
        order.Type = 2;
        return order;
    }
};

} // namespace

TEST_F(DlgOddPicturesTest, EveryStateInBothSkins) {
    const int separatorY = 40 + 5 * 24 - 5;
    for (const Skin& skin : kSkins) {
        SCOPED_TRACE(skin.name);
        UseSkin(skin.theme);
        SnapshotSheet sheet(3);

        // Market sell, collapsed: the sell face, the market tab active, no separator, the product box light.
        Open(2, false);
        Shot shot = Take(sheet);
        EXPECT_TRUE(Near(SubmitFace(shot), skin.sellFace)) << std::hex << SubmitFace(shot);
        EXPECT_EQ(shot.At(5, 5), Theme(2));
        EXPECT_EQ(shot.At(120, 5), Theme(1));
        EXPECT_NE(shot.At(12, separatorY), RGB(75, 75, 75));
        const CRect product = RectOf(m_ticket.m_comboProduct);
        EXPECT_TRUE(Near(shot.At(product.right - 35, product.CenterPoint().y), RGB(255, 255, 255), 12));

        // Market buy, expanded: the buy face, the separator, a stop-loss above the buy price in red and the
        // default take-profit in black.
        Open(1, false);
        m_ticket.SendMessage(WM_TICKET_MORE, 0, 0);
        ASSERT_TRUE(m_ticket.m_bExpanded);
        m_ticket.m_chkTakeProfit.m_bChecked = TRUE;
        m_ticket.SendMessage(WM_TICKET_TAKEPROFIT, 0, 0);
        StopLossAt(u"1935.00");
        shot = Take(sheet);
        // The close box is a whole ×: ink in each quarter of its box, not a row of dots.
        const CRect box = m_ticket.m_rcClose;
        const CPoint mid = box.CenterPoint();
        for (const CRect& quarter : {CRect(box.left, box.top, mid.x, mid.y), CRect(mid.x, box.top, box.right, mid.y),
                                     CRect(box.left, mid.y, mid.x, box.bottom), CRect(mid.x, mid.y, box.right, box.bottom)})
            EXPECT_GT(shot.InkBesides(quarter, Theme(1)), 0) << quarter.left << "," << quarter.top;
        EXPECT_TRUE(Near(SubmitFace(shot), skin.buyFace)) << std::hex << SubmitFace(shot);
        EXPECT_EQ(shot.At(12, separatorY), RGB(75, 75, 75));
        EXPECT_GT(shot.Count(RectOf(m_ticket.m_editStopLoss), RGB(255, 0, 0)), 0);
        EXPECT_EQ(shot.Count(RectOf(m_ticket.m_editTakeProfit), RGB(255, 0, 0)), 0);
        StopLossAt(u"1929.00"); // inside the band: black again
        shot = Take(sheet);
        EXPECT_EQ(shot.Count(RectOf(m_ticket.m_editStopLoss), RGB(255, 0, 0)), 0);
        m_ticket.SendMessage(WM_TICKET_MORE, 0, 0);

        // The four pending kinds: the pending tab active, both tiles, the face by the kind's side; a buy limit
        // above the ask is red.
        const struct {
            UINT message;
            bool buy;
        } kinds[] = {{WM_TICKET_KIND_BUYLIMIT, true},
                     {WM_TICKET_KIND_SELLLIMIT, false},
                     {WM_TICKET_KIND_BUYSTOP, true},
                     {WM_TICKET_KIND_SELLSTOP, false}};
        for (const auto& kind : kinds) {
            Open(1, true);
            m_ticket.SendMessage(kind.message, 0, 0);
            shot = Take(sheet);
            EXPECT_TRUE(Near(SubmitFace(shot), kind.buy ? skin.buyFace : skin.sellFace)) << kind.message;
            EXPECT_EQ(shot.At(120, 5), Theme(2));
            EXPECT_EQ(shot.At(5, 5), Theme(1));
            const CRect limit = m_ticket.m_rcHitForTest(0);
            EXPECT_EQ(shot.At(limit.left + 3, limit.top + 3), RGB(27, 119, 178));
            const CRect stop = m_ticket.m_rcHitForTest(1);
            EXPECT_EQ(shot.At(stop.left + 3, stop.top + 3), RGB(216, 39, 39));
            EXPECT_EQ(shot.Count(RectOf(m_ticket.m_editPrice), RGB(255, 0, 0)), 0); // the default price is in band
        }
        Open(1, true);
        m_ticket.SendMessage(WM_TICKET_KIND_BUYLIMIT, 0, 0);
        m_ticket.m_editPrice.SetWindowTextW(u"1931.00");
        shot = Take(sheet);
        EXPECT_GT(shot.Count(RectOf(m_ticket.m_editPrice), RGB(255, 0, 0)), 0);

        // Modification: one tab only, no product box.
        const ZEP4_DATA_ORDER stored = Order();
        CTradeData::GetInstance()->AddOrUpdateOrder(stored);
        m_ticket.FillFromOrder(stored, -1);
        shot = Take(sheet);
        EXPECT_EQ(shot.At(5, 5), Theme(2));
        EXPECT_EQ(shot.At(120, 5), Theme(1));
        EXPECT_FALSE(m_ticket.m_comboProduct.IsWindowVisible());
        m_ticket.CloseTicket();

        // Submitting: the status button alone, disabled.
        Open(1, false);
        m_ticket.m_editLots.SetWindowTextW(u"0.20");
        ASSERT_TRUE(Submit().empty());
        shot = Take(sheet);
        EXPECT_TRUE(m_ticket.m_buttonStatus.IsWindowVisible());
        EXPECT_FALSE(m_ticket.m_buttonStatus.IsWindowEnabled());
        EXPECT_FALSE(m_ticket.m_buttonSubmit.IsWindowVisible());

        // Market success without levels: no ink in the level rows; with levels: both rows.
        const int W = CDlgOdd::kWidth;
        const CRect stopLossRow(115, 140, W - 10, 165);
        const CRect takeProfitRow(115, 170, W - 10, 195);
        ZEP4_CHICANG_INDENT row = Position(0, 0);
        m_ticket.OnHeldPositionEvent(row);
        m_ticket.OnHeldRequestAnswer(0);
        ASSERT_TRUE(m_ticket.m_bSuccess);
        shot = Take(sheet);
        EXPECT_EQ(shot.InkBesides(CRect(115, 140, W - 10, 200), Theme(0)), 0);
        EXPECT_GT(shot.InkBesides(CRect(115, 90, W - 10, 140), Theme(0)), 0); // number, time and deal
        row = Position(1925.00, 1940.00);
        m_ticket.OnMarketOrderAnswer(&row, 0); // applied again in the result state
        shot = Take(sheet);
        EXPECT_GT(shot.InkBesides(stopLossRow, Theme(0)), 0);
        EXPECT_GT(shot.InkBesides(takeProfitRow, Theme(0)), 0);
        m_ticket.SendMessage(WM_TICKET_CANCEL, 0, 0);

        // Pending success: both level rows, unset ones with the not-set text.
        PlacePending();
        ASSERT_TRUE(m_ticket.m_bSuccess);
        shot = Take(sheet);
        EXPECT_GT(shot.InkBesides(stopLossRow, Theme(0)), 0);
        EXPECT_GT(shot.InkBesides(takeProfitRow, Theme(0)), 0);
        m_ticket.SendMessage(WM_TICKET_CANCEL, 0, 0);

        // Failures, a short and a long reason: the reason is drawn inside the ticket's width.
        for (int code : {10, 39}) {
            Open(1, false);
            m_ticket.m_editLots.SetWindowTextW(u"0.20");
            ASSERT_TRUE(Submit().empty());
            m_ticket.OnHeldRequestAnswer(code);
            ASSERT_FALSE(m_ticket.m_bSuccess);
            shot = Take(sheet);
            EXPECT_GT(shot.InkBesides(CRect(100, 60, W - 5, 200), Theme(0)), 0);
            EXPECT_TRUE(m_ticket.m_buttonCancel.IsWindowVisible());
            m_ticket.SendMessage(WM_TICKET_CANCEL, 0, 0);
        }

        // A time-out: the red first line of the hint.
        Open(1, false);
        m_ticket.m_editLots.SetWindowTextW(u"0.10");
        ASSERT_TRUE(Submit().empty());
        AdvanceTickCount(60000);
        m_ticket.SendMessage(WM_TIMER, TICKET_TIMER_TIMEOUT, 0);
        shot = Take(sheet);
        EXPECT_GT(shot.Count(CRect(100, 96, 400, 114), RGB(250, 0, 0)), 0);
        {
            Picture hint; // the hint lines under the red one, legible on either skin
            hint.pixels = shot.pixels;
            hint.width = shot.width;
            hint.height = shot.height;
            for (int line = 0; line < 7; ++line)
                EXPECT_GE(Contrast::OfText(hint, CRect(100, 114 + 18 * line, 400, 132 + 18 * line)), Contrast::kText)
                    << "hint line " << line;
        }
        // The status button asks for every list again: the reconnect empties the store, which the next states
        // need filled.
        m_ticket.SendMessage(WM_TICKET_STATUS, 0, 0);
        SeedStore();

        // A visitor: only the login button.
        CState::GetInstance()->m_bVisitorLogin = 1;
        Open(1, false);
        shot = Take(sheet);
        EXPECT_TRUE(m_ticket.m_buttonLogin.IsWindowVisible());
        EXPECT_FALSE(m_ticket.m_buttonSubmit.IsWindowVisible());
        EXPECT_FALSE(m_ticket.m_buttonCancel.IsWindowVisible());
        CState::GetInstance()->m_bVisitorLogin = 0;

        EXPECT_FALSE(sheet.Save(std::string("ticket-states-") + skin.name).empty());
    }
}

// In English: the new order's caption names the ticket ("New Order") and both tab titles end inside their 80-pixel
// tabs; a modification's caption is the first word of its title and the order number.
TEST_F(DlgOddPicturesTest, EnglishCaptionsAndTabTitles) {
    UseProgramTexts(2);
    TradeModule::GetInstance()->m_nLangCode = 1;
    m_ticket.UpdateLang();
    SnapshotSheet sheet(2);
    Open(1, false);
    CString caption;
    m_ticket.GetWindowText(caption);
    EXPECT_EQ(caption, CString(u"New Order")) << "the caption runs on";
    const Shot order = Take(sheet);
    EXPECT_GT(order.InkBesides(CRect(92, 4, 168, 26), Theme(1)), 0);
    EXPECT_EQ(order.InkBesides(CRect(170, 4, 400, 26), Theme(1)), 0);

    const ZEP4_DATA_ORDER stored = Order();
    CTradeData::GetInstance()->AddOrUpdateOrder(stored);
    m_ticket.FillFromOrder(stored, -1);
    m_ticket.GetWindowText(caption);
    EXPECT_EQ(caption, CString(u"Edit #5001"));
    const Shot shot = Take(sheet);
    EXPECT_GT(shot.InkBesides(CRect(12, 4, 88, 26), Theme(1)), 0);
    EXPECT_FALSE(sheet.Save("ticket-english").empty());
    TradeModule::GetInstance()->m_nLangCode = 0;
    UseProgramTexts(0);
}

// A new order's caption in each language, at the opening and after a switch to the language: the table's words and
// nothing run on before them.
TEST_F(DlgOddPicturesTest, TheNewOrderCaptionInEachLanguage) {
    const struct {
        int lang;
        int code; // the trade module's language code
        const char16_t* caption;
    } languages[] = {{0, 0, u"新订单"}, {1, 2, u"新訂單"}, {2, 1, u"New Order"}};
    for (const auto& l : languages) {
        SCOPED_TRACE(CStringToUtf8(CString(l.caption)));
        UseProgramTexts(l.lang);
        TradeModule::GetInstance()->m_nLangCode = l.code;
        m_ticket.UpdateLang();
        CString caption;
        m_ticket.GetWindowText(caption);
        EXPECT_EQ(caption, CString(l.caption)) << "after the switch";
        Open(1, false);
        m_ticket.GetWindowText(caption);
        EXPECT_EQ(caption, CString(l.caption)) << "at the opening";
    }
    TradeModule::GetInstance()->m_nLangCode = 0;
    UseProgramTexts(0);
}

namespace {

// The ticket's label font (the 16-pixel face of its rows).
void LabelFont(CFont& font) {
    font.CreateFont(-16, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, 136, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                    PROOF_QUALITY, FF_SWISS, u"宋体");
}

CRect TicketRow(int n, int left, int right) {
    return CRect(left, 40 + n * 24, right, 40 + n * 24 + 22);
}

std::string TextOf(const CWnd& wnd) {
    CString t;
    wnd.GetWindowText(t);
    return CStringToUtf8(t);
}

} // namespace

// Every label of the market and the pending page names the value beside it, in the three languages: each painted
// label is read back from the picture as exactly its word; the inputs beside them hold their values.
TEST_F(DlgOddPicturesTest, LabelsNameTheValuesBesideThem) {
    CFont font;
    LabelFont(font);
    constexpr UINT kFormat = DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX | DT_LEFT;
    const char* deviation[] = {"允许偏差", "允許偏差", "Deviation"};
    for (int lang : {LANG_TYPE_GB, LANG_TYPE_BIG5, LANG_TYPE_EN}) {
        SCOPED_TRACE(lang);
        UseProgramTexts(lang);
        m_ticket.UpdateLang();
        for (bool pending : {false, true}) {
            SCOPED_TRACE(pending ? "pending" : "market");
            Open(1, pending);
            m_ticket.m_editLots.SetWindowTextW(u"0.50");
            m_ticket.SetWindowPos(nullptr, 0, 0, CDlgOdd::kWidth,
                                  m_ticket.m_bExpanded ? CDlgOdd::kExpandedHeight : CDlgOdd::kHeight,
                                  SWP_NOMOVE | SWP_NOZORDER);
            m_ticket.ShowWindow(SW_SHOW);
            m_ticket.Invalidate();
            m_ticket.UpdateWindow();
            PumpFor(20);
            Picture p;
            ASSERT_TRUE(p.Take(m_ticket.m_hWnd, std::string("ticket-words-") + (pending ? "pending" : "market") +
                                                    "-lang" + std::to_string(lang)));
            const COLORREF text = Theme(112);
            struct Label {
                int row;
                CString word;
            };
            std::vector<Label> labels = {{0, Utf8ToCString(words::In(words::kProduct, lang))},
                                         {3, Utf8ToCString(words::In(words::kLots, lang))}};
            if (pending) {
                labels.push_back({1, Utf8ToCString(words::In(words::kType, lang))});  // beside the kind boxes
                labels.push_back({2, Utf8ToCString(words::In(words::kPrice, lang))}); // beside the nearest price
            } else {
                labels.push_back({2, Utf8ToCString(deviation[lang])}); // beside the allowed deviation band
            }
            for (const Label& l : labels) {
                SCOPED_TRACE(CStringToUtf8(l.word));
                EXPECT_EQ(PixelsUnlikeWord(p, TicketRow(l.row, 23, 108), l.word, &font, text, kFormat), 0);
            }
            // The values beside the labels: the product chosen, the lots typed; the band or the order price.
            EXPECT_FALSE(TextOf(m_ticket.m_comboProduct).empty());
            EXPECT_EQ(TextOf(m_ticket.m_editLots), "0.50");
            if (pending)
                EXPECT_FALSE(TextOf(m_ticket.m_editPrice).empty());
            else
                EXPECT_FALSE(m_ticket.m_strDeviationBand.IsEmpty());
            // The level switches name the levels in the inputs beside them.
            EXPECT_EQ(TextOf(m_ticket.m_chkStopLoss), words::In(words::kStopLossSwitch, lang));
            EXPECT_EQ(TextOf(m_ticket.m_chkTakeProfit), words::In(words::kTakeProfitSwitch, lang));
        }
    }
    UseProgramTexts(0);
}

// A pending order of a five-figure product opened for modification shows its price with all the product's digits:
// the last "0" of "19600.00" is painted inside the input (the input was too narrow and showed "19600.0"), and so
// are the stop levels.
TEST_F(DlgOddPicturesTest, ModifiedOrderShowsEveryDigitOfItsPrices) {
    ZEP4_DATA_ORDER stored = Order();
    stored.price = 19600.00;
    stored.stoploss = 19500.00;
    CTradeData::GetInstance()->AddOrUpdateOrder(stored);
    m_ticket.FillFromOrder(stored, -1);
    if (!m_ticket.m_bExpanded)
        m_ticket.SendMessage(WM_TICKET_MORE, 0, 0);
    SnapshotSheet sheet(2);
    for (CTradeEdit2* edit : {&m_ticket.m_editPrice, &m_ticket.m_editStopLoss}) {
        const CString full = Text(*edit);
        SCOPED_TRACE(CStringToUtf8(full));
        ASSERT_EQ(full.Right(3), CString(u".00"));
        CRect inside = RectOf(*edit);
        inside.DeflateRect(2, 2);
        const Shot shown = Take(sheet);
        const COLORREF field = shown.At(inside.left + 1, inside.top + 1);
        // Without its last digit the input must paint less ink: that digit was visible.
        edit->SetWindowTextW(full.Left(full.GetLength() - 1));
        const Shot shorter = Take(sheet);
        EXPECT_GT(shown.InkBesides(inside, field), shorter.InkBesides(inside, field));
        edit->SetWindowTextW(full);
    }
    EXPECT_FALSE(sheet.Save("ticket-modify-five-figures").empty());
}

// The side and kind choices show their whole word in the three languages: an unchecked choice's word, drawn again
// in its font and colour where the choice paints it, matches the picture pixel for pixel (the choices were narrower
// than their words and cut the second character).
TEST_F(DlgOddPicturesTest, SideAndKindChoicesShowTheirWholeWords) {
    constexpr int kCaptionLeft = 15;
    for (int lang : {LANG_TYPE_GB, LANG_TYPE_BIG5, LANG_TYPE_EN}) {
        SCOPED_TRACE(lang);
        UseProgramTexts(lang);
        m_ticket.UpdateLang();
        struct Step {
            bool pending;
            int side;
            UINT kindMessage;
        } steps[] = {{false, 1, 0},
                     {false, 0, 0},
                     {true, 1, WM_TICKET_KIND_BUYLIMIT},
                     {true, 1, WM_TICKET_KIND_SELLLIMIT}};
        for (const Step& step : steps) {
            Open(step.side, step.pending);
            if (step.kindMessage)
                m_ticket.SendMessage(step.kindMessage, 0, 0);
            m_ticket.SetWindowPos(nullptr, 0, 0, CDlgOdd::kWidth, CDlgOdd::kHeight, SWP_NOMOVE | SWP_NOZORDER);
            m_ticket.ShowWindow(SW_SHOW);
            m_ticket.Invalidate();
            m_ticket.UpdateWindow();
            PumpFor(20);
            Picture p;
            ASSERT_TRUE(p.Take(m_ticket.m_hWnd, "ticket-choices-lang" + std::to_string(lang)));
            std::vector<CMySkinRadioButton*> choices;
            if (step.pending)
                choices = {&m_ticket.m_radioKind[0], &m_ticket.m_radioKind[1], &m_ticket.m_radioKind[2],
                           &m_ticket.m_radioKind[3]};
            else
                choices = {&m_ticket.m_radioBuy, &m_ticket.m_radioSell};
            int checked = 0;
            for (CMySkinRadioButton* choice : choices) {
                if (choice->IsChecked()) {
                    ++checked;
                    continue;
                }
                CString word;
                choice->GetWindowText(word);
                SCOPED_TRACE(CStringToUtf8(word));
                CClientDC dc(choice);
                CFont* old = dc.SelectObject(choice->m_pCustomFont);
                const int wordWidth = dc.GetTextExtent(word).cx;
                dc.SelectObject(old);
                const CRect rc = RectOf(*choice);
                const CRect box(rc.left + kCaptionLeft, rc.top, rc.left + kCaptionLeft + wordWidth + 2, rc.bottom);
                EXPECT_EQ(PixelsUnlikeWord(p, box, word, choice->m_pCustomFont, choice->m_clrText, DT_SINGLELINE | DT_VCENTER),
                          0);
            }
            EXPECT_EQ(checked, 1);
        }
    }
    UseProgramTexts(0);
}

namespace {

// A ticket open during a switch of the language speaks the new one at once, without being opened again: the side
// choices and the level switches are drawn with the new words; a level typed into an input stays, its switch on or
// off, and an input without a level shows the new not-set words.
TEST_F(DlgOddPicturesTest, AnOpenTicketSpeaksTheNewLanguageAtOnce) {
    Open(1, false);
    if (!m_ticket.m_bExpanded)
        m_ticket.SendMessage(WM_TICKET_MORE, 0, 0);
    m_ticket.ShowWindow(SW_SHOW);
    m_ticket.m_editTakeProfit.SetWindowTextW(u"1935.00");
    ASSERT_TRUE(m_ticket.m_chkTakeProfit.m_bChecked);
    m_ticket.m_chkTakeProfit.m_bChecked = FALSE; // the trader switches the typed level off
    m_ticket.SendMessage(WM_TICKET_TAKEPROFIT, 0, 0);
    ASSERT_EQ(Text(m_ticket.m_editTakeProfit), CString(u"1935.00"));
    m_ticket.UpdateWindow();
    PumpFor(20);
    Picture before;
    ASSERT_TRUE(before.Take(m_ticket.m_hWnd, "ticket-language-before"));

    UseProgramTexts(LANG_TYPE_BIG5);
    m_ticket.UpdateLang();
    PumpFor(20);
    Picture after;
    ASSERT_TRUE(after.Take(m_ticket.m_hWnd, "ticket-language-after"));
    UseProgramTexts(0);

    EXPECT_EQ(Text(m_ticket.m_editTakeProfit), CString(u"1935.00"));
    EXPECT_EQ(Text(m_ticket.m_editStopLoss), CTextRes::GetInstance()->GetTable(LANG_TYPE_BIG5)->GetString(43141));
    // The unchecked side's word, drawn where the choice paints it, matches the picture: 賣出, not 卖出.
    CMySkinRadioButton& sell = m_ticket.m_radioSell;
    ASSERT_FALSE(sell.IsChecked());
    CString word;
    sell.GetWindowText(word);
    ASSERT_EQ(CStringToUtf8(word), "賣出");
    CClientDC dc(&sell);
    CFont* old = dc.SelectObject(sell.m_pCustomFont);
    const int width = dc.GetTextExtent(word).cx;
    dc.SelectObject(old);
    CRect rc = RectOf(sell);
    const CRect box(rc.left + 15, rc.top, rc.left + 15 + width + 2, rc.bottom);
    EXPECT_EQ(PixelsUnlikeWord(after, box, word, sell.m_pCustomFont, sell.m_clrText, DT_SINGLELINE | DT_VCENTER), 0);
    // The stop-loss switch was drawn again with its new word (止損 for 止损).
    ASSERT_EQ(TextOf(m_ticket.m_chkStopLoss), "止損");
    const CRect area = RectOf(m_ticket.m_chkStopLoss);
    int changed = 0;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            changed += before.At(x, y) != after.At(x, y);
    EXPECT_GT(changed, 10) << "the switch kept its old word";
}

} // namespace

// The stop-loss and take-profit boxes show their not-set words whole, in both skins and both Chinese scripts, on both
// pages: the rows just inside a box's top border carry no ink, the words' ink is as tall as the box's font and ends
// above its bottom border, and a row of the ticket lies between the two boxes' frames (the words were cut at their
// top and the frames touched).
TEST_F(DlgOddPicturesTest, TheStopBoxesShowTheirWordsWholeAndApart) {
    constexpr COLORREF kFrame = RGB(0x01, 0x41, 0x99);
    LOGFONT lf{};
    ASSERT_NE(m_ticket.m_editStopLoss.GetFont(), nullptr);
    ASSERT_TRUE(m_ticket.m_editStopLoss.GetFont()->GetLogFont(&lf));
    const int em = lf.lfHeight < 0 ? -lf.lfHeight : lf.lfHeight;
    for (const Skin& skin : kSkins) {
        SCOPED_TRACE(skin.name);
        UseSkin(skin.theme);
        for (int lang : {LANG_TYPE_GB, LANG_TYPE_BIG5}) {
            SCOPED_TRACE(lang);
            UseProgramTexts(lang);
            m_ticket.UpdateLang();
            for (bool pending : {false, true}) {
                SCOPED_TRACE(pending ? "pending" : "market");
                Open(1, pending);
                if (!m_ticket.m_bExpanded)
                    m_ticket.SendMessage(WM_TICKET_MORE, 0, 0);
                ASSERT_TRUE(m_ticket.m_bExpanded);
                m_ticket.SetWindowPos(nullptr, 0, 0, CDlgOdd::kWidth, CDlgOdd::kExpandedHeight,
                                      SWP_NOMOVE | SWP_NOZORDER);
                m_ticket.ShowWindow(SW_SHOW);
                m_ticket.Invalidate();
                m_ticket.UpdateWindow();
                PumpFor(20);
                Picture p;
                ASSERT_TRUE(p.Take(m_ticket.m_hWnd, std::string("ticket-stop-boxes-") + skin.name + "-lang" +
                                                        std::to_string(lang) + (pending ? "-pending" : "-market")));
                const CRect loss = RectOf(m_ticket.m_editStopLoss);
                const CRect profit = RectOf(m_ticket.m_editTakeProfit);
                for (const CRect& box : {loss, profit}) {
                    SCOPED_TRACE(box.top);
                    EXPECT_EQ(Text(box.top == loss.top ? m_ticket.m_editStopLoss : m_ticket.m_editTakeProfit),
                              m_ticket.m_strNotSet);
                    const COLORREF face = p.At(box.left + 1, box.bottom - 1);
                    EXPECT_EQ(p.InkIn(CRect(box.left, box.top, box.right, box.top + 2), face), 0)
                        << "the words reach the box's top border";
                    int first = -1, last = -1;
                    for (int y = box.top; y < box.bottom; ++y)
                        if (p.InkIn(CRect(box.left, y, box.right, y + 1), face) > 0) {
                            first = first < 0 ? y : first;
                            last = y;
                        }
                    ASSERT_GE(first, 0) << "no words in the box";
                    EXPECT_GE(last - first + 1, em - 1) << "the words are cut";
                    EXPECT_LE(last - first + 1, em);
                    EXPECT_LT(last, box.bottom - 1) << "the words reach the box's bottom border";
                    // Its frame runs round it, one pixel out.
                    EXPECT_GT(p.Count(CRect(box.left, box.top - 1, box.right, box.top), kFrame), box.Width() / 2);
                    EXPECT_GT(p.Count(CRect(box.left, box.bottom, box.right, box.bottom + 1), kFrame), box.Width() / 2);
                }
                ASSERT_GT(profit.top - 1, loss.bottom + 1) << "the frames touch";
                EXPECT_EQ(p.Count(CRect(loss.left, loss.bottom + 1, loss.right, profit.top - 1), kFrame), 0);
            }
        }
    }
}

// The stop-loss and take-profit switches show in both skins: the frame of each switch's box stands out 4.5:1 from
// the ticket behind it, and the tick that shows it on stands out 4.5:1 from the box's fill (the dark skin's frame was
// a grey a shade off the dark face).
TEST_F(DlgOddPicturesTest, TheStopSwitchesShowTheirBoxAndTickInBothSkins) {
    for (const Skin& skin : kSkins) {
        SCOPED_TRACE(skin.name);
        UseSkin(skin.theme);
        Open(1, false);
        if (!m_ticket.m_bExpanded)
            m_ticket.SendMessage(WM_TICKET_MORE, 0, 0);
        ASSERT_TRUE(m_ticket.m_bExpanded);
        for (CMySkinCheckBox* box : {&m_ticket.m_chkStopLoss, &m_ticket.m_chkTakeProfit}) {
            SCOPED_TRACE(box->GetDlgCtrlID());
            const auto take = [&](BOOL checked, const char* state) {
                box->m_bChecked = checked;
                box->Invalidate();
                m_ticket.Invalidate();
                m_ticket.UpdateWindow();
                PumpFor(20);
                Picture p;
                EXPECT_TRUE(p.Take(m_ticket.m_hWnd, std::string("ticket-stop-switch-") + skin.name + "-" +
                                                        std::to_string(box->GetDlgCtrlID()) + "-" + state));
                return p;
            };
            const Picture off = take(FALSE, "off");
            const Picture on = take(TRUE, "on");
            box->m_bChecked = FALSE;
            const CRect rc = RectOf(*box);
            const CRect mark(rc.right - 14, rc.top, rc.right, rc.top + 16); // the box at the switch's right
            const COLORREF face = box->m_clrBk;
            double frame = 1, tick = 1;
            const COLORREF fill = off.At(mark.left + 6, mark.top + 8);
            for (int y = mark.top; y < mark.bottom; ++y)
                for (int x = mark.left; x < mark.right; ++x) {
                    frame = std::max(frame, Contrast::Ratio(off.At(x, y), face));
                    if (on.At(x, y) != off.At(x, y))
                        tick = std::max(tick, Contrast::Ratio(on.At(x, y), fill));
                }
            EXPECT_GE(frame, Contrast::kFigure) << "the box barely shows on the ticket";
            EXPECT_GE(tick, Contrast::kFigure) << "the tick barely shows in the box";
            // The caption names the switch, in ink that reads on the ticket.
            EXPECT_GE(Contrast::OfText(off, CRect(rc.left, rc.top, rc.right - 14, rc.bottom)), Contrast::kFigure);
        }
    }
}

namespace {

// The ticket's child windows, each repainted from scratch.
void RepaintChildren(CWnd& parent) {
    for (CWnd* child = parent.GetWindow(GW_CHILD); child; child = child->GetWindow(GW_HWNDNEXT))
        child->Invalidate();
    parent.Invalidate();
    PumpFor(50);
}

} // namespace

// A skin switch with the ticket open shows the new skin at once on the lot presets, 取消 and the expand button: what
// each shows after the switch alone is what a repaint of every control shows, and not what it showed before.
TEST_F(DlgOddPicturesTest, ASkinSwitchRepaintsTheButtonsAtOnce) {
    for (const Skin& from : kSkins) {
        const Skin& to = kSkins[from.theme == 0 ? 1 : 0];
        SCOPED_TRACE(std::string(from.name) + " to " + to.name);
        UseSkin(from.theme);
        Open(1, false);
        m_ticket.SetWindowPos(nullptr, 0, 0, CDlgOdd::kWidth, CDlgOdd::kHeight, SWP_NOMOVE | SWP_NOZORDER);
        m_ticket.ShowWindow(SW_SHOW);
        RepaintChildren(m_ticket);
        Shot before;
        ASSERT_TRUE(CaptureWindowPixels(m_ticket.m_hWnd, before.pixels, before.width, before.height));
        UseSkin(to.theme);
        PumpFor(50);
        Shot switched;
        ASSERT_TRUE(CaptureWindowPixels(m_ticket.m_hWnd, switched.pixels, switched.width, switched.height));
        SnapshotSheet sheet(1);
        sheet.Add(m_ticket);
        EXPECT_FALSE(sheet.Save(std::string("ticket-skin-switched-to-") + to.name).empty());
        RepaintChildren(m_ticket);
        Shot repainted;
        ASSERT_TRUE(CaptureWindowPixels(m_ticket.m_hWnd, repainted.pixels, repainted.width, repainted.height));
        std::vector<CWnd*> buttons{&m_ticket.m_buttonCancel, &m_ticket.m_buttonMore};
        for (CPngButtonEx& preset : m_ticket.m_buttonLotPreset)
            if (preset.IsWindowVisible())
                buttons.push_back(&preset);
        ASSERT_GE(buttons.size(), 7u);
        for (CWnd* button : buttons) {
            SCOPED_TRACE(button->GetDlgCtrlID());
            const CRect box = RectOf(*button);
            int stale = 0, changed = 0;
            for (int y = box.top; y < box.bottom; ++y)
                for (int x = box.left; x < box.right; ++x) {
                    stale += switched.At(x, y) != repainted.At(x, y);
                    changed += switched.At(x, y) != before.At(x, y);
                }
            EXPECT_EQ(stale, 0) << "the button keeps the old skin until it is repainted";
            EXPECT_GT(changed, box.Width() * box.Height() / 4) << "the button shows the same after the switch";
        }
    }
}

// The result of a change of a pending order tells when the change was made (the trade server's time at its
// answer), not when the order was placed; a new pending order's result tells its placing time.
TEST_F(DlgOddPicturesTest, AChangesResultShowsTheTimeOfTheChange) {
    constexpr std::int64_t kPlaced = dlgodd::kMonday - 3 * 3600;
    constexpr std::int64_t kChanged = dlgodd::kMonday + 125;
    SetTradeClock(kChanged, GetTickCount());
    struct Case {
        BOOL modify;
        std::int64_t shown;
    } cases[] = {{TRUE, kChanged}, {FALSE, kPlaced}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.modify ? "change" : "new order");
        ZEP4_DATA_ORDER stored = Order();
        stored.ordertime = kPlaced;
        CTradeData::GetInstance()->AddOrUpdateOrder(stored);
        if (c.modify) {
            m_ticket.FillFromOrder(stored, -1);
            m_ticket.m_editPrice.SetWindowTextW(u"1924.00");
        } else {
            Open(1, true);
            m_ticket.SendMessage(WM_TICKET_KIND_BUYLIMIT, 0, 0);
            m_ticket.m_editPrice.SetWindowTextW(u"1925.00");
        }
        const std::vector<CString> boxes = Submit();
        ASSERT_TRUE(boxes.empty()) << CStringToUtf8(boxes[0]);
        ZEP4_DATA_ORDER answered = stored;
        answered.price = c.modify ? 1924.00 : 1925.00;
        m_ticket.OnPendingOrderAnswer(&answered, 0, c.modify);
        ASSERT_EQ(m_ticket.m_nState, TICKET_STATE_RESULT);
        EXPECT_EQ(m_ticket.m_targetInfo.nTime, c.shown);
        std::vector<CString> drawn;
        SetDrawnTextListener([&](const DrawnTextRun& run) {
            if (run.painter == m_ticket.m_hWnd)
                drawn.push_back(run.text);
        });
        SnapshotSheet sheet(1);
        Take(sheet);
        m_ticket.UpdateWindow();
        SetDrawnTextListener({});
        EXPECT_FALSE(sheet.Save(c.modify ? "ticket-change-result" : "ticket-pending-result").empty());
        EXPECT_NE(std::find(drawn.begin(), drawn.end(), FormatServerTime(c.shown)), drawn.end())
            << "the result does not tell " << CStringToUtf8(FormatServerTime(c.shown));
        if (c.modify) {
            EXPECT_EQ(std::find(drawn.begin(), drawn.end(), FormatServerTime(kPlaced)), drawn.end())
                << "the change's result tells the placing time";
        }
        m_ticket.CloseTicket();
    }
}

// In English the pending page's kind tiles read "Limit" and "Stop" with the letters apart: each "i" of "Limit" shows
// its dot apart from its stem (the narrowed font drew "LImIt"); the validity list shows "Good till cancelled" whole
// beside its drop arrow.
TEST_F(DlgOddPicturesTest, EnglishKindTilesAndValidityShowTheirWordsRight) {
    UseProgramTexts(2);
    TradeModule::GetInstance()->m_nLangCode = 1;
    m_ticket.UpdateLang();
    Open(1, true);
    SnapshotSheet sheet(1);
    Picture shown;
    Take(sheet);
    m_ticket.UpdateWindow();
    ASSERT_TRUE(shown.Take(m_ticket.m_hWnd, "ticket-english-kinds"));
    CRect window;
    m_ticket.GetWindowRect(&window);
    CRect client;
    m_ticket.GetClientRect(&client);
    m_ticket.ClientToScreen(&client);
    const CPoint offset(client.left - window.left, client.top - window.top);
    CRect tile = m_ticket.m_rcHitForTest(0);
    tile.right = tile.left + 40;
    tile.OffsetRect(offset);
    // Columns of white ink, each a letter or a stroke; an "i" is one whose ink rows break between dot and stem.
    int dotted = 0;
    for (const auto& [left, right] : TextInkRuns(shown, tile, RGB(255, 255, 255), 0)) {
        std::vector<bool> rows;
        for (int y = tile.top; y < tile.bottom; ++y)
            rows.push_back(shown.Count(CRect(left, y, right + 1, y + 1), RGB(255, 255, 255)) > 0);
        const auto first = std::find(rows.begin(), rows.end(), true);
        const auto last = std::find(rows.rbegin(), rows.rend(), true).base();
        if (first < last && std::find(first, last, false) != last)
            ++dotted;
    }
    EXPECT_EQ(dotted, 2) << "the i's of \"Limit\" show no dots";
    // The validity list: its longest choice fits beside the drop arrow in the list's own font.
    CClientDC dc(&m_ticket.m_comboValidity);
    CFont* old = dc.SelectObject(m_ticket.m_comboValidity.GetFont());
    const CString longest = T(62515);
    const int needed = dc.GetTextExtent(longest).cx;
    dc.SelectObject(old);
    EXPECT_EQ(longest, CString(u"Good till cancelled"));
    EXPECT_LE(needed + GetSystemMetrics(SM_CXVSCROLL) + 8, RectOf(m_ticket.m_comboValidity).Width());
    TradeModule::GetInstance()->m_nLangCode = 0;
    UseProgramTexts(0);
}

// The result page keeps the ticket's header tabs: the tab of the order's kind (market, or pending for a pending
// order and a change) lit and titled, where the market tab's lit fill stood untitled; each title and every other
// word of the page reads at 4.5:1 at least in both skins.
TEST_F(DlgOddPicturesTest, TheResultPageShowsItsTabTitles) {
    for (const Skin& skin : kSkins) {
        SCOPED_TRACE(skin.name);
        UseSkin(skin.theme);
        SnapshotSheet sheet(3);
        const struct {
            const char* kind;
            std::function<void()> place;
            UINT lit;              // the title of the lit tab
            const char16_t* other; // the other tab's, none for a change
        } cases[] = {
            {"market",
             [&] {
                 Open(1, false);
                 m_ticket.m_editLots.SetWindowTextW(u"0.20");
                 ASSERT_TRUE(Submit().empty());
                 ZEP4_CHICANG_INDENT row = Position(0, 0);
                 m_ticket.OnHeldPositionEvent(row);
                 m_ticket.OnHeldRequestAnswer(0);
             },
             23684, u"pending"},
            {"pending", [&] { PlacePending(); }, 16009, u"market"},
            {"change",
             [&] {
                 const ZEP4_DATA_ORDER stored = Order();
                 CTradeData::GetInstance()->AddOrUpdateOrder(stored);
                 m_ticket.FillFromOrder(stored, -1);
                 m_ticket.m_editPrice.SetWindowTextW(u"1924.00");
                 ASSERT_TRUE(Submit().empty());
                 ZEP4_DATA_ORDER answered = stored;
                 answered.price = 1924.00;
                 m_ticket.OnPendingOrderAnswer(&answered, 0, TRUE);
             },
             16009, nullptr},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.kind);
            c.place();
            ASSERT_EQ(m_ticket.m_nState, TICKET_STATE_RESULT);
            ASSERT_TRUE(m_ticket.m_bSuccess);
            const Shot shot = Take(sheet);
            const std::vector<DrawnTextRun> runs = PaintedRuns(m_ticket);
            const CString lit = u"  " + T(c.lit);
            const auto title =
                std::find_if(runs.begin(), runs.end(), [&](const DrawnTextRun& r) { return r.text == lit; });
            ASSERT_NE(title, runs.end()) << "no title " << CStringToUtf8(lit);
            const CRect box(title->box);
            EXPECT_LT(box.top, 30);                        // in the header strip
            EXPECT_EQ(shot.At(box.left + 2, 3), Theme(2)); // on the lit fill
            // The title's ink in its tab: pixels unlike the lit fill.
            EXPECT_GT(shot.InkBesides(CRect(box.left + 8, 6, box.left + 60, 28), Theme(2)), 10);
            const CString other = u"  " + T(c.lit == 23684 ? 16009 : 23684);
            const bool otherShown =
                std::any_of(runs.begin(), runs.end(), [&](const DrawnTextRun& r) { return r.text == other; });
            EXPECT_EQ(otherShown, c.other != nullptr);
            for (const DrawnTextRun& run : runs)
                EXPECT_GE(Contrast::Ratio(run.ink, run.paper), Contrast::kFigure) << CStringToUtf8(run.text);
            m_ticket.CloseTicket();
        }
        EXPECT_FALSE(sheet.Save(std::string("ticket-result-tabs-") + skin.name).empty());
    }
}

// Every word and figure of the ticket's input pages (market and pending, collapsed and expanded, a change) reads at
// 4.5:1 at least on what it stands on, the tab titles on their fills included, in both skins.
TEST_F(DlgOddPicturesTest, EveryWordOfTheInputPagesReadsInBothSkins) {
    for (const Skin& skin : kSkins) {
        SCOPED_TRACE(skin.name);
        UseSkin(skin.theme);
        SnapshotSheet sheet(3);
        for (const int pending : {0, 1})
            for (const bool expanded : {false, true}) {
                SCOPED_TRACE(std::to_string(pending) + (expanded ? " expanded" : ""));
                Open(1, pending != 0);
                if (expanded)
                    m_ticket.SendMessage(WM_TICKET_MORE, 0, 0);
                Take(sheet);
                const std::vector<DrawnTextRun> runs = PaintedRuns(m_ticket);
                EXPECT_GT(runs.size(), 5u);
                for (const DrawnTextRun& run : runs)
                    EXPECT_GE(Contrast::Ratio(run.ink, run.paper), Contrast::kFigure) << CStringToUtf8(run.text);
                if (expanded)
                    m_ticket.SendMessage(WM_TICKET_MORE, 0, 0);
            }
        const ZEP4_DATA_ORDER stored = Order();
        CTradeData::GetInstance()->AddOrUpdateOrder(stored);
        m_ticket.FillFromOrder(stored, -1);
        Take(sheet);
        for (const DrawnTextRun& run : PaintedRuns(m_ticket))
            EXPECT_GE(Contrast::Ratio(run.ink, run.paper), Contrast::kFigure) << "change: " << CStringToUtf8(run.text);
        m_ticket.CloseTicket();
        EXPECT_FALSE(sheet.Save(std::string("ticket-input-words-") + skin.name).empty());
    }
}
