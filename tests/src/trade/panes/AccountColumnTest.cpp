// The trade-list pane's account column beside the strip: the deposit button (where it leads by the environment's
// gofrontid, nothing for a visitor, its picture per theme) and the account grid (its rows and the two picture
// cells that switch the masking and open the deposit).

#include <gtest/gtest.h>

#include <vector>

#include "../../../support/ProgramFiles.h"
#include "../../../support/Pump.h"
#include "../../../support/Snapshot.h"
#include "../../core/ProgramFolderFixture.h"
#include "../../trading/TradeTestSupport.h"
#include "core/Config.h"
#include "core/UserUsageHabit.h"
#include "marketdata/State.h"
#include "platform/Resources.h"
#include "platform/wnd/SyntheticInput.h"
#include "trade/panes/AccountFigures.h"
#include "trade/panes/DlgIndent.h"

namespace {

// Drives a real pane window through messages and direct calls, then reads the results back from
// the pane, the usage settings and two recorders: centreCalls keeps the caption of each
// account-centre request, externalCalls counts external-link requests. Both recorders start empty
// for each test, because gtest builds a new fixture object per test, while the singletons set in
// SetUp outlive it.
class AccountColumnTest : public ProgramFolderFixture {
protected:
    CDlgIndent pane;
    std::vector<CString> centreCalls;
    int externalCalls = 0;

    // The config file, flags, theme and callbacks are all in place before Create, so whatever the
    // pane reads while it is being built already has the test's values. If Create fails, the
    // ASSERT makes gtest skip the test body, but TearDown still runs.
    void SetUp() override {
        ProgramFolderFixture::SetUp();
        ResetTradeSide();
        RegisterResourceImages();
        ShareProgramFolder("img");
        CConfig::GetInstance()->m_bDemo = 1;
        WriteGoFront(0);
        CState::GetInstance()->m_bVisitorLogin = 0;
        CUserUsageHabit::GetInstance()->SetSettingInt(u"IndentInfo", u"AccountHide", 0);
        CUserUsageHabit::GetInstance()->m_bAccountHide = 0; // as every writer of the setting keeps it
        CUserUsageHabit::GetInstance()->m_nTheme = 1;
        pane.m_fnAccountCenterMenu = [this](const CString& caption) { centreCalls.push_back(caption); };
        pane.m_fnExternalLink = [this] { ++externalCalls; };
        ASSERT_TRUE(pane.Create(CDlgIndent::IDD, nullptr));
        pane.SetWindowPos(nullptr, 0, 0, 1200, 320, SWP_NOZORDER);
        pane.ShowWindow(SW_SHOW);
    }
    // The window goes first, while the recorders its callbacks write to are still alive; they are
    // declared after pane and so are destructed before it. The singletons are then put back for
    // later tests, with the theme returning to 0 rather than the 1 that SetUp chose.
    void TearDown() override {
        pane.DestroyWindow();
        CUserUsageHabit::GetInstance()->SetSettingInt(u"IndentInfo", u"AccountHide", 0);
        CUserUsageHabit::GetInstance()->m_bAccountHide = 0; // as every writer of the setting keeps it
        CUserUsageHabit::GetInstance()->m_nTheme = 0;
        CState::GetInstance()->m_bVisitorLogin = 0;
        ResetTradeSide();
        ProgramFolderFixture::TearDown();
    }

