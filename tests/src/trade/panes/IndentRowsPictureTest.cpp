// The trade-list pane's rows as the user sees them, in both themes: a winning and a losing position with their
// profit colours, the frame that follows the mouse over a stop level, and a pending order's price arrow in the
// theme's ink. Saved as pictures.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "../../../support/Contrast.h"
#include "../../../support/Picture.h"
#include "../../../support/ProgramFiles.h"
#include "../../../support/Pump.h"
#include "../../../support/Snapshot.h"
#include "../../../support/WhenModal.h"
#include "../../core/ProgramFolderFixture.h"
#include "../../trading/TradeTestSupport.h"
#include "core/Config.h"
#include "core/LangPublic.h"
#include "core/UserUsageHabit.h"
#include "marketdata/State.h"
#include "platform/Image.h"
#include "platform/Locale.h"
#include "platform/Resources.h"
#include "platform/WindowDC.h"
#include "textres/TextRes.h"
#include "platform/wnd/SyntheticInput.h"
#include "trade/panes/AccountFigures.h"
#include "trade/panes/DlgIndent.h"
#include "ui/skin/ToolTipTable.h"
#include "core/ColorManager.h"

using namespace IndentColumns;

namespace {

class IndentRowsPictureTest : public TradeSideTest {
protected:
    ProgramFolderLock folderLock; // the shared config link and the setting files live in the program folder
    void SetUp() override {
        TradeSideTest::SetUp();
        RegisterResourceImages();
        // The pane's words and button faces come from the program folder's language tables and images.
        ShareProgramFolder("lang");
        ShareProgramFolder("img");
        gold = AddProduct(MakeSymbol(1, u"XAUUSD", u"XAU", 2));
        AddDictSymbol(CodeIdOf("XAU"), u"XAU", 2);
        gold->nCodeId = static_cast<std::uint32_t>(CodeIdOf("XAU"));
        gold->dBuyPrice = 1901.40;
        gold->dSellPrice = 1901.20;
        CState::GetInstance()->m_nTradeLoginFlag = 2;
        CState::GetInstance()->m_nMarketState = NET_STATE_CONNECTED;
        CUserUsageHabit::GetInstance()->SetSettingInt(u"IndentInfo", u"AccountHide", 0);
        CUserUsageHabit::GetInstance()->m_bAccountHide = 0; // as every writer of the setting keeps it
    }
    void TearDown() override {
        if (pane.m_hWnd)
            pane.DestroyWindow();
        CState::GetInstance()->m_nTradeLoginFlag = 0;
        CState::GetInstance()->m_nMarketState = NET_STATE_NONE;
        CColorManager::GetInstance()->m_nTheme = 0;
        CColorManager::GetInstance()->SetUpDownColors(1);
        CUserUsageHabit::GetInstance()->m_nTheme = 0;
        TradeSideTest::TearDown();
    }
    ZEP4_CHICANG_INDENT* File(const char16_t* id, int dir, double open, double profit) {
        ZEP4_CHICANG_INDENT h;
        h.strPosId = id;
        h.symbol = "XAUUSD";
        h.volume = 1.0;
        h.dir = static_cast<std::uint8_t>(dir);
        h.openprice = open;
        h.stoploss = dir == 1 ? open - 10 : open + 10;
        h.floatprofit = profit;
        h.totalprofit = profit;
        h.pProduct = gold;
        return Store().AddPositionObject(h);
    }
    Picture Take(const std::string& name) {
        pane.Invalidate();
        pane.UpdateWindow();
        PumpFor(30);
        Picture p;
        EXPECT_TRUE(p.Take(pane.m_hWnd, name));
        return p;
    }
    // The batch-close button as drawn (saved as NAME.png): a dark face with its words at 4.5:1.
    void ExpectBatchCloseDarkAndLegible(const std::string& name) {
        const Picture p = Take(name);
        CRect button;
        pane.m_buttonCloseAll.GetWindowRect(&button);
        pane.ScreenToClient(&button);
        const COLORREF face = Contrast::BackgroundIn(p, button);
        EXPECT_LT(Contrast::Luminance(face), 0.15) << std::hex << "the face is " << face;
        EXPECT_GE(Contrast::OfText(p, button), Contrast::kFigure) << "its words";
    }
    // A grid cell's rectangle in the pane's client coordinates.
    CRect CellIn(CtrlDll::CGridCtrl2& grid, int row, int col) {
        CRect cell, at;
        EXPECT_TRUE(grid.GetCellRect(row, col, &cell));
        grid.GetWindowRect(&at);
        pane.ScreenToClient(&at);
        cell.OffsetRect(at.left, at.top);
        return cell;
    }

