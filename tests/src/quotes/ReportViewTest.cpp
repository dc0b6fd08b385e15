// The quote report view: pages from [BLOCK], the state record, live rows and their picture in both themes.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "charts/host/KLineView.h"
#include "core/ColorManager.h"
#include "core/Config.h"
#include "core/LangPublic.h"
#include "marketdata/Data.h"
#include "marketdata/StockPublic.h"
#include "platform/Encoding.h"
#include "platform/Profile.h"
#include "platform/WindowDC.h"
#include "platform/wnd/SyntheticInput.h"
#include "prefs/DlgSpecifications.h"
#include "quotes/ReportView.h"
#include "src/core/ProgramFolderFixture.h"
#include "src/frame/FrameTestSupport.h"
#include "src/marketdata/FeedFixture.h"
#include "src/trading/TradeTestSupport.h"
#include "support/Contrast.h"
#include "support/DrawnWord.h"
#include "support/ProgramFiles.h"
#include "support/Snapshot.h"
#include "support/DemoLogin.h"
#include "support/TraderWords.h"
#include "ui/pane/BusinessWndState.h"
#include "ui/skin/SongFont.h"

namespace {

namespace fs = std::filesystem;

constexpr std::int64_t kViewMonday = 1705276800; // 2024-01-15 00:00 UTC
constexpr int kViewMetals = 525057;              // the first [BLOCK] page of the shipped qdclt.ini

class ViewHostWnd : public CWnd {
public:
    bool Make(int w, int h) {
        return CreateEx(0, nullptr, u"host", WS_POPUP | WS_VISIBLE, CRect(0, 0, w, h), nullptr, 0) != FALSE;
    }
};

class ReportViewTest : public FeedFixture {
protected:
    // The shared config link and the setting files live in the program folder, which fixture tests empty.
    ProgramFolderLock folderLock;
    void SetUp() override {
        FeedFixture::SetUp();
        ResetTradeSide();
        SetTradeTime(kViewMonday + 3600);
        UseProgramTexts();
        ShareProgramFolder("config");
        ShareProgramFolder("img");
        RegisterResourceImages();
        StartFeed();
        CStockPublic::Clear();
        CStockPublic::GetInstance()->Init();
        CReportView::s_nLastListKey = 0;
        ASSERT_TRUE(host.Make(640, 330));
    }
    void TearDown() override {
        if (view && view->GetSafeHwnd())
            view->DestroyWindow();
        delete view;
        host.DestroyWindow();
        CColorManager::GetInstance()->m_nTheme = 0;
        CConfig::GetInstance()->m_nStyle = 0;
        ResetTradeSide();
        CStockPublic::Clear();
        FeedFixture::TearDown();
    }
    // A precious-metal product traded round the clock on Mondays, in the metals category and the quote store.
    static int Metal(const char16_t* symbol, const char* source, std::uint32_t id, int position) {
        const int code = CodeIdOf(source);
        const CString wideSource(source);
        AddDictSymbol(code, wideSource.GetString(), 2, 1, symbol);
        SymbolInfo& info = *CData::GetInstance()->m_dict.m_mapSymbols[code];
        info.cType0 = kViewMetals & 0xFF;
        info.cType1 = (kViewMetals >> 8) & 0xFF;
        info.cMarketKind = (kViewMetals >> 16) & 0xFF;
        ZEP4_TRADETIME_INFO t;
        t.ID = id;
        t.SymbolID = id;
        t.DayOfWeek = 1;
        t.StartTime = 0;
        t.EndTime = 1439;
        t.Enable = 1;
        CTradeData::GetInstance()->AddOrUpdateTradeTime(t);
        ZEP4_DATA_SYMBOL s = MakeSymbol(id, symbol, wideSource.GetString(), 2);
        s.PipsRatio = 10;
        AddProduct(s);
        CData::GetInstance()->m_fenlei.SaveOneStock(kViewMetals, CString(std::to_string(position).c_str()), code);
        return code;
    }
    static wire::FeedQuote Quote(int code, float buy, float sell) {
        wire::FeedQuote q;
        q.nCodeId = code;
        q.dwTypeWord = static_cast<std::uint32_t>(kViewMetals);
        q.fPreClose = buy - 0.5f;
        q.fPrice = buy;
        q.fBuy = buy;
        q.fSell = sell;
        q.nTime = static_cast<std::int32_t>(kViewMonday + 600);
        q.nOrderFlag = 1;
        return q;
    }
    // Files the codes' quotes as the metals list sorted by the default field.
    static void FileList(const std::vector<wire::FeedQuote>& quotes) {
        std::vector<std::uint32_t> words(3 + quotes.size() * sizeof(wire::FeedQuote) / 4);
        wire::QuotePage head;
        head.nKey = kViewMetals;
        head.wSortColumn = 28;
        head.wDirection = 1;
        head.wCount = static_cast<std::uint16_t>(quotes.size());
        std::memcpy(words.data(), &head, sizeof head);
        for (std::size_t i = 0; i < quotes.size(); ++i)
            std::memcpy(words.data() + 3 + i * sizeof(wire::FeedQuote) / 4, &quotes[i], sizeof(wire::FeedQuote));
        CData::GetInstance()->m_market.SaveMarketList(*reinterpret_cast<const wire::QuotePage*>(words.data()), false);
    }
    // The view with the pages of the shipped qdclt.ini (other tests may leave a config folder of their own
    // beside the test programs).
    void MakeView() {
        view = new CReportView;
        ASSERT_TRUE(view->CreatePane(&host, CRect(0, 0, 640, 330), 300));
        view->BuildPagesFrom(Utf8ToCString(std::string(TESSERA_APP_DIR) + "/config/qdclt.ini"));
    }
    // Gold, silver and platinum quoted and the view made on a list record of its own, 640 x 330; the codes.
    struct Metals {
        int xau, xag, xpt;
    };
    Metals ShowThreeMetals() {
        const Metals m{Metal(u"XAUUSD", "XAU", 1, 0), Metal(u"XAGUSD", "XAG", 2, 1), Metal(u"XPTUSD", "XPT", 3, 2)};
        FileList({Quote(m.xau, 2030.55f, 2030.15f), Quote(m.xag, 23.45f, 23.41f), Quote(m.xpt, 910.20f, 909.80f)});
        MakeView();
        std::vector<BYTE> record(24, 0);
        PutStateInt(record.data() + 8, 24);
        PutStateInt(record.data() + 12, 24);
        view->RestoreState(record.data(), 24);
        view->MoveWindow(0, 0, 640, 330);
        return m;
    }
    std::vector<PageInfo> Pages() const {
        std::vector<PageInfo> out;
        for (const auto& [position, page] : view->m_pPageWnd->GetPages())
            out.push_back(page);
        return out;
    }
    std::string WriteIni(const std::string& body) const {
        const fs::path path = m_dir / "qdclt.ini";
        std::ofstream(path) << "[BLOCK]\n" << body;
        return path.string();
    }

