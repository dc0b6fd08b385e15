#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>

#include "FrameTestSupport.h"
#include "charts/host/KLineView.h"
#include "charts/intraday/FenbiView.h"
#include "frame/ToolsView.h"
#include "localdb/RudevaVidov.h"
#include "platform/String.h"
#include "textres/TextRes.h"

namespace {

namespace fs = std::filesystem;

void PutInt(std::vector<BYTE>& b, int v) {
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<BYTE>(static_cast<unsigned>(v) >> (8 * i)));
}

void PutSplit(std::vector<BYTE>& b, int direction, double ratio) {
    b.push_back(0);
    PutInt(b, 0);
    for (int v : {0, 0, 800, 600})
        PutInt(b, v);
    PutInt(b, direction);
    std::uint64_t bits = 0;
    std::memcpy(&bits, &ratio, 8);
    for (int i = 0; i < 8; ++i)
        b.push_back(static_cast<BYTE>(bits >> (8 * i)));
    PutInt(b, 0);
    PutInt(b, 0);
}

// A window record of the kind: the header, then zeros up to the total size.
void PutWindow(std::vector<BYTE>& b, int kind, int total, int maximised = 0) {
    b.push_back(1);
    for (int v : {kind, 0, 24, total, maximised, 0})
        PutInt(b, v);
    b.insert(b.end(), static_cast<std::size_t>(total - 24), 0);
}

int IntAt(const std::vector<BYTE>& b, std::size_t at) {
    return GetStateInt(b.data() + at);
}

// The view after a failed load: no tree, no window, nothing maximised or active.
void ExpectEmpty(ViewHost& host) {
    EXPECT_EQ(host.view.GetRoot(), nullptr);
    EXPECT_TRUE(host.Children().empty());
    EXPECT_EQ(host.Tree().m_pMaximizedWnd, nullptr);
    EXPECT_EQ(IBusinessWnd::GetActiveBusinessWnd(), nullptr);
    EXPECT_TRUE(host.Tree().GetLinkedViews().empty());
}

TEST(LayoutBlob, OneWindowSavesAsItsRecordWithIndexZero) {
    ViewHost host;
    IBusinessWnd* pane = host.MakePane();
    host.Tree().m_pRoot = pane;
    const std::vector<BYTE> blob = host.view.BuildLayoutBlob();
    ASSERT_EQ(blob.size(), 25u);
    EXPECT_EQ(blob[0], 1);
    EXPECT_EQ(IntAt(blob, 1 + 4), 0);
    EXPECT_EQ(IntAt(blob, 1 + 12), 24);
}

TEST(LayoutBlob, RoundTrips) {
    ViewHost host;
    CBusinessWndTree& tree = host.Tree();
    // A report list and a chart host with three chart layouts under a root split.
    auto* list = host.MakePane<CReportView>();
    auto* chart = host.MakePane<CKLineView>();
    chart->m_nCodeId = 42;
    chart->m_cMarket[0] = 7;
    chart->m_nChartKind = 1;
    chart->m_nStateWord = 1;
    chart->m_strListName = u"贵金属";
    chart->m_pendingLayouts[2] = {9, 9}; // a tick-chart layout, kept as it came
    tree.m_pRoot = list;
    tree.SplitNode(list, chart, 2, 0.25);
    const std::vector<BYTE> blob = host.view.BuildLayoutBlob();
    ASSERT_EQ(blob.size(), 41u + 105u + static_cast<std::size_t>(chart->GetSaveSize()));
    EXPECT_EQ(IntAt(blob, 1), 0);      // the split's index
    EXPECT_EQ(IntAt(blob, 1 + 32), 1); // its children's
    EXPECT_EQ(IntAt(blob, 1 + 36), 2);
    EXPECT_EQ(IntAt(blob, 41 + 1 + 4), 1); // the windows'
    EXPECT_EQ(IntAt(blob, 41 + 105 + 1 + 4), 2);

    // Loaded and saved again: every window record comes back byte for byte (the split's rectangle is where
    // the layout put it), and a second cycle changes nothing.
    ASSERT_EQ(host.view.LoadLayout(blob.data(), static_cast<int>(blob.size())), 1);
    const std::vector<BYTE> again = host.view.BuildLayoutBlob();
    ASSERT_EQ(again.size(), blob.size());
    EXPECT_TRUE(std::equal(blob.begin() + 41, blob.end(), again.begin() + 41));
    EXPECT_TRUE(std::equal(blob.begin() + 21, blob.begin() + 41, again.begin() + 21)); // direction, ratio, indexes
    ASSERT_EQ(host.view.LoadLayout(again.data(), static_cast<int>(again.size())), 1);
    EXPECT_EQ(host.view.BuildLayoutBlob(), again);
    std::vector<IBusinessWnd*> leaves;
    Leaves(host.view.GetRoot(), leaves);
    ASSERT_EQ(leaves.size(), 2u);
    EXPECT_EQ(leaves[0]->GetType(), 1);
    auto* loaded = dynamic_cast<CKLineView*>(leaves[1]);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->m_nCodeId, 42);
    EXPECT_EQ(loaded->m_strListName, CString(u"贵金属"));
    EXPECT_EQ(tree.GetLinkedViews().size(), 1u); // its linkage flag entered it
    EXPECT_EQ(host.Children().size(), 2u);
}