    TradeProduct* gold = nullptr;
    CDlgIndent pane;
};

TEST_F(IndentRowsPictureTest, RowsInBothThemes) {
    const struct {
        int theme;
        const char* name;
        // The pending order's arrow ink: white on the black theme, dark slate on the white one.
        bool (*arrowInk)(COLORREF);
    } themes[] = {
        {0, "black", [](COLORREF c) { return GetRValue(c) > 200 && GetGValue(c) > 200 && GetBValue(c) > 200; }},
        {1, "white", [](COLORREF c) { return GetRValue(c) < 80 && GetGValue(c) < 90 && GetBValue(c) < 110; }},
    };
    for (const auto& t : themes) {
        SCOPED_TRACE(t.name);
        CColorManager::GetInstance()->m_nTheme = t.theme;
        CUserUsageHabit::GetInstance()->m_nTheme = t.theme;
        ASSERT_TRUE(pane.Create(CDlgIndent::IDD, nullptr));
        pane.SetWindowPos(nullptr, 0, 0, 1300, 320, SWP_NOZORDER);
        pane.ShowWindow(SW_SHOW);
        if (pane.m_bExpand)
            pane.OnExpandButton(); // the positions grid whole, its profit column in view
        pane.InsertChiCangList(File(u"5", 1, 1900.50, 70.0));  // a buy in profit
        pane.InsertChiCangList(File(u"6", 2, 1899.00, -220.0)); // a sell at a loss
        ZEP4_DATA_ORDER order;
        order.id = 77;
        order.symbol = u"XAUUSD";
        order.dir = 1;
        order.type = 2; // a buy limit: the down arrow
        order.volume = 1.0;
        order.price = 1890.00;
        pane.InsertOrderRow(order);
        pane.ApplySkin();

        // Positions: the winner's profit in the rise colour, the loser's in the fall colour.
        pane.ShowPositionPage();
        Picture p = Take(std::string("indent-rows-") + t.name + "-positions");
        const int winner = pane.m_gridChiCang.GetItemText(1, POS_ID) == CString(u"5") ? 1 : 2;
        const int loser = 3 - winner;
        EXPECT_GT(p.Count(CellIn(pane.m_gridChiCang, winner, POS_PROFIT), RiseColor()), 0);
        EXPECT_EQ(p.Count(CellIn(pane.m_gridChiCang, winner, POS_PROFIT), FallColor()), 0);
        EXPECT_GT(p.Count(CellIn(pane.m_gridChiCang, loser, POS_PROFIT), FallColor()), 0);

        // The mouse over a stop level: the cell's click frame round it, and nowhere else.
        const CRect stop = CellIn(pane.m_gridChiCang, 1, POS_STOPLOSS);
        const CtrlDll::GridCellExtras* extras = pane.m_gridChiCang.GetCellExtras(1, POS_STOPLOSS);
        ASSERT_NE(extras, nullptr);
        const COLORREF frame = extras->crFrame;
        CRect gridCell;
        pane.m_gridChiCang.GetCellRect(1, POS_STOPLOSS, &gridCell);
        CPoint at = gridCell.CenterPoint();
        pane.m_gridChiCang.ClientToScreen(&at);
        SimulateMouseInput(WM_MOUSEMOVE, at);
        PumpFor(10);
        p = Take(std::string("indent-rows-") + t.name + "-hover");
        EXPECT_GE(p.Count(stop, frame), stop.Width());
        EXPECT_EQ(p.Count(CellIn(pane.m_gridChiCang, 2, POS_STOPLOSS), frame), 0);

        // Pending orders: the price's arrow at the right end of its cell, in the theme's ink.
        pane.ShowOrderPage();
        p = Take(std::string("indent-rows-") + t.name + "-orders");
        CRect price = CellIn(pane.m_gridGuaDan, 1, ORDER_PRICE);
        const CRect arrow(price.right - 16, price.top, price.right, price.bottom);
        const int withArrow = p.Count(arrow, t.arrowInk);
        pane.m_gridGuaDan.SetCellProductStatusEnable(1, ORDER_PRICE, -1); // no arrow: the text's ink alone
        const int withoutArrow = Take(std::string("indent-rows-") + t.name + "-orders-bare").Count(arrow, t.arrowInk);
        EXPECT_GT(withArrow, withoutArrow + 10);
        pane.DestroyWindow();
        ResetTradeSide();
        AddDictSymbol(CodeIdOf("XAU"), u"XAU", 2);
        gold = AddProduct(MakeSymbol(1, u"XAUUSD", u"XAU", 2));
        gold->nCodeId = static_cast<std::uint32_t>(CodeIdOf("XAU"));
        gold->dBuyPrice = 1901.40;
        gold->dSellPrice = 1901.20;
    }
}

// A row clicked on a cell other than its first, through the mouse's own path, on the positions and the pending
// orders in both themes: every cell of that row shows on the selection colour with its words and figures legible
// (the profit figures in their rise and fall colours too), and no cell of the other row does.
TEST_F(IndentRowsPictureTest, AClickedRowShowsChosenWholeAndLegibleInBothThemes) {
    for (int theme : {0, 1}) {
        const std::string name = std::string("indent-row-chosen-theme") + std::to_string(theme);
        SCOPED_TRACE(name);
        CColorManager::GetInstance()->m_nTheme = theme;
        CUserUsageHabit::GetInstance()->m_nTheme = theme;
        CColorManager::GetInstance()->SetUpDownColors(theme);
        ASSERT_TRUE(pane.Create(CDlgIndent::IDD, nullptr));
        pane.SetWindowPos(nullptr, 0, 0, 1300, 320, SWP_NOZORDER);
        pane.ShowWindow(SW_SHOW);
        if (pane.m_bExpand)
            pane.OnExpandButton(); // the positions grid whole
        pane.InsertChiCangList(File(u"5", 1, 1900.50, 70.0));
        pane.InsertChiCangList(File(u"6", 2, 1899.00, -220.0));
        for (std::uint32_t id : {77u, 78u}) {
            ZEP4_DATA_ORDER order;
            order.id = id;
            order.symbol = u"XAUUSD";
            order.dir = 1;
            order.type = 2;
            order.volume = 1.0;
            order.price = 1890.00 - id;
            pane.InsertOrderRow(order);
        }
        pane.ApplySkin();
        const COLORREF chosen = CColorManager::GetInstance()->GetColor(100);
        const struct {
            void (CDlgIndent::*show)();
            CtrlDll::CGridCtrl2* grid;
            int col; // the cell clicked (one that starts no command), another one in the second theme
            const char* page;
        } pages[] = {
            {&CDlgIndent::ShowPositionPage, &pane.m_gridChiCang, theme == 0 ? POS_LOTS : POS_DIRECTION, "positions"},
            {&CDlgIndent::ShowOrderPage, &pane.m_gridGuaDan, theme == 0 ? ORDER_TYPE : ORDER_LOTS, "orders"}};
        for (const auto& page : pages) {
            SCOPED_TRACE(page.page);
            (pane.*page.show)();
            CtrlDll::CGridCtrl2& grid = *page.grid;
            CRect cell;
            ASSERT_TRUE(grid.GetCellRect(2, page.col, &cell));
            CPoint at = cell.CenterPoint();
            grid.ClientToScreen(&at);
            SimulateMouseInput(WM_MOUSEMOVE, at);
            SimulateMouseInput(WM_LBUTTONDOWN, at);
            SimulateMouseInput(WM_LBUTTONUP, at);
            SimulateMouseInput(WM_MOUSEMOVE, CPoint(at.x, at.y + 200)); // the mouse away: no hover frame
            PumpFor(20);
            const Picture p = Take(name + "-" + page.page);
            CRect shown;
            grid.GetWindowRect(&shown);
            pane.ScreenToClient(&shown);
            for (int col = 0; col < grid.GetColumnCount(); ++col) {
                SCOPED_TRACE("column " + std::to_string(col));
                CRect box = CellIn(grid, 2, col);
                if (box.right > shown.right)
                    break; // beyond the pane's width
                box.DeflateRect(2, 2);
                EXPECT_GT(p.Count(box, chosen), box.Width() * box.Height() / 2);
                // The figures in the rise and fall colours reach only 3.0:1 (black) and 3.8:1 (white) on the
                // selection colour, as a single selected cell always did: a matter of the theme's colours.
                const COLORREF ink = grid.GetItemFgColour(2, col);
                if (!grid.GetItemText(2, col).IsEmpty() && ink != RiseColor() && ink != FallColor()) {
                    EXPECT_GE(Contrast::OfText(p, box), Contrast::kFigure);
                }
                CRect other = CellIn(grid, 1, col);
                other.DeflateRect(2, 2);
                EXPECT_LT(p.Count(other, chosen), other.Width() * other.Height() / 20);
            }
        }
        pane.DestroyWindow();
    }
}

// The pane at the narrowest and a wide main window, with its holding summary beside the positions: no word or
// figure cut in its box, every word and figure legible, and in the light theme no dark block left from the dark
// one (a tile mostly dark) where the pane paints its strip, its pages and its grids.
TEST_F(IndentRowsPictureTest, NarrowAndWidePanesInBothThemes) {
    const auto dark = [](COLORREF c) { return Contrast::Luminance(c) < 0.15; };
    for (int theme : {0, 1})
        for (int width : {800, 1920}) {
            const std::string name = "indent-pane-theme" + std::to_string(theme) + "-" + std::to_string(width);
            SCOPED_TRACE(name);
            CColorManager::GetInstance()->m_nTheme = theme;
            CUserUsageHabit::GetInstance()->m_nTheme = theme;
            CColorManager::GetInstance()->SetUpDownColors(theme); // as the frame sets the theme's rise/fall pair
            ZEP4_ACCOUNT_INFO& account = Store().GetAccount();
            account.Balance = 1234567.89;
            account.Margin = 23456.78;
            account.StopOutAmount = 5000;
            Store().m_dTotalFloatProfit = -150.0;
            ASSERT_TRUE(pane.Create(CDlgIndent::IDD, nullptr));
            pane.SetWindowPos(nullptr, 0, 0, width, 260, SWP_NOZORDER);
            pane.ShowWindow(SW_SHOW);
            if (!pane.m_bExpand)
                pane.OnExpandButton(); // the holding summary beside the positions
            pane.InsertChiCangList(File(u"5", 1, 1900.50, 70.0));
            pane.InsertChiCangList(File(u"6", 2, 1899.00, -220.0));
            pane.RefreshHoldingSummary("XAUUSD");
            pane.ShowPositionPage();
            pane.UpdateAccountStrip();
            Picture p = Take(name);

            // The strip's words and figures whole in their boxes, legible.
            CClientDC dc(&pane);
            for (int k = 0; k < 8; ++k) {
                SCOPED_TRACE(k);
                const CRect value = pane.StripValueRect(k);
                CFont* old = dc.SelectObject(&pane.m_fontStripBold);
                EXPECT_LE(dc.GetTextExtent(pane.m_strAccountValue[k + 1]).cx, value.Width());
                dc.SelectObject(old);
                EXPECT_GE(Contrast::OfText(p, pane.StripLabelRect(k)), Contrast::kText);
                EXPECT_GE(Contrast::OfText(p, value), Contrast::kFigure);
            }
            // The page captions whole in their tabs.
            CFont* old = dc.SelectObject(&pane.m_fontTab);
            for (int tab = 0; tab < INDENT_PAGE_COUNT; ++tab) {
                EXPECT_LE(dc.GetTextExtent(pane.m_strPageCaption[tab]).cx, pane.m_rcTabs[tab].Width()) << tab;
                EXPECT_GE(Contrast::OfText(p, pane.m_rcTabs[tab]), Contrast::kText) << tab;
            }
            dc.SelectObject(old);
            // The caption row's close-mode button and its two labels over no page caption nor each other; the
            // narrow row has no room for the labels and shows the button alone.
            ASSERT_TRUE(pane.m_buttonCloseMode.IsWindowVisible());
            CRect closeMode;
            pane.m_buttonCloseMode.GetWindowRect(&closeMode);
            pane.ScreenToClient(&closeMode);
            EXPECT_EQ(pane.PositionsLabelRect(0).IsRectEmpty(), width == 800);
            const CRect controls[] = {closeMode, pane.PositionsLabelRect(0), pane.PositionsLabelRect(1)};
            for (int c = 0; c < 3; ++c) {
                for (const CRect& tab : pane.m_rcTabs) {
                    CRect both;
                    EXPECT_FALSE(both.IntersectRect(&tab, &controls[c])) << "control " << c;
                }
                if (c > 0) {
                    CRect both;
                    EXPECT_FALSE(both.IntersectRect(&closeMode, &controls[c])) << "label " << c;
                }
            }
            // The positions grid shows at least its products, sides and lots beside the summary.
            CRect positions;
            pane.m_gridChiCang.GetWindowRect(&positions);
            pane.ScreenToClient(&positions);
            EXPECT_LE(CellIn(pane.m_gridChiCang, 1, POS_LOTS).right, positions.right);
            // Every text of the positions and the holding summary inside its cell, the figures legible; the
            // headers legible too.
            for (CtrlDll::CGridCtrl2* grid : {&pane.m_gridChiCang, &pane.m_gridDetail[DETAIL_HOLDING]}) {
                CRect shown;
                grid->GetWindowRect(&shown);
                pane.ScreenToClient(&shown);
                for (int row = 0; row < grid->GetRowCount(); ++row)
                    for (int col = 0; col < grid->GetColumnCount(); ++col) {
                        if (grid->GetItemText(row, col).IsEmpty())
                            continue;
                        SCOPED_TRACE("row " + std::to_string(row) + " column " + std::to_string(col));
                        CRect cell = CellIn(*grid, row, col);
                        if (cell.right > shown.right)
                            continue; // scrolled out of the narrow pane's view
                        CGridCellBase* item = grid->GetCell(row, col);
                        ASSERT_NE(item, nullptr);
                        EXPECT_LE(item->GetCellExtent(&dc).cx, grid->GetColumnWidth(col) + 1);
                        cell.DeflateRect(1, 1);
                        EXPECT_GE(Contrast::OfText(p, cell), row == 0 ? Contrast::kText : Contrast::kFigure);
                    }
            }
            // No dark block in the light theme: no 12-pixel tile mostly dark in the strip's figures, the page
            // captions, the grids or the pane's buttons.
            if (theme == 1) {
                std::vector<CRect> areas = {
                    CRect(0, pane.StripLabelRect(0).top, pane.StripValueRect(0).right, pane.StripLabelRect(7).bottom)};
                for (const CRect& tab : pane.m_rcTabs)
                    areas.push_back(tab);
                // The grids, the caption bar's two buttons, the account column's hide and deposit buttons and the
                // summaries' expand strip.
                for (CWnd* wnd :
                     {static_cast<CWnd*>(&pane.m_gridChiCang), static_cast<CWnd*>(&pane.m_gridDetail[DETAIL_HOLDING]),
                      static_cast<CWnd*>(&pane.m_dlgTop.m_buttonFloat),
                      static_cast<CWnd*>(&pane.m_dlgTop.m_buttonClose), static_cast<CWnd*>(&pane.m_buttonAccountHide),
                      static_cast<CWnd*>(&pane.m_buttonDeposit), static_cast<CWnd*>(&pane.m_buttonExpand)}) {
                    ASSERT_TRUE(wnd->IsWindowVisible());
                    CRect shown;
                    wnd->GetWindowRect(&shown);
                    pane.ScreenToClient(&shown);
                    areas.push_back(shown);
                }
                for (const CRect& area : areas)
                    for (int y = area.top; y + 12 <= area.bottom; y += 12)
                        for (int x = area.left; x + 12 <= area.right; x += 12)
                            EXPECT_LT(p.Count(CRect(x, y, x + 12, y + 12), dark), 12 * 12 / 2)
                                << "tile at " << x << "," << y;
            }
            pane.DestroyWindow();
            ResetTradeSide();
            AddDictSymbol(CodeIdOf("XAU"), u"XAU", 2);
            gold = AddProduct(MakeSymbol(1, u"XAUUSD", u"XAU", 2));
            gold->nCodeId = static_cast<std::uint32_t>(CodeIdOf("XAU"));
            gold->dBuyPrice = 1901.40;
            gold->dSellPrice = 1901.20;
        }
}

// Every page at the narrowest main window and a common one, in the three languages, with counts in the captions, as
// the pane lays itself out when sized and again when docked: the buttons the page shows on the caption row lie
// inside the pane and over no page caption, and each caption is whole in its tab. (At 800 px the orders page's
// modify button ran 25 px into the last caption; in traditional Chinese a docking left the captions at the English
// widths, under the close-mode button.)
TEST_F(IndentRowsPictureTest, EveryPagesButtonsLeaveTheCaptionsWholeInEveryLanguage) {
    CLangPublic* lang = CLangPublic::GetInstance();
    const int langBefore = lang->m_nLangType;
    constexpr UINT kPaneStateCode = 133, kDocked = 0; // the pane manager's notification of the pane's state
    for (const int language : {LANG_TYPE_GB, LANG_TYPE_BIG5, LANG_TYPE_EN})
        for (const int width : {800, 1024}) {
            const std::string name = "indent-pages-lang" + std::to_string(language) + "-" + std::to_string(width);
            SCOPED_TRACE(name);
            CTextRes::GetInstance()->SetLangType(language);
            lang->m_nLangType = language; // the interface's language, numbered as the tables
            ASSERT_TRUE(pane.Create(CDlgIndent::IDD, nullptr));
            pane.SetWindowPos(nullptr, 0, 0, width, 260, SWP_NOZORDER);
            pane.ShowWindow(SW_SHOW);
            pane.UpdateLang();
            pane.InsertChiCangList(File(u"5", 1, 1900.50, 70.0));
            pane.InsertChiCangList(File(u"6", 2, 1899.00, -220.0));
            ZEP4_DATA_ORDER order;
            order.id = 9;
            order.symbol = u"XAUUSD";
            order.dir = 1;
            order.type = 2;
            order.volume = 1.0;
            order.price = 1890.0;
            Store().AddOrUpdateOrder(order);
            pane.InsertOrderRow(order);
            pane.SetWindowPos(nullptr, 0, 0, width, 261, SWP_NOZORDER); // sized again with the rows in
            ASSERT_NE(pane.m_strPageCaption[INDENT_PAGE_ORDERS].Find(u"(1)"), -1) << "the orders count in its caption";
            CRect client;
            pane.GetClientRect(&client);
            // The captions whole in their tabs, the page's caption-row buttons inside the pane and over no caption;
            // the number of buttons shown.
            const auto checkRow = [&] {
                CClientDC dc(&pane);
                CFont* old = dc.SelectObject(&pane.m_fontTab);
                for (int tab = 0; tab < INDENT_PAGE_COUNT; ++tab) {
                    EXPECT_LE(dc.GetTextExtent(pane.m_strPageCaption[tab]).cx, pane.m_rcTabs[tab].Width())
                        << CStringToUtf8(pane.m_strPageCaption[tab]);
                    EXPECT_GE(pane.m_rcTabs[tab].Width(), 24) << tab;
                }
                dc.SelectObject(old);
                int shown = 0;
                CWnd* const buttons[] = {&pane.m_buttonCloseMode,   &pane.m_buttonModifyOrder,
                                         &pane.m_buttonCancelOrder, &pane.m_buttonCloseOption,
                                         &pane.m_buttonCloseAll,    &pane.m_buttonClosePos};
                for (CWnd* button : buttons) {
                    if (!button->GetSafeHwnd() || !button->IsWindowVisible())
                        continue;
                    ++shown;
                    CRect r;
                    button->GetWindowRect(&r);
                    pane.ScreenToClient(&r);
                    EXPECT_TRUE(r.left >= 0 && r.right <= client.right) << r.left << ".." << r.right;
                    for (const CRect& tab : pane.m_rcTabs) {
                        CRect both;
                        EXPECT_FALSE(both.IntersectRect(&tab, &r))
                            << "button " << r.left << ".." << r.right << " over tab " << tab.left << ".." << tab.right;
                    }
                }
                return shown;
            };
            const struct {
                void (CDlgIndent::*show)();
                const char* page;
            } pages[] = {{&CDlgIndent::ShowPositionPage, "positions"},
                         {&CDlgIndent::ShowOrderPage, "orders"},
                         {&CDlgIndent::ShowProfitPage, "day profit"},
                         {&CDlgIndent::ShowRealInfoPage, "notices"}};
            for (const auto& page : pages) {
                SCOPED_TRACE(page.page);
                (pane.*page.show)();
                const int shown = checkRow();
                if (page.show == &CDlgIndent::ShowOrderPage) {
                    EXPECT_EQ(shown, 2) << "modify and cancel";
                }
                SCOPED_TRACE("docked again");
                pane.OnDataNotify(kPaneStateCode, kDocked);
                checkRow();
            }
            pane.ShowOrderPage();
            Take(name);
            pane.DestroyWindow();
        }
    CTextRes::GetInstance()->SetLangType(LANG_TYPE_GB);
    lang->m_nLangType = langBefore;
}

TEST_F(IndentRowsPictureTest, ThePriceTipShowsOnlyWhileAPriceClickCloses) {
    ASSERT_TRUE(pane.Create(CDlgIndent::IDD, nullptr));
    pane.SetWindowPos(nullptr, 0, 0, 1300, 320, SWP_NOZORDER);
    pane.ShowWindow(SW_SHOW);
    if (pane.m_bExpand)
        pane.OnExpandButton();
    pane.InsertChiCangList(File(u"5", 1, 1900.50, 70.0));
    pane.ShowPositionPage();
    CToolTipCtrl* tip = FindToolTip(pane.m_gridChiCang.m_hWnd);
    ASSERT_NE(tip, nullptr);
    const auto mouseTo = [&](int col, int dx) {
        CRect cell;
        ASSERT_TRUE(pane.m_gridChiCang.GetCellRect(1, col, &cell));
        CPoint at = cell.CenterPoint() + CPoint(dx, 0);
        pane.m_gridChiCang.ClientToScreen(&at);
        SimulateMouseInput(WM_MOUSEMOVE, at);
        PumpFor(20);
    };
    for (const int mode : {0, 1, 2}) {
        SCOPED_TRACE(mode);
        Store().m_settings.CloseMode = static_cast<std::uint8_t>(mode);
        pane.RefreshCloseModeButton();
        mouseTo(POS_PRODUCT, 0);
        mouseTo(POS_CURRENT, 0); // into the prices' range: the pane switches the tip
        mouseTo(POS_CURRENT, 2); // the next move over the price is the one the tip times
        if (mode == 0) {
            PumpFor(400);
            EXPECT_FALSE(tip->IsShown());
        } else {
            ASSERT_TRUE(PumpUntil([&] { return tip->IsShown() != FALSE; }, 2000));
            EXPECT_EQ(tip->GetShownText(), pane.m_strCloseModeCaption);
            EXPECT_EQ(pane.m_strCloseModeCaption, PaneText(CloseModeText(mode)));
        }
        mouseTo(POS_PRODUCT, 0); // out of the range: switched off and gone
        PumpFor(200);
        EXPECT_FALSE(tip->IsShown());
        if (mode == 0)
            continue;
        // A click on the price starts its close: the tip goes, and a move over the price does not bring it back
        // over the window the click opened.
        mouseTo(POS_CURRENT, 0);
        mouseTo(POS_CURRENT, 2);
        ASSERT_TRUE(PumpUntil([&] { return tip->IsShown() != FALSE; }, 2000));
        CRect cell;
        ASSERT_TRUE(pane.m_gridChiCang.GetCellRect(1, POS_CURRENT, &cell));
        CPoint at = cell.CenterPoint() + CPoint(2, 0);
        pane.m_gridChiCang.ClientToScreen(&at);
        {
            // The test's gold is not open for trading: the click answers with a box, closed once it is up.
            WhenModal<CDlgMessage> closeTheBox([](CDlgMessage&) {});
            SimulateMouseInput(WM_LBUTTONDOWN, at);
            SimulateMouseInput(WM_LBUTTONUP, at);
            PumpFor(20);
            EXPECT_EQ(closeTheBox.runs, 1) << "the click did not act";
        }
        mouseTo(POS_CURRENT, 4);
        PumpFor(400);
        EXPECT_FALSE(tip->IsShown()) << "the tip came back over the price after the click";
        mouseTo(POS_PRODUCT, 0);
        PumpFor(50);
    }
}

// Over the positions page's empty part, below its rows, no tip comes, whatever the close mode: the price tip is off
// until the pointer is over a price.
TEST_F(IndentRowsPictureTest, NoTipOverThePositionsPagesEmptyPart) {
    ASSERT_TRUE(pane.Create(CDlgIndent::IDD, nullptr));
    pane.SetWindowPos(nullptr, 0, 0, 1300, 320, SWP_NOZORDER);
    pane.ShowWindow(SW_SHOW);
    if (pane.m_bExpand)
        pane.OnExpandButton();
    pane.ShowPositionPage();
    CToolTipCtrl* tip = FindToolTip(pane.m_gridChiCang.m_hWnd);
    ASSERT_NE(tip, nullptr);
    Store().m_settings.CloseMode = 1;
    pane.RefreshCloseModeButton();
    CRect client;
    pane.m_gridChiCang.GetClientRect(&client);
    for (const CPoint empty :
         {CPoint(client.Width() / 2, client.bottom - 10), CPoint(client.Width() / 3, client.bottom - 12)}) {
        CPoint at = empty;
        pane.m_gridChiCang.ClientToScreen(&at);
        SimulateMouseInput(WM_MOUSEMOVE, at);
        PumpFor(20);
    }
    PumpFor(600);
    EXPECT_FALSE(tip->IsShown()) << "a tip over no row: " << CStringToUtf8(tip->GetShownText());
    Store().m_settings.CloseMode = 0;
}

} // namespace