    ViewHostWnd host;
    CReportView* view = nullptr;
};

TEST_F(ReportViewTest, PagesFromTheBlockSection) {
    const int code = Metal(u"XAUUSD", "XAU", 1, 0);
    (void)code;
    MakeView();
    struct Case {
        const char* ini;
        std::vector<int> kinds;
    };
    const Case cases[] = {
        {"blockid1=0\nblockid2=255\n", {}},                                       // the first key ends the scan
        {"blockid1=525058\nblockid2=255\nblockid3=525057\n", {255, kViewMetals}}, // no tradable forex code
        {"blockid1=525057\nblockshow1=0\nblockid2=255\n", {255}},                 // hidden entry
        {"blockid1=255\nblockid2=255\nblockid3=255\nblockid4=255\nblockid5=255\nblockid6=255\nblockid7=255\n"
         "blockid8=255\nblockid9=255\nblockid10=255\nblockid11=255\n",
         std::vector<int>(9, 255)}, // nine pages at most
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ini);
        view->BuildPagesFrom(Utf8ToCString(WriteIni(c.ini)));
        std::vector<int> kinds;
        for (const PageInfo& p : Pages())
            kinds.push_back(p.nKind);
        EXPECT_EQ(kinds, c.kinds);
        EXPECT_EQ(CData::GetInstance()->m_nReportPageCount, static_cast<int>(c.kinds.size()));
        std::map<int, PageInfo> stored;
        CTradeData::GetInstance()->GetReportPages(stored);
        EXPECT_EQ(stored.size(), c.kinds.size());
    }
    // Without pages the data changes and loads do nothing.
    view->BuildPagesFrom(Utf8ToCString(WriteIni("blockid1=0\n")));
    view->m_pPageWnd->SetCurPage(0);
    EXPECT_EQ(view->m_pPageWnd->GetCurPage().nKind, -1);
    FakeMarket().Reset();
    view->LoadPage(nullptr, 1);
    view->RefreshQuotes(1, nullptr);
    EXPECT_EQ(view->m_gridManager.m_request.nOutstandingId, 0);
    EXPECT_EQ(view->m_lastLoadRows.nCount, 0);
}