TEST(LayoutBlob, ATickViewComesBackOtherKindsAsEmptyPanesAndAMaximisedWindowStaysMaximised) {
    std::vector<BYTE> blob;
    PutSplit(blob, 1, 0.5);
    PutSplit(blob, 2, 0.5);
    PutWindow(blob, 12, 136);  // tick view
    PutWindow(blob, 5, 24, 1); // a kind no window has, maximised
    PutWindow(blob, 2, 24);    // chart host of the header alone
    ViewHost host;
    ASSERT_EQ(host.view.LoadLayout(blob.data(), static_cast<int>(blob.size())), 1);
    std::vector<IBusinessWnd*> leaves;
    Leaves(host.view.GetRoot(), leaves);
    ASSERT_EQ(leaves.size(), 3u);
    EXPECT_NE(dynamic_cast<CFenbiView*>(leaves[0]), nullptr);
    EXPECT_EQ(host.Tree().m_pTickView, leaves[0]);
    EXPECT_EQ(leaves[0]->m_nFixedWidth, CMainView::kTickViewWidth);
    EXPECT_EQ(leaves[1]->GetType(), 0);
    EXPECT_EQ(leaves[2]->GetType(), 2);
    EXPECT_EQ(host.Tree().m_pMaximizedWnd, leaves[1]);
    EXPECT_TRUE(leaves[1]->IsWindowVisible());
    EXPECT_FALSE(leaves[0]->IsWindowVisible());
    EXPECT_FALSE(leaves[2]->IsWindowVisible());
    EXPECT_EQ(IBusinessWnd::GetActiveBusinessWnd(), leaves[1]);
    CRect rc;
    leaves[1]->GetWindowRect(&rc);
    EXPECT_EQ(rc, CRect(0, 0, 800, 600));
    // Saved again: the tick view's 136-byte record, the empty pane's 24 bytes with the maximised flag kept; the chart
    // host writes its full record with its chart's layout.
    const std::vector<BYTE> again = host.view.BuildLayoutBlob();
    ASSERT_GT(leaves[2]->GetSaveSize(), 137);
    ASSERT_EQ(again.size(), 41u + 41u + 137u + 25u + static_cast<std::size_t>(leaves[2]->GetSaveSize()));
    EXPECT_EQ(IntAt(again, 82 + 1), 12);
    EXPECT_EQ(IntAt(again, 82 + 137 + 1), 0);
    EXPECT_EQ(IntAt(again, 82 + 137 + 1 + 16), 1);
}