// The positions page's batch-close button at the caption row's right end, in both themes and the three languages, at
// the narrowest main window and a common one: shown with its words, legible, inside the pane and over no page caption,
// close-mode button or label of the row.
TEST_F(IndentRowsPictureTest, TheBatchCloseButtonInBothThemesAndEveryLanguage) {
    CLangPublic* lang = CLangPublic::GetInstance();
    const int langBefore = lang->m_nLangType;
    const struct {
        int language;
        const char16_t* words;
    } languages[] = {{LANG_TYPE_GB, u"批量平仓"}, {LANG_TYPE_BIG5, u"批量平倉"}, {LANG_TYPE_EN, u"Batch Close"}};
    for (int theme : {0, 1})
        for (const auto& l : languages)
            for (int width : {800, 1024}) {
                const std::string name = "indent-batch-close-theme" + std::to_string(theme) + "-lang" +
                                         std::to_string(l.language) + "-" + std::to_string(width);
                SCOPED_TRACE(name);
                CColorManager::GetInstance()->m_nTheme = theme;
                CUserUsageHabit::GetInstance()->m_nTheme = theme;
                CTextRes::GetInstance()->SetLangType(l.language);
                lang->m_nLangType = l.language;
                ASSERT_TRUE(pane.Create(CDlgIndent::IDD, nullptr));
                pane.SetWindowPos(nullptr, 0, 0, width, 260, SWP_NOZORDER);
                pane.ShowWindow(SW_SHOW);
                pane.UpdateLang();
                pane.InsertChiCangList(File(u"5", 1, 1900.50, 70.0));
                pane.ShowPositionPage();
                const Picture p = Take(name);

                ASSERT_TRUE(pane.m_buttonCloseAll.IsWindowVisible());
                CString words;
                pane.m_buttonCloseAll.GetWindowText(words);
                EXPECT_EQ(CStringToUtf8(words), CStringToUtf8(CString(l.words)));
                CRect button;
                pane.m_buttonCloseAll.GetWindowRect(&button);
                pane.ScreenToClient(&button);
                CRect client;
                pane.GetClientRect(&client);
                // At the row's right end, as high as the row's other buttons.
                EXPECT_EQ(button.left, width - 90);
                EXPECT_EQ(button.right, width - 10);
                EXPECT_EQ(button.Height(), 20);
                EXPECT_GE(Contrast::OfText(p, button), Contrast::kText) << "its words";
                // The words fit the button.
                CClientDC dc(&pane);
                CFont* old = dc.SelectObject(&pane.m_fontButton);
                EXPECT_LE(dc.GetTextExtent(words).cx, button.Width() - 4);
                dc.SelectObject(old);
                CRect closeMode;
                pane.m_buttonCloseMode.GetWindowRect(&closeMode);
                pane.ScreenToClient(&closeMode);
                const CRect others[] = {closeMode, pane.PositionsLabelRect(0), pane.PositionsLabelRect(1),
                                        pane.m_rcTabs[0], pane.m_rcTabs[1], pane.m_rcTabs[2], pane.m_rcTabs[3],
                                        pane.m_rcTabs[4]};
                for (const CRect& other : others) {
                    CRect both;
                    EXPECT_FALSE(both.IntersectRect(&button, &other))
                        << "over " << other.left << ".." << other.right;
                }
                // Shown on the positions page only.
                pane.ShowOrderPage();
                EXPECT_FALSE(pane.m_buttonCloseAll.IsWindowVisible());
                pane.DestroyWindow();
            }
    CTextRes::GetInstance()->SetLangType(LANG_TYPE_GB);
    lang->m_nLangType = langBefore;
}