// Records from a stored layout: short ones read as zeros, lying size words give the defaults, and a first-row
// index of 0 asks for rows 1 to min(page size, 64).
TEST_F(ReportViewTest, RestoredRecords) {
    for (int i = 0; i < 3; ++i)
        Metal(i == 0   ? u"XAUUSD"
              : i == 1 ? u"XAGUSD"
                       : u"XPTUSD",
              i == 0   ? "XAU"
              : i == 1 ? "XAG"
                       : "XPT",
              static_cast<std::uint32_t>(i + 1), i);
    MakeView();
    struct Case {
        const char* what;
        int base;
        int total;
        int bytes;    // bytes handed over
        int listMode; // at offset 92 of a full record
        int firstRow; // at offset 60 of a full record
        int wantMode;
        VisibleRowInfo wantRows;
    };
    const Case cases[] = {
        {"full record", 24, 104, 104, 1, 0, 1, {1, 3, 0, 1}},
        {"24 + 40 bytes", 24, 64, 64, 1, 0, 0, {1, 3, 0, 1}},
        {"total size beyond the data", 24, 9999, 104, 1, 0, 0, {1, 3, 0, 1}},
        {"negative base size", -8, 104, 104, 1, 0, 0, {1, 3, 0, 1}},
        {"unknown list mode", 24, 104, 104, 7, 0, 1, {1, 3, 0, 1}},
        {"negative list mode", 24, 104, 104, -1, 0, 1, {1, 3, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<BYTE> record(static_cast<std::size_t>(std::max(c.bytes, 104)), 0);
        PutStateInt(record.data() + 0, 1);
        PutStateInt(record.data() + 8, c.base);
        PutStateInt(record.data() + 12, c.total);
        PutStateInt(record.data() + 92, c.listMode);
        PutStateInt(record.data() + 60, c.firstRow);
        view->RestoreState(record.data(), c.bytes);
        EXPECT_EQ(view->m_nListMode, c.wantMode);
        EXPECT_EQ(view->m_pPageWnd->GetCurPage().nKind, kViewMetals);
        EXPECT_EQ(view->m_lastLoadRows.nFirst, c.wantRows.nFirst);
        EXPECT_EQ(view->m_lastLoadRows.nCount, c.wantRows.nCount);
    }
    // Back in list mode, a first-row index of 0 loads rows 1..3 of the three-code page.
    std::vector<BYTE> record(104, 0);
    PutStateInt(record.data() + 0, 1);
    PutStateInt(record.data() + 8, 24);
    PutStateInt(record.data() + 12, 104);
    PutStateInt(record.data() + 92, 1);
    view->m_nListMode = 1;
    view->RestoreState(record.data(), 104);
    ASSERT_EQ(view->m_nListMode, 1);
    const std::vector<BYTE> saved = view->SaveState();
    ASSERT_EQ(saved.size(), 104u);
    EXPECT_EQ(GetStateInt(saved.data() + 0), 1);
    EXPECT_EQ(GetStateInt(saved.data() + 12), 104);
    EXPECT_EQ(GetStateInt(saved.data() + 92), 1);
}

// Live rows in both themes: the metals page filled from the store, then a push moves one buy price up and one
// down; the buy cells take the rise and fall colours. The pictures are left in the test output.
TEST_F(ReportViewTest, LiveRowsPictureInBothThemes) {
    for (const int theme : {0, 1}) {
        SCOPED_TRACE(theme);
        CConfig::GetInstance()->m_nStyle = theme;
        CColorManager::GetInstance()->m_nTheme = theme;
        CData::DeleteInstance();
        ResetTradeSide();
        SetTradeTime(kViewMonday + 3600);
        CReportView::s_nLastListKey = 0;
        const int xau = Metal(u"XAUUSD", "XAU", 1, 0);
        const int xag = Metal(u"XAGUSD", "XAG", 2, 1);
        const int xpt = Metal(u"XPTUSD", "XPT", 3, 2);
        FileList({Quote(xau, 2030.55f, 2030.15f), Quote(xag, 23.45f, 23.41f), Quote(xpt, 910.20f, 909.80f)});
        MakeView();
        const std::vector<BYTE> fresh(24, 0); // kind 0: the default page
        std::vector<BYTE> record = fresh;
        PutStateInt(record.data() + 8, 24);
        PutStateInt(record.data() + 12, 24);
        view->RestoreState(record.data(), 24);
        view->MoveWindow(0, 0, 640, 330); // a pane outside a layout tree is placed by hand
        ASSERT_EQ(view->m_pPageWnd->GetCurPage().nKind, kViewMetals);
        CGridManager& model = view->m_gridManager;
        CGridCtrl& grid = *model.GetGrid();
        ASSERT_EQ(grid.GetRowCount() - grid.GetFixedRowCount(), 3);

        CMarketData& market = CData::GetInstance()->m_market;
        market.SaveOneMarket(xau, Quote(xau, 2031.05f, 2030.65f), SAVE_MARKET_PUSHED);
        market.SaveOneMarket(xag, Quote(xag, 23.30f, 23.26f), SAVE_MARKET_PUSHED);
        // The flush posts code 1 per changed code; one refresh, queued behind them, serves them all.
        view->PostMessage(WM_DATA_NOTIFY, 1, 0);
        view->PostMessage(WM_DATA_NOTIFY, 1, 0);
        PumpFor(30);
        EXPECT_EQ(view->m_bRefreshQueued, 0);

        const int xauRow = model.IndexOfRow(xau, 0);
        const int xagRow = model.IndexOfRow(xag, 0);
        const int xptRow = model.IndexOfRow(xpt, 0);
        ASSERT_GT(xauRow, 0);
        ASSERT_GT(xagRow, 0);
        ASSERT_GT(xptRow, 0);
        int buy = -1;
        for (int c = 0; c < grid.GetColumnCount(); ++c)
            if (grid.GetItemData(0, c) == QCOL_BUY)
                buy = c;
        ASSERT_GE(buy, 0);
        const COLORREF rise = CColorManager::GetInstance()->GetUpColor(0);
        const COLORREF fall = CColorManager::GetInstance()->GetDownColor(0);
        // A rising or falling cell under its white price: the theme's colour, or in the dark theme, whose green and
        // red are too light for white, the light theme's.
        const COLORREF(&light)[CColorManager::kColorCount] =
            CColorManager::GetInstance()->m_crColor[CColorManager::kLightRow];
        const COLORREF riseCell = theme == 1 ? rise : light[172];
        const COLORREF fallCell = theme == 1 ? fall : light[173];
        EXPECT_EQ(grid.GetItemBkColour(xauRow, buy), riseCell);
        EXPECT_EQ(grid.GetItemBkColour(xagRow, buy), fallCell);
        EXPECT_EQ(CStringToUtf8(grid.GetItemText(xauRow, buy)), "2031.05");

        // The picture: the view as it is shown, its grid window and all; the cells' backgrounds are what the
        // screen shows.
        grid.m_bChangeMarks = FALSE; // the last-price tint would come and go with the grid's timer
        PumpFor(50);
        std::vector<std::uint32_t> pixels;
        int width = 0;
        int height = 0;
        ASSERT_TRUE(CaptureWindowPixels(view->m_hWnd, pixels, width, height));
        SaveSnapshot(theme == 1 ? "report_view_live_light" : "report_view_live_dark", width, height, pixels.data(),
                     width * 4);
        CRect gridRect;
        grid.GetWindowRect(&gridRect);
        view->ScreenToClient(&gridRect);
        const auto at = [&](int row, int col) -> COLORREF {
            CRect cell;
            if (!grid.GetCellRect(row, col, &cell))
                return 0xFFFFFFFF;
            const int x = gridRect.left + cell.left + 3;
            const int y = gridRect.top + cell.top + 3;
            if (x < 0 || y < 0 || x >= width || y >= height)
                return 0xFFFFFFFF;
            const std::uint32_t p = pixels[static_cast<std::size_t>(y) * width + x];
            return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
        };
        EXPECT_EQ(at(xauRow, buy), riseCell);
        EXPECT_EQ(at(xagRow, buy), fallCell);
        // Each row's price is drawn over its cell's background.
        for (const int row : {xauRow, xagRow, xptRow}) {
            CRect cell;
            ASSERT_TRUE(grid.GetCellRect(row, buy, &cell));
            cell.OffsetRect(gridRect.left, gridRect.top);
            const std::uint32_t background = pixels[static_cast<std::size_t>(cell.top + 3) * width + cell.left + 3];
            int ink = 0;
            for (int y = cell.top; y < cell.bottom && y < height; ++y)
                for (int x = cell.left; x < cell.right && x < width; ++x)
                    ink += pixels[static_cast<std::size_t>(y) * width + x] != background ? 1 : 0;
            EXPECT_GT(ink, 20) << "row " << row;
        }
        // Every price and header legible on its cell, risen, fallen or unchanged.
        Picture picture;
        picture.pixels = pixels;
        picture.width = width;
        picture.height = height;
        for (int row = 0; row <= xptRow || row <= xauRow || row <= xagRow; ++row)
            for (int c = 0; c < grid.GetColumnCount(); ++c) {
                CRect cell;
                if (!grid.GetCellRect(row, c, &cell) || cell.IsRectEmpty())
                    continue;
                cell.OffsetRect(gridRect.left, gridRect.top);
                if (cell.right > width || grid.GetItemText(row, c).IsEmpty())
                    continue;
                EXPECT_GE(Contrast::OfText(picture, cell), row == 0 ? Contrast::kText : Contrast::kFigure)
                    << "row " << row << " column " << c << " \"" << CStringToUtf8(grid.GetItemText(row, c)) << "\"";
            }
        view->DestroyWindow();
        delete view;
        view = nullptr;
    }
}

// In a narrow pane the columns shrink to their least widths, but a buy or sell price keeps room for its whole text
// in the price font (a four-digit price was cut to "2688...."); the list scrolls sideways instead.
TEST_F(ReportViewTest, PricesKeepTheirWholeTextInANarrowPane) {
    const int xau = Metal(u"XAUUSD", "XAU", 1, 0);
    FileList({Quote(xau, 2688.45f, 2688.05f)});
    MakeView();
    std::vector<BYTE> record(24, 0);
    PutStateInt(record.data() + 8, 24);
    PutStateInt(record.data() + 12, 24);
    view->RestoreState(record.data(), 24);
    for (const int width : {300, 640}) {
        SCOPED_TRACE(width);
        view->MoveWindow(0, 0, width, 330);
        PumpFor(30);
        CGridCtrl& grid = *view->m_gridManager.GetGrid();
        const int row = view->m_gridManager.IndexOfRow(xau, 0);
        ASSERT_GT(row, 0);
        CFont font;
        ASSERT_TRUE(font.CreateFontIndirect(&view->m_gridManager.PriceFont()));
        CClientDC dc(&grid);
        CFont* old = dc.SelectObject(&font);
        int prices = 0;
        for (int c = 0; c < grid.GetColumnCount(); ++c) {
            const LPARAM id = grid.GetItemData(0, c);
            if (id != QCOL_BUY && id != QCOL_SELL)
                continue;
            ++prices;
            const CString text = grid.GetItemText(row, c);
            EXPECT_EQ(text.GetLength(), 7) << CStringToUtf8(text);
            const int margin = static_cast<int>(grid.GetCell(row, c)->GetMargin());
            EXPECT_GE(grid.GetColumnWidth(c), dc.GetTextExtent(text).cx + 2 * margin) << CStringToUtf8(text);
        }
        dc.SelectObject(old);
        EXPECT_EQ(prices, 2);
    }
}

// Rows of the list keep their height and their place: through a theme change (dark to light and back), and when a
// refresh finds them painted at another height. Each row's name and prices are painted in that row's band, and
// nothing is left below the last row.
TEST_F(ReportViewTest, RowsKeepTheirPlaceThroughThemeChangesAndRefreshes) {
    const int xau = Metal(u"XAUUSD", "XAU", 1, 0);
    const int xag = Metal(u"XAGUSD", "XAG", 2, 1);
    const int xpt = Metal(u"XPTUSD", "XPT", 3, 2);
    FileList({Quote(xau, 2030.55f, 2030.15f), Quote(xag, 23.45f, 23.41f), Quote(xpt, 910.20f, 909.80f)});
    MakeView();
    std::vector<BYTE> record(24, 0);
    PutStateInt(record.data() + 8, 24);
    PutStateInt(record.data() + 12, 24);
    view->RestoreState(record.data(), 24);
    view->MoveWindow(0, 0, 640, 330);
    CGridManager& model = view->m_gridManager;
    CGridCtrl& grid = *model.GetGrid();
    ASSERT_EQ(grid.GetRowCount() - grid.GetFixedRowCount(), 3);
    grid.m_bChangeMarks = FALSE; // the last-price tint would come and go with the grid's timer
    int name = -1;
    int buy = -1;
    int sell = -1;
    for (int c = 0; c < grid.GetColumnCount(); ++c) {
        const LPARAM id = grid.GetItemData(grid.m_nHeaderMarkRow, c);
        name = id == QCOL_NAME ? c : name;
        buy = id == QCOL_BUY ? c : buy;
        sell = id == QCOL_SELL ? c : sell;
    }
    ASSERT_GE(name, 0);
    ASSERT_GE(buy, 0);
    ASSERT_GE(sell, 0);

    const auto expectRowsInPlace = [&](const std::string& snapshot) {
        grid.UpdateWindow(); // what is invalid is painted now
        std::vector<std::uint32_t> pixels;
        int width = 0;
        int height = 0;
        ASSERT_TRUE(CaptureWindowPixels(grid.m_hWnd, pixels, width, height));
        SaveSnapshot(snapshot, width, height, pixels.data(), width * 4);
        const auto pixel = [&](int x, int y) { return pixels[static_cast<std::size_t>(y) * width + x]; };
        // The first and last line that differ from the colour at the rectangle's top-left corner (-1 without).
        const auto inkBand = [&](const CRect& rc) -> std::pair<int, int> {
            const std::uint32_t background = pixel(rc.left + 1, rc.top + 1);
            int top = -1;
            int bottom = -1;
            for (int y = rc.top; y < rc.bottom && y < height; ++y)
                for (int x = rc.left; x < rc.right && x < width; ++x)
                    if (pixel(x, y) != background) {
                        top = top < 0 ? y : top;
                        bottom = y;
                    }
            return {top, bottom};
        };
        CRect last;
        for (int row = grid.GetFixedRowCount(); row < grid.GetRowCount(); ++row) {
            SCOPED_TRACE(row);
            EXPECT_EQ(grid.GetRowHeight(row), CGridManager::kRowHeight);
            CRect cell;
            ASSERT_TRUE(grid.GetCellRect(row, name, &cell));
            last = cell;
            const auto [nameTop, nameBottom] = inkBand(cell);
            ASSERT_GE(nameTop, 0) << "no name drawn";
            for (const int col : {buy, sell}) {
                ASSERT_TRUE(grid.GetCellRect(row, col, &cell));
                const auto [top, bottom] = inkBand(cell);
                ASSERT_GE(top, 0) << "no price drawn in column " << col;
                // Name and price centred on one line of the row, give or take the fonts' difference.
                EXPECT_LE(std::abs((top + bottom) - (nameTop + nameBottom)), 6) << "column " << col;
            }
        }
        CRect right;
        ASSERT_TRUE(grid.GetCellRect(grid.GetRowCount() - 1, sell, &right));
        const CRect below(last.left, last.bottom + 2, right.right, std::min(last.bottom + 60, height));
        EXPECT_EQ(inkBand(below).first, -1) << "ink below the last row";
    };

    for (const int theme : {1, 0}) {
        SCOPED_TRACE(theme);
        CConfig::GetInstance()->m_nStyle = theme;
        CColorManager::GetInstance()->m_nTheme = theme;
        view->ApplySkin();
        expectRowsInPlace(theme == 1 ? "report_view_reskinned_light" : "report_view_reskinned_dark");
    }

    // Rows painted at another height, as a list sized to its fonts has them: the refresh that gives them their
    // height back repaints them all, in their new places.
    CMarketData& market = CData::GetInstance()->m_market;
    float price = 2031.05f;
    for (const int painted : {20, 40}) {
        SCOPED_TRACE(painted);
        for (int row = grid.GetFixedRowCount(); row < grid.GetRowCount(); ++row)
            grid.SetRowHeight(row, painted);
        grid.Invalidate();
        grid.UpdateWindow();
        price += 0.5f;
        market.SaveOneMarket(xau, Quote(xau, price, price - 0.4f), SAVE_MARKET_PUSHED);
        view->RefreshQuotes(0, nullptr); // the passive refresh a pushed quote brings
        expectRowsInPlace("report_view_rows_from_" + std::to_string(painted));
    }
}

// The width a header cell needs to show its text whole: the text in the cell's font, its margins and its grid line.
int HeaderNeeds(CGridCtrl& grid, int col) {
    return static_cast<int>(grid.GetCell(0, col)->GetTextExtent(grid.GetItemText(0, col)).cx) + 1;
}

int ColumnOfField(const CGridCtrl& grid, int field) {
    for (int c = 0; c < grid.GetColumnCount(); ++c)
        if (static_cast<int>(grid.GetItemData(0, c)) == field)
            return c;
    return -1;
}

// Every header of the metals page names the figure under it, in the three interface languages, and has the room to
// show its words whole.
TEST_F(ReportViewTest, HeadersNameTheFiguresUnderThem) {
    const int xau = Metal(u"XAUUSD", "XAU", 1, 0);
    FileList({Quote(xau, 2030.55f, 2030.15f)});
    const struct {
        int field;
        words::Words word;
        const char* value; // of the product's row; empty: not compared
    } columns[] = {
        {QCOL_NAME, {"名称", "名稱", "Name"}, ""},        {QCOL_BUY, {"买入", "買入", "Buy"}, "2030.55"},
        {QCOL_SELL, {"卖出", "賣出", "Sell"}, "2030.15"}, {QCOL_SPREAD, {"点差", "點差", "Spread"}, "4.0"},
        {QCOL_STATE, {"交易", "交易", "Trade"}, ""},
    };
    // The header font at the size the program ships (characters of 12 px): "Trade" then needs more than the
    // trading-state column's fixed 35 px.
    CConfig* config = CConfig::GetInstance();
    const LOGFONTW headerFontBefore = config->m_lfFonts[6];
    config->m_lfFonts[6].lfHeight = -12;
    for (int lang : {LANG_SIMPLIFIED_CHINESE, LANG_TRADITIONAL_CHINESE, LANG_ENGLISH}) {
        SCOPED_TRACE(lang);
        ASSERT_TRUE(CLangPublic::GetInstance()->SetLanguage(lang));
        CStockPublic::GetInstance()->LoadColumnTitles();
        CReportView::s_nLastListKey = 0;
        MakeView();
        const std::vector<BYTE> fresh(24, 0);
        std::vector<BYTE> record = fresh;
        PutStateInt(record.data() + 8, 24);
        PutStateInt(record.data() + 12, 24);
        view->RestoreState(record.data(), 24);
        view->ApplySkin(); // as a theme change does: the header cells take the header font
        CGridManager& model = view->m_gridManager;
        CGridCtrl& grid = *model.GetGrid();
        const int row = model.IndexOfRow(xau, 0);
        ASSERT_GT(row, 0);
        int found = 0;
        for (int c = 0; c < grid.GetColumnCount(); ++c)
            for (const auto& column : columns)
                if (grid.GetItemData(0, c) == column.field) {
                    ++found;
                    EXPECT_EQ(CStringToUtf8(grid.GetItemText(0, c)), words::In(column.word, lang));
                    EXPECT_LE(HeaderNeeds(grid, c), grid.GetColumnWidth(c)) << "cut: " << words::In(column.word, 2);
                    if (*column.value) {
                        EXPECT_EQ(CStringToUtf8(grid.GetItemText(row, c)), column.value) << words::In(column.word, 2);
                    }
                }
        EXPECT_EQ(found, static_cast<int>(std::size(columns)));
        if (lang == LANG_SIMPLIFIED_CHINESE) {
            // The trading-state column keeps its fixed 35 px where its header fits; switched to English on the
            // open list (the titles' notice), it grows to show "Trade" whole.
            const int state = ColumnOfField(grid, QCOL_STATE);
            EXPECT_EQ(grid.GetColumnWidth(state), 35);
            ASSERT_TRUE(CLangPublic::GetInstance()->SetLanguage(LANG_ENGLISH));
            CStockPublic::GetInstance()->LoadColumnTitles();
            view->SendMessage(WM_DATA_NOTIFY, 23, 0);
            EXPECT_EQ(CStringToUtf8(grid.GetItemText(0, state)), "Trade");
            EXPECT_GT(grid.GetColumnWidth(state), 35);
            EXPECT_LE(HeaderNeeds(grid, state), grid.GetColumnWidth(state));
        }
        view->DestroyWindow();
        delete view;
        view = nullptr;
    }
    CLangPublic::GetInstance()->SetLanguage(LANG_SIMPLIFIED_CHINESE);
    CStockPublic::GetInstance()->LoadColumnTitles();
    config->m_lfFonts[6] = headerFontBefore;
}

// Where the view sends the code of the row the user picks: every way of picking a row, applying a page, the
// dictionary reload (code 26) and its timer (8080) hand the selected code on, with the list kept.
std::vector<std::pair<int, int>> g_shown;

TEST_F(ReportViewTest, PickedRowsGoToTheOtherPanes) {
    const auto previous = CReportView::s_pfnShowSymbol;
    CReportView::s_pfnShowSymbol = [](int code, int keepList) { g_shown.emplace_back(code, keepList); };
    [[maybe_unused]] const auto [xau, xag, xpt] = ShowThreeMetals();
    CGridManager& model = view->m_gridManager;
    CGridCtrl& grid = *model.GetGrid();
    ASSERT_EQ(grid.GetRowCount() - grid.GetFixedRowCount(), 3);
    const auto taken = [] {
        auto out = std::move(g_shown);
        g_shown.clear();
        return out;
    };
    taken();

    // A row picked with the keys (the grid's selection-changed notification), then with the wheel.
    grid.SelectRow(1);
    grid.SetFocus();
    grid.SendMessage(WM_KEYDOWN, VK_DOWN, 0);
    ASSERT_EQ(grid.GetFocusCell().row, 2);
    EXPECT_EQ(taken(), (std::vector<std::pair<int, int>>{{model.CodeOfRow(2), 1}}));
    view->StepSelection(-120);
    EXPECT_EQ(taken(), (std::vector<std::pair<int, int>>{{model.CodeOfRow(3), 1}}));

    // Applying the page brings back its remembered row, and its code goes on.
    view->SendMessage(WM_USER + 200, 0, 0);
    const MarketQuote* selected = model.GetSelectedQuote();
    ASSERT_NE(selected, nullptr);
    EXPECT_EQ(taken(), (std::vector<std::pair<int, int>>{{selected->m_nCodeId, 1}}));
    EXPECT_EQ(selected->m_nCodeId, model.CodeOfRow(3));

    // The dictionary reload (as after a reconnect) shows the picked row's code and keeps it selected; its timer
    // restores the remembered row. With no row picked yet (the first dictionary of a run) it shows the first row.
    view->SendMessage(WM_DATA_NOTIFY, 26, 0);
    auto calls = taken();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.front(), std::make_pair(model.CodeOfRow(3), IMainView::kShowListPick));
    ASSERT_NE(model.GetSelectedQuote(), nullptr);
    EXPECT_EQ(model.GetSelectedQuote()->m_nCodeId, model.CodeOfRow(3));
    view->SendMessage(WM_TIMER, CReportView::kDictionaryTimer, 0);
    calls = taken();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back(), std::make_pair(model.CodeOfRow(3), IMainView::kShowListPick));
    const int picked = view->m_nChosenCode;
    view->m_nChosenCode = 0;
    view->SendMessage(WM_DATA_NOTIFY, 26, 0);
    calls = taken();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.front(), std::make_pair(model.CodeOfRow(1), IMainView::kShowListPick));
    view->m_nChosenCode = picked;
    view->SendMessage(WM_TIMER, CReportView::kDictionaryTimer, 0);
    taken();

    // A row whose quote is not filled yet goes nowhere.
    const_cast<MarketQuote*>(model.GetSelectedQuote())->m_bValid = 0;
    view->OnSelectionChanged();
    EXPECT_TRUE(taken().empty());
    CReportView::s_pfnShowSymbol = previous;
}

