// The owner relation as the desktop sees it, on an X server of the test's own: every window a top-level window owns
// is transient for it (WM_TRANSIENT_FOR) and stacked above it, also after the owner is raised; a modal box is above
// every window of the program while it runs.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "WndTestSupport.h"
#include "platform/Dialog.h"
#include "platform/Encoding.h"
#include "platform/Wnd.h"
#include "platform/wnd/ShownPixels.h"
#include "support/XDisplay.h"

namespace {

bool Above(xdisplay::XConnection& x, CWnd& upper, CWnd& lower) {
    return x.Above(upper.m_hWnd, lower.m_hWnd);
}

bool TransientFor(xdisplay::XConnection& x, CWnd& owned, CWnd& owner) {
    return x.TransientFor(owned.m_hWnd, owner.m_hWnd);
}

// While a plain message box runs: the top window of the owners is raised, then what the desktop shows is noted and
// the box is ended.
class ModalBoxWatcher : public CWnd {
public:
    ModalBoxWatcher(xdisplay::XConnection& x, CWnd& boxOwner, CWnd& raised, std::vector<CWnd*> others)
        : m_x(x), m_boxOwner(boxOwner), m_raised(raised), m_others(std::move(others)) {
        CreateEx(0, nullptr, u"box watcher", WS_POPUP, CRect(0, 0, 4, 4), nullptr, 0);
        SetTimer(1, 20);
    }
    ~ModalBoxWatcher() override { DestroyWindow(); }
    bool seen = false;
    bool transient = false;
    bool aboveAll = false;
    std::string below; // the windows the box was not above

protected:
    void OnTimer(UINT_PTR) override {
        if (GetOpenMessageBoxCount() == 0 || ended)
            return;
        if (!seen) {
            m_box = CWnd::GetActiveWindow()->m_hWnd;
            seen = true;
            m_raised.SetForegroundWindow();
            return;
        }
        CWnd* box = CWnd::FromHandle(m_box);
        if (!box)
            return;
        transient = TransientFor(m_x, *box, m_boxOwner);
        aboveAll = true;
        below.clear();
        for (CWnd* other : m_others)
            if (!Above(m_x, *box, *other)) {
                aboveAll = false;
                CString title;
                other->GetWindowText(title);
                below += CStringToUtf8(title) + " ";
            }
        // The desktop may not have carried out the raise yet: look again on later ticks, for a while.
        if ((transient && aboveAll) || ++m_ticks > 100) {
            ended = true;
            ::EndDialog(box->m_hWnd, IDOK);
        }
    }

private:
    xdisplay::XConnection& m_x;
    CWnd& m_boxOwner;
    CWnd& m_raised;
    std::vector<CWnd*> m_others;
    HWND m_box = nullptr;
    int m_ticks = 0;
    bool ended = false;
};

TEST(OwnedWindowsOnX, TransientForTheOwnerAndAboveIt) {
    ON_OWN_X_DISPLAY(60000);
    xdisplay::XConnection x;
    ASSERT_TRUE(x.Ok());

    CWnd owner;
    ASSERT_TRUE(owner.CreateEx(0, nullptr, u"owner", WS_OVERLAPPEDWINDOW, CRect(100, 100, 900, 700), nullptr, 0));
    CWnd control;
    ASSERT_TRUE(control.CreateEx(0, nullptr, u"", WS_CHILD | WS_VISIBLE, CRect(10, 10, 200, 40), &owner, 100));
    owner.ShowWindow(SW_SHOW);

    // A dialog whose parent is a control of the owner, a tool window shown without activation, an unowned window.
    CWnd dialog;
    ASSERT_TRUE(dialog.CreateEx(WS_EX_DLGMODALFRAME, u"#32770", u"dialog", WS_POPUP | WS_CAPTION | WS_SYSMENU,
                                CRect(200, 200, 500, 400), &control, 0));
    CWnd tool;
    ASSERT_TRUE(
        tool.CreateEx(WS_EX_TOOLWINDOW, nullptr, u"tool", WS_POPUP, CRect(600, 150, 800, 300), &owner, 0));
    CWnd unowned;
    ASSERT_TRUE(unowned.CreateEx(0, nullptr, u"other", WS_OVERLAPPEDWINDOW, CRect(300, 300, 700, 600), nullptr, 0));
    dialog.ShowWindow(SW_SHOW);
    tool.ShowWindow(SW_SHOWNA);
    unowned.ShowWindow(SW_SHOW);

    struct Owned {
        const char* name;
        CWnd* wnd;
    };
    const Owned owned[] = {{"dialog", &dialog}, {"tool window", &tool}};
    for (const Owned& o : owned)
        EXPECT_TRUE(PumpUntil([&] { return TransientFor(x, *o.wnd, owner); }, 3000))
            << o.name << " is not transient for its owner";
    EXPECT_EQ(x.TransientFor(x.TopOf(static_cast<std::uint32_t>(DesktopWindowId(unowned.m_hWnd)))), 0u);
    EXPECT_EQ(x.TransientFor(x.TopOf(static_cast<std::uint32_t>(DesktopWindowId(owner.m_hWnd)))), 0u);

    // The owner raised above the unowned window: its windows come with it.
    struct Raise {
        const char* how;
        void (*raise)(CWnd&);
    };
    const Raise raises[] = {
        {"SetForegroundWindow", [](CWnd& w) { w.SetForegroundWindow(); }},
        {"BringWindowToTop", [](CWnd& w) { w.BringWindowToTop(); }},
        {"SetWindowPos top", [](CWnd& w) { w.SetWindowPos(&CWnd::wndTop, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); }},
    };
    for (const Raise& r : raises) {
        unowned.SetForegroundWindow();
        ASSERT_TRUE(PumpUntil([&] { return Above(x, unowned, owner) && Above(x, unowned, dialog); }, 3000)) << r.how;
        r.raise(owner);
        EXPECT_TRUE(PumpUntil([&] { return Above(x, owner, unowned); }, 3000)) << r.how;
        for (const Owned& o : owned)
            EXPECT_TRUE(PumpUntil([&] { return Above(x, *o.wnd, owner); }, 3000))
                << o.name << " fell behind its owner after " << r.how;
    }

    // A modal box of the dialog, and the dialog's owner raised while it runs: the box stays above every window of
    // the program.
    {
        ModalBoxWatcher watcher(x, dialog, owner, {&owner, &dialog, &tool, &unowned});
        ::MessageBox(dialog.m_hWnd, u"text", u"caption", MB_OK);
        EXPECT_TRUE(watcher.seen);
        EXPECT_TRUE(watcher.transient) << "the box is not transient for the dialog";
        EXPECT_TRUE(watcher.aboveAll) << "the box is not above every window of the program: " << watcher.below;
    }
}

// As the program starts: the main window is made hidden, and a window it owns is made and shown before the main
// window ever shows (the desktop has no window of the owner then). Once the owner shows, the owned window is
// transient for it and stays above it.
TEST(OwnedWindowsOnX, TransientForAnOwnerMadeAndNeverShownWhenTheOwnedWindowWasMade) {
    ON_OWN_X_DISPLAY(60000);
    xdisplay::XConnection x;
    ASSERT_TRUE(x.Ok());

    CWnd owner;
    ASSERT_TRUE(owner.CreateEx(0, nullptr, u"hidden owner", WS_OVERLAPPEDWINDOW, CRect(100, 100, 900, 700), nullptr, 0));
    CWnd owned;
    ASSERT_TRUE(owned.CreateEx(WS_EX_DLGMODALFRAME, u"#32770", u"owned", WS_POPUP | WS_CAPTION | WS_SYSMENU,
                               CRect(300, 300, 600, 500), &owner, 0));
    owned.ShowWindow(SW_SHOW);
    owner.ShowWindow(SW_SHOW);
    EXPECT_TRUE(PumpUntil([&] { return TransientFor(x, owned, owner); }, 3000))
        << "a window shown while its owner had never shown is not transient for it";
    owner.SetForegroundWindow();
    EXPECT_TRUE(PumpUntil([&] { return Above(x, owned, owner); }, 3000))
        << "the owned window fell behind its owner when the owner was raised";
}

// As mini mode does with every trade window: made topmost while its owner hides, and back when the owner shows. The
// window stays on the desktop (it used to vanish: the flag change made it a new desktop window, never mapped) and
// above its owner.
TEST(OwnedWindowsOnX, AWindowMadeTopmostAndBackStaysShownAboveItsOwner) {
    ON_OWN_X_DISPLAY(60000);
    xdisplay::XConnection x;
    ASSERT_TRUE(x.Ok());

    CWnd owner;
    ASSERT_TRUE(owner.CreateEx(0, nullptr, u"owner", WS_OVERLAPPEDWINDOW, CRect(100, 100, 900, 700), nullptr, 0));
    owner.ShowWindow(SW_SHOW);
    CWnd owned;
    ASSERT_TRUE(owned.CreateEx(WS_EX_DLGMODALFRAME, u"#32770", u"owned", WS_POPUP | WS_CAPTION | WS_SYSMENU,
                               CRect(300, 300, 600, 500), &owner, 0));
    owned.ShowWindow(SW_SHOW);
    ASSERT_TRUE(PumpUntil([&] { return Above(x, owned, owner); }, 3000));

    auto mapped = [&](CWnd& w) {
        const auto id = static_cast<std::uint32_t>(DesktopWindowId(w.m_hWnd));
        const std::vector<std::uint32_t> stacking = x.MappedStacking();
        return id != 0 && xdisplay::StackIndex(stacking, x.TopOf(id)) >= 0;
    };
    for (int round = 0; round < 2; ++round) {
        owned.SetWindowPos(&CWnd::wndTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        EXPECT_TRUE(PumpUntil([&] { return mapped(owned); }, 3000)) << "round " << round << ": gone when made topmost";
        owner.ShowWindow(SW_HIDE);
        EXPECT_TRUE(PumpUntil([&] { return mapped(owned); }, 3000)) << "round " << round << ": gone with its owner";
        owned.SetWindowPos(&CWnd::wndNoTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        owner.ShowWindow(SW_SHOW);
        EXPECT_TRUE(PumpUntil([&] { return mapped(owned) && Above(x, owned, owner); }, 3000))
            << "round " << round << ": gone or under its owner after topmost and back";
        EXPECT_TRUE(owned.IsWindowVisible());
    }
}

} // namespace