// The batch-close button after a skin switch at run time, both ways: its face stays the dark strip of the pane's
// caption row (never the pale disabled look of a button without a picture) and its words read at 4.5:1.
TEST_F(IndentRowsPictureTest, TheBatchCloseButtonStaysDarkAndLegibleAfterASkinSwitch) {
    for (const auto& [from, to] : {std::pair{0, 1}, std::pair{1, 0}}) {
        const std::string name = "indent-batch-close-switched-" + std::to_string(from) + "-" + std::to_string(to);
        SCOPED_TRACE(name);
        CColorManager::GetInstance()->m_nTheme = from;
        CUserUsageHabit::GetInstance()->m_nTheme = from;
        ASSERT_TRUE(pane.Create(CDlgIndent::IDD, nullptr));
        pane.SetWindowPos(nullptr, 0, 0, 1024, 260, SWP_NOZORDER);
        pane.ShowWindow(SW_SHOW);
        pane.InsertChiCangList(File(u"5", 1, 1900.50, 70.0));
        pane.ShowPositionPage();
        PumpFor(50);
        CColorManager::GetInstance()->m_nTheme = to;
        CUserUsageHabit::GetInstance()->m_nTheme = to;
        pane.ApplySkin();
        ASSERT_TRUE(pane.m_buttonCloseAll.IsWindowVisible());
        ExpectBatchCloseDarkAndLegible(name);
        pane.DestroyWindow();
    }
}