// Closes the contract sheet when it comes, noting the product it shows.
class SheetAnswer : public CWnd {
public:
    SheetAnswer() {
        CreateEx(0, nullptr, u"sheet answer", WS_POPUP, CRect(0, 0, 4, 4), nullptr, 0);
        SetTimer(1, 20, nullptr);
    }
    ~SheetAnswer() override {
        if (m_hWnd)
            DestroyWindow();
    }
    int shownCode = 0;

protected:
    void OnTimer(UINT_PTR) override {
        if (auto* sheet = dynamic_cast<CDlgSpecifications*>(CWnd::GetActiveWindow())) {
            shownCode = sheet->m_nCode;
            sheet->EndDialog(IDCANCEL);
        }
    }
};

// A right-click on a row of the list selects that row before its menu comes, and the menu's contract sheet
// shows that row's product, not the one selected before.
TEST_F(ReportViewTest, RightClickActsOnTheRowUnderThePointer) {
    const auto previous = CReportView::s_pfnShowSymbol;
    CReportView::s_pfnShowSymbol = [](int code, int keepList) { g_shown.emplace_back(code, keepList); };
    [[maybe_unused]] const auto [xau, xag, xpt] = ShowThreeMetals();
    PumpFor(30);
    CGridManager& model = view->m_gridManager;
    CGridCtrl& grid = *model.GetGrid();
    ASSERT_EQ(grid.GetRowCount() - grid.GetFixedRowCount(), 3);
    grid.SelectRow(2);
    ASSERT_NE(model.GetSelectedQuote(), nullptr);
    const int before = model.GetSelectedQuote()->m_nCodeId;
    const int target = model.CodeOfRow(1);
    ASSERT_NE(before, target);
    g_shown.clear();

    CRect cell;
    ASSERT_TRUE(grid.GetCellRect(1, 1, &cell));
    CPoint at = cell.CenterPoint();
    grid.ClientToScreen(&at);
    SheetAnswer sheet;
    {
        demo_login::MenuChooser chooser(52221);
        SimulateMouseInput(WM_MOUSEMOVE, at);
        SimulateMouseInput(WM_RBUTTONDOWN, at);
        SimulateMouseInput(WM_RBUTTONUP, at);
        ASSERT_TRUE(PumpUntil([&] { return chooser.chosen; }, 3000)) << "no menu came up";
    }
    PumpUntil([&] { return sheet.shownCode != 0; }, 3000);
    EXPECT_EQ(sheet.shownCode, target);
    ASSERT_NE(model.GetSelectedQuote(), nullptr);
    EXPECT_EQ(model.GetSelectedQuote()->m_nCodeId, target);
    EXPECT_EQ(g_shown, (std::vector<std::pair<int, int>>{{target, 1}})); // the charts follow, as after a click
    CReportView::s_pfnShowSymbol = previous;
}