    // Writes both picture names along with the id, so a test that changes only the id keeps the
    // pictures. WriteGoFront(1), for example, gives the line gofrontid=1.
    void WriteGoFront(int id) const {
        WriteFile("config/qdsvrdemo.ini", "[INDENT]\ngofrontid=" + std::to_string(id) +
                                              "\ngofrontimage_black=deposit-black.png\n"
                                              "gofrontimage_white=deposit-white.png\n");
    }
    // Hands the pane the grid's click notification directly instead of simulating the mouse, since
    // the grid has an empty rectangle and no point to hit. SendMessage returns only after the pane
    // has handled it, so callers can check the effects at once.
    void ClickAccountGrid(int row, int col) {
        NM_GRIDVIEW info{};
        info.hdr.hwndFrom = pane.m_gridAccount.m_hWnd;
        info.hdr.idFrom = 1375;
        info.hdr.code = NM_CLICK;
        info.iRow = row;
        info.iColumn = col;
        pane.SendMessage(WM_NOTIFY, 1375, reinterpret_cast<LPARAM>(&info));
    }
};

TEST_F(AccountColumnTest, DepositButtonFollowsTheEnvironmentAndIgnoresAVisitor) {
    const struct {
        const char* name;
        int gofrontid;
        int visitor;
        // Both counts are running totals, so a press that must do nothing repeats the previous
        // row's numbers. The visitor row uses gofrontid 0, which opened the account centre in the
        // first row, so only the visitor flag can explain the lack of a call.
        std::size_t centre; // account-centre calls so far
        int external;
    } presses[] = {
        {"account centre", 0, 0, 1, 0}, {"external link", 1, 0, 1, 1}, {"another value does nothing", 2, 0, 1, 1},
        {"a visitor does nothing", 0, 1, 1, 1}, {"account centre again", 0, 0, 2, 1},
    };
    for (const auto& p : presses) {
        SCOPED_TRACE(p.name);
        // The file is rewritten while the pane stays open, so the press has to follow the new id
        // without the pane being recreated.
        WriteGoFront(p.gofrontid);
        CState::GetInstance()->m_bVisitorLogin = p.visitor;
        pane.SendMessage(WM_USER + 518, 0, 0);
        EXPECT_EQ(centreCalls.size(), p.centre);
        EXPECT_EQ(externalCalls, p.external);
    }
    for (const CString& caption : centreCalls)
        EXPECT_EQ(caption, CString(u"存款"));
    // The button stands under the hide switch, at the right end of the column's second row.
    CRect rc;
    pane.m_buttonDeposit.GetWindowRect(&rc);
    pane.ScreenToClient(&rc);
    const CRect label = pane.StripLabelRect(0);
    // A 20 by 20 square. The grid's first two columns take 80 + 138 = 218 pixels and the third
    // ends at 240, so 219 to 239 lies within the picture column's span.
    EXPECT_EQ(rc, CRect(219, label.top + 26, 239, label.top + 46));
}

TEST_F(AccountColumnTest, AccountGridHoldsTheLabelsAndThePictureCells) {
    CtrlDll::CGridCtrl2& grid = pane.m_gridAccount;
    ASSERT_EQ(grid.GetRowCount(), 9);
    ASSERT_EQ(grid.GetColumnCount(), 3);
    EXPECT_EQ(grid.GetRowHeight(0), 0);
    EXPECT_EQ(grid.GetItemText(0, 1), CString(u"             "));
    const int widths[] = {80, 138, 22};
    for (int col = 0; col < 3; ++col)
        EXPECT_EQ(grid.GetColumnWidth(col), widths[col]) << col;
    const UINT labels[] = {16018, 16021, 16024, 16027, 16030, 16033, 46156, 46159};
    // Row 0 is the zero-height header, so data row 1 pairs with labels[0] and row 8 with
    // labels[7].
    for (int row = 1; row < 9; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(grid.GetRowHeight(row), 24);
        EXPECT_EQ(grid.GetItemText(row, 0), PaneText(labels[row - 1]));
        for (int col = 0; col < 3; ++col)
            EXPECT_EQ(grid.GetCell(row, col)->GetFormat(), static_cast<DWORD>(DT_SINGLELINE | DT_VCENTER));
    }
    const struct {
        int row;
        UINT picture;
    } cells[] = {{1, 654}, {2, 653}};
    for (const auto& c : cells) {
        const CtrlDll::GridCellExtras* extras = grid.GetCellExtras(c.row, 2);
        ASSERT_NE(extras, nullptr) << c.row;
        EXPECT_EQ(extras->nImage, c.picture);
        EXPECT_EQ(extras->nImageArg1, 4);
        EXPECT_EQ(extras->nImageArg2, 1);
        EXPECT_TRUE(extras->bUserData);
        EXPECT_EQ(extras->nUserData[0], 4);
        EXPECT_EQ(extras->nUserData[1], 0);
    }
    // The grid is kept but never sized, so it shows nothing.
    CRect rc;
    grid.GetWindowRect(&rc);
    EXPECT_TRUE(rc.IsRectEmpty());
}

TEST_F(AccountColumnTest, AccountGridClicksSwitchTheMaskingAndOpenTheDeposit) {
    CUserUsageHabit* habit = CUserUsageHabit::GetInstance();
    const struct {
        const char* name;
        int row, col;
        bool hidden;
        UINT picture; // the hide cell's picture after the click
        // State count of the hide cell's picture: 3 with picture 662 while hidden, 4 with 654
        // while shown. It must change together with the picture.
        int frames;
        std::size_t centre;
    } clicks[] = {
        {"hide cell hides", 1, 2, true, 662, 3, 0},     {"hide cell shows again", 1, 2, false, 654, 4, 0},
        {"a label cell does nothing", 1, 0, false, 654, 4, 0}, {"deposit cell", 2, 2, false, 654, 4, 1},
        {"a value cell does nothing", 2, 1, false, 654, 4, 1},
    };
    for (const auto& c : clicks) {
        SCOPED_TRACE(c.name);
        ClickAccountGrid(c.row, c.col);
        EXPECT_EQ(pane.m_bAccountHide != FALSE, c.hidden);
        // The stored setting must agree with the pane's own flag. The -1 matches neither expected
        // value, so getting it back fails the check.
        EXPECT_EQ(habit->GetSettingInt(u"IndentInfo", u"AccountHide", -1), c.hidden ? 1 : 0);
        // Looks at the hide cell after every click, including clicks elsewhere, which proves that
        // the deposit and plain cells leave it alone.
        const CtrlDll::GridCellExtras* extras = pane.m_gridAccount.GetCellExtras(1, 2);
        ASSERT_NE(extras, nullptr);
        EXPECT_EQ(extras->nImage, c.picture);
        EXPECT_EQ(extras->nImageArg1, c.frames);
        EXPECT_EQ(centreCalls.size(), c.centre);
    }
}

TEST_F(AccountColumnTest, DepositPictureFollowsTheTheme) {
    const struct {
        const char* name;
        int theme;
        const char* file;
        const char* snapshot;
    } themes[] = {{"white theme", 1, "deposit-white.png", "indent-deposit-white"},
                  {"black theme", 0, "deposit-black.png", "indent-deposit-black"}};
    for (const auto& t : themes) {
        SCOPED_TRACE(t.name);
        CUserUsageHabit::GetInstance()->m_nTheme = t.theme;
        // Assigning m_nTheme is only a member write, so the skin is applied explicitly before the
        // button's image is checked.
        pane.ApplySkin();
        EXPECT_EQ(pane.m_buttonDeposit.m_Image.GetStateCount(), 4);
        pane.Invalidate();
        // Paints the invalidated area immediately, so the capture below shows the new theme's
        // picture.
        pane.UpdateWindow();
        PumpFor(30);
        std::vector<std::uint32_t> pixels;
        int width = 0, height = 0;
        ASSERT_TRUE(CaptureWindowPixels(pane.m_hWnd, pixels, width, height));
        // The stride is in bytes, four per pixel. Saving comes before the colour checks, so the
        // image is there to look at when they fail.
        SaveSnapshot(t.snapshot, width, height, pixels.data(), width * 4);
        CRect rc;
        pane.m_buttonDeposit.GetWindowRect(&rc);
        pane.ScreenToClient(&rc);
        // The picture's gold ring: inside the button, nowhere in the account column below it.
        const auto gold = [&](const CRect& box) {
            int n = 0;
            for (int y = box.top; y < box.bottom; ++y)
                for (int x = box.left; x < box.right; ++x) {
                    const std::uint32_t p = pixels[static_cast<std::size_t>(y) * width + x];
                    const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
                    // Adds 1 for a pixel in the gold range. (212, 160, 60) counts, as r - b is
                    // 152; white fails because its green is not below 185, and greys fail because
                    // r - b is 0.
                    n += r > 170 && g > 130 && g < 185 && b < 110 && r - b > 100;
                }
            return n;
        };
        EXPECT_GT(gold(rc), 8);
        EXPECT_EQ(gold(CRect(0, rc.bottom + 2, 240, height)), 0);
    }
}

} // namespace