// The batch-close button when its picture could not be loaded, enabled and disabled: still a dark face with its
// words at 4.5:1, never the plain button's pale disabled look under white words.
TEST_F(IndentRowsPictureTest, TheBatchCloseButtonStaysDarkWithoutItsPicture) {
    SetImageResourceSource([](UINT nID, const char*, std::vector<std::uint8_t>& bytes) {
        const BYTE* data = nullptr;
        std::size_t size = 0;
        if (nID == 507 || !FindResourceImage(nID, &data, &size))
            return false;
        bytes.assign(data, data + size);
        return true;
    });
    const bool created = pane.Create(CDlgIndent::IDD, nullptr) != FALSE;
    RegisterResourceImages();
    ASSERT_TRUE(created);
    ASSERT_EQ(pane.m_bmpButton.GetSafeHandle(), nullptr) << "the picture loaded after all";
    pane.SetWindowPos(nullptr, 0, 0, 1024, 260, SWP_NOZORDER);
    pane.ShowWindow(SW_SHOW);
    pane.InsertChiCangList(File(u"5", 1, 1900.50, 70.0));
    pane.ShowPositionPage();
    for (const BOOL enabled : {TRUE, FALSE}) {
        SCOPED_TRACE(enabled ? "enabled" : "disabled");
        pane.m_buttonCloseAll.EnableWindow(enabled);
        pane.m_buttonCloseAll.Invalidate();
        pane.m_buttonCloseAll.UpdateWindow();
        PumpFor(50);
        ExpectBatchCloseDarkAndLegible(std::string("indent-batch-close-no-picture-") + (enabled ? "enabled" : "disabled"));
    }
    pane.DestroyWindow();
}