// The size button sits at the right end of the strip's line, and a click on it collapses the main view's quote
// column to a pixel and hides the grid; a second click gives the column its width back.
TEST_F(ReportViewTest, SizeButtonCollapsesAndExpandsTheQuoteColumn) {
    Metal(u"XAUUSD", "XAU", 1, 0);
    ViewHost main(1200, 700);
    main.view.InitDefaultPage();
    auto* report = dynamic_cast<CReportView*>(main.Tree().m_pReportView);
    ASSERT_NE(report, nullptr);
    CRect client;
    report->GetClientRect(&client);
    const int width = client.Width();
    ASSERT_GT(width, 100);
    CRect button;
    report->m_btnSize.GetWindowRect(&button);
    report->ScreenToClient(&button);
    EXPECT_EQ(button.Width(), CReportView::kSizeButtonWidth);
    // Its picture is a strip of three states (at rest, under the pointer, pressed), each whole in the button.
    EXPECT_EQ(report->m_btnSize.m_Image.GetFrameWidth(), 22);
    EXPECT_EQ(button.bottom, client.bottom - 1);
    EXPECT_EQ(button.right, client.right - 1);
    CRect strip;
    report->m_pPageWnd->GetWindowRect(&strip);
    report->ScreenToClient(&strip);
    EXPECT_LE(strip.right, button.left);

    report->SendMessage(WM_USER + 101, CReportView::kSizeButtonId, 0);
    report->GetClientRect(&client);
    EXPECT_LE(client.Width(), 1);
    EXPECT_FALSE(report->m_gridManager.GetGrid()->IsWindowVisible());
    report->SendMessage(WM_USER + 101, CReportView::kSizeButtonId, 0);
    report->GetClientRect(&client);
    EXPECT_EQ(client.Width(), width);
    EXPECT_TRUE(report->m_gridManager.GetGrid()->IsWindowVisible());
}