TEST(LayoutBlob, TheShippedSystemPageLoads) {
    char tmpl[] = "/tmp/tessera-layout-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const fs::path dir = tmpl;
    fs::create_directories(dir / "DATA");
    fs::copy_file(fs::path(TESSERA_APP_DIR) / "DATA" / "default.db", dir / "DATA" / "default.db");
    CRudevaVidov::ReleaseInstance();
    CRudevaVidov::SetBaseDir(CString(dir.string()));
    int size = 0;
    ASSERT_TRUE(CRudevaVidov::GetInstance()->LoadDefaultConfigParamBlobInfo(1, nullptr, size));
    std::vector<BYTE> blob(static_cast<std::size_t>(size));
    ASSERT_TRUE(CRudevaVidov::GetInstance()->LoadDefaultConfigParamBlobInfo(1, blob.data(), size));
    CRudevaVidov::ReleaseInstance();
    CRudevaVidov::SetBaseDir(CString());
    fs::remove_all(dir);

    ViewHost host;
    ASSERT_EQ(host.view.LoadLayout(blob.data(), size), 1);
    std::vector<IBusinessWnd*> leaves;
    Leaves(host.view.GetRoot(), leaves);
    // The page the program builds without it: the quote list, the chart host under the tool strip, and the tick view
    // with its one-click trade panel.
    ASSERT_EQ(leaves.size(), 4u);
    EXPECT_EQ(leaves[0]->GetType(), 1);
    EXPECT_EQ(leaves[1]->GetType(), 2);
    EXPECT_NE(dynamic_cast<CToolsView*>(leaves[2]), nullptr);
    EXPECT_NE(dynamic_cast<CFenbiView*>(leaves[3]), nullptr);
    EXPECT_EQ(host.Tree().m_pTickView, leaves[3]);
    EXPECT_EQ(leaves[3]->m_nFixedWidth, CMainView::kTickViewWidth);
    CRect list;
    leaves[0]->GetWindowRect(&list);
    EXPECT_EQ(list.left, 3);      // the 3-pixel inset
    EXPECT_EQ(list.Width(), CMainView::kMinLeftWidth); // the default page's quote list width, as the program's own
    CRect tick;
    leaves[3]->GetWindowRect(&tick);
    EXPECT_TRUE(leaves[3]->IsWindowVisible());
    EXPECT_GT(tick.left, list.right);
    // The chart host shows XAUUSD as K-line and follows the list.
    auto* chart = dynamic_cast<CKLineView*>(leaves[1]);
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(chart->m_nCodeId, 3223601);
    EXPECT_EQ(chart->GetChartKind(), 0);
    EXPECT_EQ(chart->m_nStateWord, 1);
}

TEST(LayoutBlob, EveryTruncationFailsWithNothingLeft) {
    std::vector<BYTE> blob;
    PutSplit(blob, 2, 0.5);
    PutWindow(blob, 1, 104, 1);
    PutSplit(blob, 3, 0.5);
    PutWindow(blob, 2, 136 + 4);
    PutWindow(blob, 0, 24);
    // The chart host's first layout count: four bytes.
    ViewHost host;
    ASSERT_EQ(host.view.LoadLayout(blob.data(), static_cast<int>(blob.size())), 1);
    for (int n = 0; n < static_cast<int>(blob.size()); ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(host.view.LoadLayout(blob.data(), n), 0);
        ExpectEmpty(host);
    }
}

TEST(LayoutBlob, DamagedFieldsFailCleanly) {
    struct Case {
        const char* name;
        std::vector<BYTE> blob;
    };
    auto window = [](int total) { // a header claiming total bytes, and nothing after it
        std::vector<BYTE> b{1};
        for (int v : {0, 0, 24, total, 0, 0})
            PutInt(b, v);
        return b;
    };
    auto split = [](int direction, double ratio) {
        std::vector<BYTE> b;
        PutSplit(b, direction, ratio);
        PutWindow(b, 0, 24);
        PutWindow(b, 1, 104);
        return b;
    };
    std::vector<BYTE> deep;
    for (int i = 0; i < CMainView::kMaxLayoutDepth + 2; ++i)
        PutSplit(deep, 1, 0.5);
    for (int i = 0; i < CMainView::kMaxLayoutDepth + 3; ++i)
        PutWindow(deep, 0, 24);
    std::vector<BYTE> missingSecond;
    PutSplit(missingSecond, 0, 0.5);
    PutWindow(missingSecond, 1, 104);
    const Case cases[] = {
        {"a window record below its header's size", window(23)},
        {"a window record longer than the blob", window(25)},
        {"a negative window size", window(-1)},
        {"direction 4", split(4, 0.5)},
        {"direction -1", split(-1, 0.5)},
        {"a ratio that is not a number", split(2, std::nan(""))},
        {"an infinite ratio", split(2, std::numeric_limits<double>::infinity())},
        {"a tree deeper than the limit", deep},
        {"a split without its second child", missingSecond},
    };
    ViewHost host;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(host.view.LoadLayout(c.blob.data(), static_cast<int>(c.blob.size())), 0);
        ExpectEmpty(host);
    }
    // Out-of-range ratios and rectangles are brought into range, not refused.
    const std::vector<BYTE> wide = split(2, 1e300);
    ASSERT_EQ(host.view.LoadLayout(wide.data(), static_cast<int>(wide.size())), 1);
    EXPECT_DOUBLE_EQ(static_cast<CSeparateBar*>(host.view.GetRoot())->m_dRatio, 1.0);
}

