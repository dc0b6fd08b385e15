/*
 * Drives the skinned dialog base through real windows and messages, and checks its state, its
 * visibility and its painted pixels. A small derived dialog adds two edits and paints itself with
 * the shared skin drawing functions, so hot item and pressed state show up in what it draws. The
 * fixture provides the images and GDI objects that this painting relies on, set up before a dialog
 * exists and released after it is gone. The interaction tests send mouse messages in client
 * coordinates and read the dialog's fields back; the snapshot test goes the other way, setting the
 * fields by hand and comparing the captured pixels.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "SkinTestSupport.h"
#include "SkinWndSupport.h"
#include "ui/skin/BaseSkinDialog.h"

namespace {

constexpr UINT kTemplate = 700; // any template: the base draws everything itself

// A skinned dialog with two spin edits (hot items 1/2 and 3/4), painted like the program's order dialogs.
class SpinDialog : public IBaseSkinDialog {
public:
    SpinDialog() : IBaseSkinDialog(kTemplate) {}
    CWnd edit1;
    CWnd edit2;
    // The base runs first, then the edits are created as children of the dialog, which needs its
    // window to exist by now. The second edit is disabled so that one paint covers both states.
    BOOL OnInitDialog() override {
        IBaseSkinDialog::OnInitDialog();
        edit1.Create(nullptr, u"1.25", WS_CHILD | WS_VISIBLE, CRect(60, 60, 140, 80), this, 1001);
        edit2.Create(nullptr, u"3", WS_CHILD | WS_VISIBLE, CRect(60, 100, 140, 120), this, 1002);
        edit2.EnableWindow(FALSE);
        return TRUE;
    }
    void OnPaint() override {
        CPaintDC paintDC(this);
        CRect rc;
        GetClientRect(&rc);
        CDC* pDC = &paintDC;
        DrawSkinFrame(pDC, 0xC7D0D4, FALSE);
        DrawSkinSpinEdit(&edit1, pDC, 1);
        DrawSkinSpinEdit(&edit2, pDC, 3);
        DrawSkinText(this, u"价格", CRect(10, 60, 55, 80), RGB(0, 0, 0), pDC, 0, TRUE);
        DrawSkinText(this, u"止损", CRect(10, 100, 55, 120), RGB(0, 0, 0), pDC, 2, FALSE);
    }
};

class BaseSkinDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterResourceImages();
        InitSkinGdiObjects();
    }
    // Clears the image source as well, so that later tests don't inherit it.
    void TearDown() override {
        FreeSkinGdiObjects();
        SetImageResourceSource(nullptr);
    }
};

TEST_F(BaseSkinDialogTest, StepSpinEdit) {
    ParentWnd parent;
    ASSERT_TRUE(parent.CreatePopup(CRect(0, 0, 100, 50)));
    CWnd edit;
    ASSERT_TRUE(edit.Create(nullptr, u"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 60, 20), &parent, 5));
    auto text = [&] {
        CString s;
        edit.GetWindowText(s);
        return s;
    };
    struct Case {
        const char16_t* before;
        BOOL up;
        int decimals;
        double step;
        const char16_t* after;
    };
    // Zero and blank are separate stops: 0.05 down by 0.05 gives "0.00", one more step down gives
    // blank, and up from blank gives "0.00" rather than 0.05. Only a value of exactly zero turns
    // blank, so 0.01 down goes on to -0.04. Text that is no number steps like zero: "abc" goes up
    // to 1 and down to blank.
    const Case cases[] = {
        {u"0.05", FALSE, 2, 0.05, u"0.00"},  {u"0.00", FALSE, 2, 0.05, u""}, {u"", TRUE, 2, 0.05, u"0.00"},
        {u"", FALSE, 2, 0.05, u""},          {u"0", TRUE, 1, 0.5, u"0.5"},   {u"1.25", TRUE, 2, 0.01, u"1.26"},
        {u"0.01", FALSE, 2, 0.05, u"-0.04"}, {u"abc", TRUE, 0, 1.0, u"1"},   {u"abc", FALSE, 0, 1.0, u""},
        {u"12", FALSE, 0, 1.0, u"11"},
    };
    for (const Case& c : cases) {
        edit.SetWindowText(c.before);
        StepSpinEdit(&edit, c.up, c.decimals, c.step);
        // The loop variable is a reference into the array, so the pointer difference is the index
        // of the case.
        EXPECT_EQ(text(), CString(c.after)) << "case " << (&c - cases);
    }
}

TEST_F(BaseSkinDialogTest, CloseBoxHidesOnlyOnACompletedClick) {
    SpinDialog dlg;
    ASSERT_TRUE(dlg.Create(kTemplate));
    dlg.SetWindowPos(nullptr, 100, 100, 300, 200, SWP_NOZORDER);
    dlg.ShowWindow(SW_SHOW);
    PumpFor(20);
    CRect rc;
    dlg.GetClientRect(&rc);
    // A box of 15 by 15 pixels, tied to the right edge of the client area, so it has to be read
    // after the resize.
    EXPECT_EQ(dlg.m_rcClose, CRect(rc.right - 20, 3, rc.right - 5, 18));
    const CPoint box(dlg.m_rcClose.left + 3, dlg.m_rcClose.top + 3);

    dlg.SendMessage(WM_MOUSEMOVE, 0, PointParam(box.x, box.y));
    EXPECT_EQ(dlg.m_nHotItem, 0);
    dlg.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, PointParam(box.x, box.y));
    EXPECT_TRUE(dlg.m_bPressed);
    // Pressed on the box but released at (50, 50): the click is dropped, yet the pressed state
    // must still be cleared.
    dlg.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, PointParam(50, 50));
    dlg.SendMessage(WM_LBUTTONUP, 0, PointParam(50, 50));
    EXPECT_TRUE(dlg.IsWindowVisible());
    EXPECT_FALSE(dlg.m_bPressed);

    // Leaving the box with the button held and coming back before the release still counts as a
    // click.
    dlg.SendMessage(WM_MOUSEMOVE, 0, PointParam(box.x, box.y));
    dlg.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, PointParam(box.x, box.y));
    dlg.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, PointParam(50, 50));
    dlg.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, PointParam(box.x, box.y));
    dlg.SendMessage(WM_LBUTTONUP, 0, PointParam(box.x, box.y));
    EXPECT_FALSE(dlg.IsWindowVisible());
    // Closing only hides the dialog; the window lives on, which is why it can be shown again below
    // and is destroyed explicitly at the end.
    EXPECT_TRUE(IsWindow(dlg.m_hWnd));

    dlg.ShowWindow(SW_SHOW);
    dlg.SendMessage(WM_MOUSELEAVE, 0, 0);
    EXPECT_EQ(dlg.m_nHotItem, -1);
    EXPECT_FALSE(dlg.m_bTracking);
    dlg.SendMessage(WM_COMMAND, IDCANCEL, 0);
    EXPECT_FALSE(dlg.IsWindowVisible());
    dlg.ShowWindow(SW_SHOW);
    dlg.SendMessage(WM_COMMAND, IDOK, 0);
    EXPECT_FALSE(dlg.IsWindowVisible());
    EXPECT_TRUE(IsWindow(dlg.m_hWnd));
    dlg.DestroyWindow();
}

TEST_F(BaseSkinDialogTest, CaptionBandDrags) {
    SpinDialog dlg;
    ASSERT_TRUE(dlg.Create(kTemplate));
    dlg.SetWindowPos(nullptr, 100, 100, 300, 200, SWP_NOZORDER);
    dlg.ShowWindow(SW_SHOW);
    // WM_NCHITTEST carries screen coordinates, so the client point is converted first.
    auto hit = [&](int x, int y) {
        CPoint pt(x, y);
        dlg.ClientToScreen(&pt);
        return dlg.SendMessage(WM_NCHITTEST, 0, PointParam(pt.x, pt.y));
    };
    // The band covers rows 0 to 18, and row 19 is the first outside it. The close box lies within
    // those rows but is left out, as a caption hit there would start a drag instead of a click.
    EXPECT_EQ(hit(10, 0), HTCAPTION);
    EXPECT_EQ(hit(10, 18), HTCAPTION);
    EXPECT_NE(hit(10, 19), HTCAPTION);
    EXPECT_NE(hit(dlg.m_rcClose.left + 2, 5), HTCAPTION);
    dlg.DestroyWindow();
}

// The frame with the close box in its three looks, and enabled, pressed and disabled spin edits.
constexpr int kCaptionRows = 18; // the caption bar's rows of the window

TEST_F(BaseSkinDialogTest, Snapshot) {
    SnapshotSheet sheet(3);
    // Each look's caption rows and the rest of the window, as shown.
    struct Shot {
        std::vector<std::uint32_t> caption, body;
    };
    std::vector<Shot> shots;
    auto take = [&shots](CWnd& wnd) {
        std::vector<std::uint32_t> pixels;
        int w = 0, h = 0;
        Shot shot;
        // Pixels come row by row, so the first 18 * w of them are the caption. A failed capture
        // still adds an empty shot, which keeps the indices in step with the looks.
        if (CaptureWindowPixels(wnd.m_hWnd, pixels, w, h) && h > kCaptionRows) {
            shot.caption.assign(pixels.begin(), pixels.begin() + kCaptionRows * w);
            shot.body.assign(pixels.begin() + kCaptionRows * w, pixels.end());
        }
        shots.push_back(std::move(shot));
    };
    for (int look = 0; look < 3; ++look) {
        SpinDialog dlg;
        ASSERT_TRUE(dlg.Create(kTemplate));
        dlg.SetWindowText(u"修改订单");
        dlg.SetWindowPos(nullptr, 100, 100, 240, 150, SWP_NOZORDER);
        dlg.ShowWindow(SW_SHOW);
        PumpFor(20);
        // Look 0 has nothing hot, look 1 the close box (item 0), look 2 the first edit's item 1,
        // held down. Set after the pump, so messages from showing the window don't overwrite it.
        dlg.m_nHotItem = look == 0 ? -1 : (look == 1 ? 0 : 1);
        dlg.m_bPressed = look == 2;
        dlg.Invalidate(FALSE);
        sheet.Add(dlg);
        take(dlg);
        dlg.DestroyWindow();
    }
    ASSERT_EQ(shots.size(), 3u);
    // Two empty captures would compare equal, so the comparisons below mean something only once
    // there are pixels.
    ASSERT_FALSE(shots[0].caption.empty());
    // The close box under the mouse changes the caption alone; the pressed spin changes the body alone.
    EXPECT_NE(shots[1].caption, shots[0].caption);
    EXPECT_EQ(shots[1].body, shots[0].body);
    EXPECT_EQ(shots[2].caption, shots[0].caption);
    EXPECT_NE(shots[2].body, shots[0].body);
    // The inner panel of the base's own paint.
    IBaseSkinDialog plain(kTemplate);
    // This one keeps the base's OnPaint, which the derived dialog above replaces, with its close
    // box hot and pressed.
    ASSERT_TRUE(plain.Create(kTemplate));
    plain.SetWindowText(u"账户信息");
    plain.SetWindowPos(nullptr, 100, 100, 240, 150, SWP_NOZORDER);
    plain.ShowWindow(SW_SHOW);
    plain.m_nHotItem = 0;
    plain.m_bPressed = TRUE;
    plain.Invalidate(FALSE);
    sheet.Add(plain);
    plain.DestroyWindow();
    EXPECT_FALSE(sheet.Save("skin_dialog_base").empty());
}

} // namespace