// The interface language for a test's length; the one before comes back at its end.
class InterfaceLanguage {
public:
    explicit InterfaceLanguage(int language) { EXPECT_TRUE(CLangPublic::GetInstance()->SetLanguage(language)); }
    ~InterfaceLanguage() {
        if (before != LANG_NONE)
            CLangPublic::GetInstance()->SetLanguage(before);
    }
    InterfaceLanguage(const InterfaceLanguage&) = delete;
    InterfaceLanguage& operator=(const InterfaceLanguage&) = delete;

private:
    const int before = CLangPublic::GetInstance()->m_nLangType;
};

// A strip's tabs in their order: name and kind.
std::vector<std::pair<std::string, int>> TabsOf(const CReportView* list) {
    std::vector<std::pair<std::string, int>> tabs;
    for (const auto& [position, page] : list->m_pPageWnd->GetPages())
        tabs.emplace_back(CStringToUtf8(page.strName), page.nKind);
    return tabs;
}

// The only quote list of the main view's tree; null when there is none or more than one.
CReportView* SoleList(CMainView& view) {
    std::vector<IBusinessWnd*> lists;
    CBusinessWndTree::CollectWndsOfType(view.GetRoot(), 1, lists);
    return lists.size() == 1 ? dynamic_cast<CReportView*>(lists.front()) : nullptr;
}

