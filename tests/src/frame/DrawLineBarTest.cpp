#include "frame/DrawLineBar.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "FrameTestSupport.h"
#include "core/DataBase.h"
#include "platform/ToolBar.h"
#include "core/LangPublic.h"
#include "platform/wnd/SystemInfo.h"
#include "support/Pump.h"
#include "frame/MainFrame.h"

namespace {

struct BarFrame {
    CBarFrameWnd& frame = *new CBarFrameWnd; // deletes itself with its window
    BarFrame() { frame.Create(nullptr, u"frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 1100, 700)); }
    ~BarFrame() {
        if (frame.m_hWnd)
            frame.DestroyWindow();
    }
};

// The bar floats hidden at the screen's width - 400 and a quarter of its height, three buttons a row (the 29 tools,
// then its close button), never docking; its frame's caption is always text 2046, and closing the frame (the
// desktop's close, the bar's close button, Esc to the frame) hides it and tells the main view the bar is gone.
TEST(DrawLineBar, FloatsHiddenInRowsOfThreeAndClosingTellsTheView) {
    UseProgramTexts();
    RegisterResourceImages();
    ViewHost viewHost;
    BarFrame host;
    host.frame.SetActiveView(&viewHost.view, FALSE);
    CToolBar bar;
    ASSERT_TRUE(CreateDrawLineBar(bar, &host.frame));
    ASSERT_EQ(bar.GetCount(), 30);
    EXPECT_EQ(bar.GetItemID(28), kLastDrawToolCommand);
    EXPECT_EQ(bar.GetItemID(29), kDrawLineBarCloseCommand);
    for (int i = 0; i < bar.GetCount(); ++i) {
        SCOPED_TRACE(i);
        const bool endsRow = i % 3 == 2 && i != 29;
        EXPECT_EQ((bar.GetButtonStyle(i) & TBBS_WRAPPED) != 0, endsRow);
    }
    EXPECT_EQ(bar.GetDockingStyle(), 0u);
    EXPECT_FALSE(bar.IsBarVisible());
    CFloatBarFrame* floating = bar.GetFloatingFrame();
    ASSERT_NE(floating, nullptr);
    CRect rc;
    floating->GetWindowRect(&rc);
    EXPECT_EQ(rc.TopLeft(), CPoint(GetSystemMetrics(SM_CXSCREEN) - 400, GetSystemMetrics(SM_CYSCREEN) / 4));
    CString caption;
    floating->GetWindowText(caption);
    EXPECT_EQ(caption, LoadResText(4158));
    bar.SetWindowText(u"another title");
    floating->GetWindowText(caption);
    EXPECT_EQ(caption, LoadResText(2046));

    const auto closes = [&](const char* how, const std::function<void()>& close) {
        SCOPED_TRACE(how);
        bar.ShowBar(TRUE, FALSE);
        viewHost.view.m_bControlBar = TRUE;
        ASSERT_TRUE(bar.IsBarVisible());
        close();
        EXPECT_FALSE(viewHost.view.m_bControlBar);
        EXPECT_FALSE(bar.IsBarVisible());
    };
    closes("the frame's close", [&] { floating->SendMessage(WM_CLOSE); });
    closes("the close button", [&] { CloseDrawLineBar(bar); });
    closes("Esc", [&] { floating->SendMessage(WM_KEYDOWN, VK_ESCAPE, 0); });
    host.frame.SetActiveView(nullptr, FALSE);
}

TEST(DrawLineBar, TipTextsOfTheDrawingCommands) {
    UseProgramTexts();
    RegisterResourceImages();
    auto* frame = new CMainFrame; // deletes itself with its window
    ASSERT_TRUE(frame->Create(nullptr, u"frame", WS_OVERLAPPEDWINDOW, CRect(0, 0, 1100, 700)));
    struct Case {
        UINT command;
        UINT text; // 0: the bar's default tip stays
    };
    const Case cases[] = {{699, 4943}, {704, 4960}, {709, 4950}, {710, 4949}, {719, 5132}, {726, 4961},
                          {729, 4962}, {kDrawLineBarCloseCommand, 4046}, {727, 0}, {728, 0}, {698, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        NMTTDISPINFOW info{};
        info.hdr.code = TTN_NEEDTEXTW;
        info.hdr.idFrom = c.command;
        LRESULT result = 1;
        EXPECT_TRUE(frame->OnDrawToolTipText(0, &info.hdr, &result));
        EXPECT_EQ(CString(info.szText), c.text ? LoadResText(c.text) : CString());
        EXPECT_EQ(DrawToolTipTextId(c.command), c.text);
    }
    // Through the bar, when this frame is the one that made it.
    if (frame->GetToolDrawLineWnd()) {
        EXPECT_EQ(frame->GetToolDrawLine().GetTipText(0), LoadResText(4943));
    }
    frame->DestroyWindow();
}

// A language change re-titles the bar's floating frame in the new language (a suite of its own: the bar is made once
// per process).
TEST(DrawLineBarLanguage, ALanguageChangeRetitlesTheFloatingFrame) {
    UseProgramTexts();
    RegisterResourceImages();
    if (CMainFrame::IsToolDrawLineMade())
        GTEST_SKIP() << "an earlier frame of this process made the bar";
    auto* frame = new CMainFrame; // deletes itself with its window
    ASSERT_TRUE(frame->Create(nullptr, u"frame", WS_OVERLAPPEDWINDOW, CRect(0, 0, 1100, 700)));
    CFloatBarFrame* floating = frame->GetToolDrawLine().GetFloatingFrame();
    ASSERT_NE(floating, nullptr);
    CLangPublic* language = CLangPublic::GetInstance();
    const int before = language->m_nLangType;
    std::map<int, CString> titles;
    for (int lang : {LANG_SIMPLIFIED_CHINESE, LANG_ENGLISH}) {
        ASSERT_TRUE(language->SetLanguage(lang));
        titles[lang] = LoadResText(2046);
    }
    ASSERT_NE(titles[LANG_SIMPLIFIED_CHINESE], titles[LANG_ENGLISH]);
    for (int lang : {LANG_SIMPLIFIED_CHINESE, LANG_ENGLISH}) {
        language->SetLanguage(lang);
        frame->SendMessage(WM_DATA_NOTIFY, 23, 0);
        CString caption;
        floating->GetWindowText(caption);
        EXPECT_EQ(caption, titles[lang]) << lang;
    }
    language->SetLanguage(before);
    frame->DestroyWindow();
}

// The bar is made once per process: of two frames at most the first has one, and none when an earlier frame of
// the process made it.
TEST(DrawLineBar, MadeOncePerProcess) {
    UseProgramTexts();
    RegisterResourceImages();
    const BOOL madeBefore = CMainFrame::IsToolDrawLineMade();
    auto* first = new CMainFrame;
    auto* second = new CMainFrame;
    ASSERT_TRUE(first->Create(nullptr, u"first", WS_OVERLAPPEDWINDOW, CRect(0, 0, 1100, 700)));
    ASSERT_TRUE(second->Create(nullptr, u"second", WS_OVERLAPPEDWINDOW, CRect(0, 0, 1100, 700)));
    EXPECT_EQ(first->GetToolDrawLineWnd() != nullptr, !madeBefore);
    EXPECT_EQ(second->GetToolDrawLineWnd(), nullptr);
    EXPECT_TRUE(CMainFrame::IsToolDrawLineMade());
    if (first->GetToolDrawLineWnd()) {
        EXPECT_TRUE(IsWindow(first->GetToolDrawLineWnd()));
        EXPECT_EQ(first->GetToolDrawLine().GetCount(), 30);
    }
    second->DestroyWindow();
    first->DestroyWindow();
}

} // namespace

namespace {

// A drawing command shows the frame's hidden drawing-tool bar and the view remembers it did; in a process whose
// first frame made the bar earlier, this frame has none and nothing shows.
TEST(DrawLineBar, ADrawingCommandShowsTheBar) {
    UseProgramTexts();
    RegisterResourceImages();
    const BOOL madeBefore = CMainFrame::IsToolDrawLineMade();
    auto* frame = new CMainFrame; // deletes itself with its window
    ASSERT_TRUE(frame->Create(nullptr, u"frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 1024, 700)));
    auto* view = new CMainView; // deletes itself with its window
    view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), frame, AFX_IDW_PANE_FIRST);
    frame->SetActiveView(view, FALSE);
    EXPECT_EQ(frame->GetToolDrawLineWnd() != nullptr, !madeBefore);
    frame->SendMessage(WM_COMMAND, 705, 0);
    if (frame->GetToolDrawLineWnd()) {
        EXPECT_TRUE(frame->GetToolDrawLine().IsBarVisible());
        EXPECT_TRUE(view->m_bControlBar);
        view->m_bControlBar = FALSE;
        frame->SendMessage(WM_COMMAND, 705, 0); // shown already: the flag stays as it is
        EXPECT_FALSE(view->m_bControlBar);
    } else {
        EXPECT_FALSE(view->m_bControlBar);
    }
    frame->DestroyWindow();
}

} // namespace