TEST(LayoutBlob, PageListQueries) {
    ViewHost host;
    CLayoutInfoList pages;
    for (int i = 0; i < 120; ++i)
        pages.push_back(_LayoutInfo{CString(std::to_string(i)), i + 1, 0});
    pages[3].strName = u"最新頁面";
    pages[5].strName = u"最新页面";
    host.view.SetPageList(pages);
    ASSERT_EQ(host.view.GetPageList().size(), 100u);
    EXPECT_EQ(host.view.GetPageOrder(u"7"), 8);
    EXPECT_EQ(host.view.GetPageOrder(u"nope"), 100);
    EXPECT_EQ(host.view.SetDefaultPage(u"nope"), 0);
    EXPECT_EQ(host.view.SetDefaultPage(u"9"), 1);
    int defaults = 0;
    for (const _LayoutInfo& p : host.view.GetPageList())
        defaults += p.nExtra;
    EXPECT_EQ(defaults, 1);
    EXPECT_EQ(host.view.GetPageList()[9].nExtra, 1);
    // Only the first latest page takes the language's name (the simplified tables name it 最新页面 too).
    pages[5].strName = u"最新頁面";
    host.view.SetPageList(pages);
    host.view.LocalizeLatestPageName();
    EXPECT_EQ(host.view.GetPageList()[3].strName, CTextRes::GetInstance()->LoadStringW(4630, 1));
    EXPECT_EQ(host.view.GetPageList()[5].strName, CString(u"最新頁面"));
}

// The latest page marked as default is shown at start-up whatever language its list name is in: the list shows it
// under text 4630 of the interface language, the database keeps it under its stored name.
TEST(LayoutBlob, TheDefaultLatestPageStartsInEveryLanguage) {
    char tmpl[] = "/tmp/tessera-latest-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const fs::path dir = tmpl;
    CRudevaVidov::ReleaseInstance();
    CRudevaVidov::SetBaseDir(CString(dir.string()));
    ASSERT_TRUE(CRudevaVidov::GetInstance()->OpenDb(u"latest"));
    CLangPublic* lang = CLangPublic::GetInstance();
    const int saved = lang->m_nLangType;
    {
        ViewHost host(1000, 600);
        auto* chart = host.MakePane<CKLineView>();
        chart->m_nSoleRoot = 0;
        host.Tree().m_pRoot = chart;
        const BYTE key[3] = {1, 3, 4};
        chart->SetSymbol(4242, key, 0);
        ASSERT_TRUE(host.view.SaveLayout(u"最新页面", 1, 0, nullptr));
        for (const int language : {LANG_SIMPLIFIED_CHINESE, LANG_TRADITIONAL_CHINESE, LANG_ENGLISH}) {
            SCOPED_TRACE(language);
            ASSERT_TRUE(lang->SetLanguage(language));
            const CString shown = CTextRes::GetInstance()->LoadStringW(CMainView::kTextLatestPage, 1);
            host.view.ClearLayout();
            host.view.SetPageList({{u"other", 1, 0}, {shown, 2, 1}});
            host.view.LoadStartupPage();
            std::vector<IBusinessWnd*> leaves;
            Leaves(host.view.GetRoot(), leaves);
            ASSERT_EQ(leaves.size(), 1u) << "the system page came instead";
            auto* restored = dynamic_cast<CKLineView*>(leaves[0]);
            ASSERT_NE(restored, nullptr);
            EXPECT_EQ(restored->m_nCodeId, 4242);
            EXPECT_TRUE(CMainView::IsLatestPageName(shown));
        }
        EXPECT_FALSE(CMainView::IsLatestPageName(u"other"));
        EXPECT_FALSE(CMainView::IsLatestPageName(CString()));
        host.view.ClearLayout();
    }
    lang->SetLanguage(saved);
    CRudevaVidov::ReleaseInstance();
    CRudevaVidov::SetBaseDir(CString());
    fs::remove_all(dir);
}

} // namespace