// The strip widened to hold every tab and pictured: each cell shows its tab's name (and not the next tab's), in
// the current tab's bold or the others' normal face, at 4.5:1 or more.
void ExpectEveryTabDrawn(CPageWnd& strip, const char* pictureName) {
    const std::map<int, PageInfo> pages = strip.GetPages();
    std::vector<CString> names;
    for (const auto& [position, page] : pages)
        names.push_back(page.strName);
    const int count = static_cast<int>(names.size());
    ASSERT_GT(count, 1);
    CRect stripRect;
    strip.GetClientRect(&stripRect);
    strip.MoveWindow(0, 0, count * CPageWnd::kCellWidth + 4, stripRect.Height());
    strip.SendMessage(WM_SIZE, 0, MAKELPARAM(count * CPageWnd::kCellWidth + 4, stripRect.Height()));
    strip.Invalidate();
    PumpFor(30);
    Picture picture;
    ASSERT_TRUE(picture.Take(strip.m_hWnd, pictureName));
    CFont normal;
    CFont bold;
    CreateSongFont(normal, 12, FW_NORMAL, GB2312_CHARSET, DEFAULT_QUALITY, DEFAULT_PITCH);
    CreateSongFont(bold, 12, FW_BOLD, GB2312_CHARSET, DEFAULT_QUALITY, DEFAULT_PITCH);
    CColorManager* colors = CColorManager::GetInstance();
    for (int i = 0; i < count; ++i) {
        const CString& word = names[static_cast<std::size_t>(i)];
        SCOPED_TRACE(CStringToUtf8(word));
        const CRect cell(1 + i * CPageWnd::kCellWidth, 1, 1 + (i + 1) * CPageWnd::kCellWidth, picture.height - 1);
        const bool current = i == strip.GetCurPosition();
        CFont* font = current ? &bold : &normal;
        const COLORREF ink = colors->GetColor(current ? 47 : 46);
        // The one column that may differ is the line left of the cell.
        const int own = PixelsUnlikeWord(picture, cell, word, font, ink, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        EXPECT_LE(own, cell.Height());
        EXPECT_LT(own, PixelsUnlikeWord(picture, cell, names[static_cast<std::size_t>((i + 1) % count)], font, ink,
                                        DT_CENTER | DT_VCENTER | DT_SINGLELINE));
        EXPECT_GE(Contrast::OfText(picture, cell), Contrast::kFigure);
    }
}

// The main view's quote list read back from a saved page: the default page's tabs, 虚拟货币 and 商品 among them, in
// their order, with the tab it was left on; a record naming a tab that no longer exists shows the first tab with
// its rows, and the log says so.
TEST_F(ReportViewTest, ARestoredQuoteListKeepsTheDefaultPagesTabs) {
    const InterfaceLanguage simplified(LANG_SIMPLIFIED_CHINESE);
    const Metals m{Metal(u"XAUUSD", "XAU", 1, 0), Metal(u"XAGUSD", "XAG", 2, 1), Metal(u"XPTUSD", "XPT", 3, 2)};
    FileList({Quote(m.xau, 2030.55f, 2030.15f), Quote(m.xag, 23.45f, 23.41f), Quote(m.xpt, 910.20f, 909.80f)});
    const auto hasTab = [](const std::vector<std::pair<std::string, int>>& tabs, const char* name) {
        return std::any_of(tabs.begin(), tabs.end(), [name](const auto& tab) { return tab.first == name; });
    };
    ViewHost main(1200, 700);
    main.view.InitDefaultPage();
    auto* made = dynamic_cast<CReportView*>(main.Tree().m_pReportView);
    ASSERT_NE(made, nullptr);
    const auto defaultTabs = TabsOf(made);
    ASSERT_TRUE(hasTab(defaultTabs, "虚拟货币"));
    ASSERT_TRUE(hasTab(defaultTabs, "商品"));
    made->m_pPageWnd->SelectPageByName(u"商品");
    PumpFor(30);
    ASSERT_EQ(CStringToUtf8(made->m_pPageWnd->GetCurPage().strName), "商品");
    std::vector<BYTE> blob = main.view.BuildLayoutBlob();
    // The list's record in the page, found by what follows its kind and node index.
    const std::vector<BYTE> record = made->SaveState();
    const auto at = std::search(blob.begin(), blob.end(), record.begin() + 8, record.end());
    ASSERT_NE(at, blob.end());
    const std::size_t positionAt = static_cast<std::size_t>(at - blob.begin()) - 8 + 24;

    ASSERT_EQ(main.view.LoadLayout(blob.data(), static_cast<int>(blob.size())), 1);
    CReportView* list = SoleList(main.view);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(TabsOf(list), defaultTabs);
    EXPECT_EQ(CStringToUtf8(list->m_pPageWnd->GetCurPage().strName), "商品");
    ExpectEveryTabDrawn(*list->m_pPageWnd, "report_view_restored_tabs");

    // Positions that name no tab: one past the last, far past, negative.
    const int count = static_cast<int>(defaultTabs.size());
    for (const int position : {count, 99, -1}) {
        SCOPED_TRACE(position);
        PutStateInt(blob.data() + positionAt, position);
        ASSERT_EQ(main.view.LoadLayout(blob.data(), static_cast<int>(blob.size())), 1);
        list = SoleList(main.view);
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(TabsOf(list), defaultTabs);
        EXPECT_EQ(list->m_pPageWnd->GetCurPage().nKind, kViewMetals);
        const CGridCtrl& grid = *list->m_gridManager.GetGrid();
        EXPECT_EQ(grid.GetRowCount() - grid.GetFixedRowCount(), 3);
        EXPECT_TRUE(LogHas("no tab at position " + std::to_string(position) + ", the first is shown"));
    }
}

// The shipped configuration names each quote-list page as the product blocks' list names the same block, in every
// language, and no two pages alike: block 525059, which holds Silver CNH alone, was a second "指数" beside the
// indices' tab.
TEST(ShippedBlockNames, EveryPageIsNamedAsItsBlockAndNoTwoAlike) {
    const CString ini = CString(TESSERA_SOURCE_DIR) + u"/runtime/files/config/qdclt.ini";
    std::map<int, std::vector<CString>> blockNames; // the product blocks' names by block id
    const auto names = [&](LPCTSTR section, int n) {
        std::vector<CString> out;
        for (LPCTSTR key : {u"blockname", u"blocknamew", u"blocknamee"}) {
            CString name;
            name.Format(u"%s%d", key, n);
            out.push_back(GetPrivateProfileString(section, name, u"", ini));
        }
        return out;
    };
    const auto id = [&](LPCTSTR section, int n) {
        CString key;
        key.Format(u"blockid%d", n);
        return static_cast<int>(GetPrivateProfileInt(section, key, 0, ini));
    };
    for (int n = 1; id(u"SELECTBLOCK", n) != 0; ++n)
        blockNames[id(u"SELECTBLOCK", n)] = names(u"SELECTBLOCK", n);
    ASSERT_FALSE(blockNames.empty());
    std::vector<std::vector<CString>> pages;
    for (int n = 1; id(u"BLOCK", n) != 0; ++n) {
        SCOPED_TRACE(id(u"BLOCK", n));
        const std::vector<CString> page = names(u"BLOCK", n);
        const auto block = blockNames.find(id(u"BLOCK", n));
        if (block != blockNames.end())
            EXPECT_EQ(page, block->second) << CStringToUtf8(page[0]) << " names block " << CStringToUtf8(block->second[0]);
        for (const std::vector<CString>& other : pages)
            for (std::size_t language = 0; language < page.size(); ++language)
                EXPECT_NE(page[language], other[language]) << "two pages named " << CStringToUtf8(page[language]);
        pages.push_back(page);
    }
    EXPECT_GE(pages.size(), 3u);
}

// The category tabs of the main view's quote list are named in the interface language, however the list came (the
// default page, a saved page read back, a list put in place of a chart by its record), and a language switch
// renames them where they stand: as many tabs, the same one current.
TEST_F(ReportViewTest, CategoryTabsAreNamedInTheInterfaceLanguage) {
    const Metals m{Metal(u"XAUUSD", "XAU", 1, 0), Metal(u"XAGUSD", "XAG", 2, 1), Metal(u"XPTUSD", "XPT", 3, 2)};
    FileList({Quote(m.xau, 2030.55f, 2030.15f), Quote(m.xag, 23.45f, 23.41f), Quote(m.xpt, 910.20f, 909.80f)});
    constexpr int kCommodities = 0x80304;
    const struct {
        int kind;
        words::Words name;
    } categories[] = {
        {0x80306, {"虚拟货币", "虛擬貨幣", "Crypto"}}, {0x80302, {"外汇", "外匯", "Forex"}},
        {kCommodities, {"商品", "商品", "Commodity"}}, {0x80305, {"指数", "指數", "Indices"}},
        {0x80307, {"股票", "股票", "Stocks"}},
    };
    const auto namedIn = [&categories](const CReportView& list, int language) {
        for (const auto& category : categories) {
            const int position = list.m_pPageWnd->FindPageByKind(category.kind);
            if (position < 0 || CStringToUtf8(list.m_pPageWnd->GetPages().at(position).strName) !=
                                    words::In(category.name, language))
                return false;
        }
        return true;
    };
    const auto expectNamedIn = [&](const CReportView& list, int language) {
        for (const auto& category : categories) {
            SCOPED_TRACE(words::In(category.name, LANG_ENGLISH));
            const int position = list.m_pPageWnd->FindPageByKind(category.kind);
            ASSERT_GE(position, 0);
            EXPECT_EQ(CStringToUtf8(list.m_pPageWnd->GetPages().at(position).strName),
                      words::In(category.name, language));
        }
    };
    enum class Origin { DefaultPage, SavedPage, InPlaceOfAChart };
    const struct {
        int language;
        Origin origin;
        const char* picture; // the strip of the saved page pictured under this name; none: not pictured
    } cases[] = {
        {LANG_SIMPLIFIED_CHINESE, Origin::DefaultPage, nullptr},
        {LANG_SIMPLIFIED_CHINESE, Origin::SavedPage, nullptr},
        {LANG_SIMPLIFIED_CHINESE, Origin::InPlaceOfAChart, nullptr},
        {LANG_TRADITIONAL_CHINESE, Origin::DefaultPage, nullptr},
        {LANG_TRADITIONAL_CHINESE, Origin::SavedPage, "report_view_tabs_traditional"},
        {LANG_TRADITIONAL_CHINESE, Origin::InPlaceOfAChart, nullptr},
        {LANG_ENGLISH, Origin::DefaultPage, nullptr},
        {LANG_ENGLISH, Origin::SavedPage, "report_view_tabs_english"},
        {LANG_ENGLISH, Origin::InPlaceOfAChart, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "language " << c.language << ", origin " << static_cast<int>(c.origin));
        const InterfaceLanguage language(c.language);
        ViewHost main(1200, 700);
        main.view.InitDefaultPage();
        auto* made = dynamic_cast<CReportView*>(main.Tree().m_pReportView);
        ASSERT_NE(made, nullptr);
        made->m_pPageWnd->SelectPageByKind(CString(), kCommodities);
        const std::vector<BYTE> record = made->SaveState();
        ViewHost other(800, 500);
        CReportView* list = made;
        if (c.origin == Origin::SavedPage) {
            const std::vector<BYTE> blob = main.view.BuildLayoutBlob();
            ASSERT_EQ(main.view.LoadLayout(blob.data(), static_cast<int>(blob.size())), 1);
            list = SoleList(main.view);
        } else if (c.origin == Origin::InPlaceOfAChart) {
            auto* chart = other.MakePane<CKLineView>();
            chart->m_nSoleRoot = 0;
            other.Tree().m_pRoot = chart;
            other.Tree().RecalcLayout(nullptr);
            list = dynamic_cast<CReportView*>(
                other.view.ReplaceWnd(chart, 1, record.data(), static_cast<int>(record.size())));
        }
        ASSERT_NE(list, nullptr);
        expectNamedIn(*list, c.language);
        EXPECT_EQ(list->m_pPageWnd->GetCurPage().nKind, kCommodities);
        if (c.picture)
            ExpectEveryTabDrawn(*list->m_pPageWnd, c.picture);

        // The next language in turn, told as the program tells every window.
        const int next = (c.language + 1) % 3;
        const int count = list->m_pPageWnd->GetPageCount();
        list->m_pPageWnd->SelectPageByKind(CString(), kCommodities);
        ASSERT_TRUE(CLangPublic::GetInstance()->SetLanguage(next));
        EXPECT_TRUE(PumpUntil([&] { return namedIn(*list, next); }, 1000));
        expectNamedIn(*list, next);
        EXPECT_EQ(list->m_pPageWnd->GetPageCount(), count);
        EXPECT_EQ(list->m_pPageWnd->GetCurPage().nKind, kCommodities);
    }
}

} // namespace
