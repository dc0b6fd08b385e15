/*
 * Runs the command bars in real frames: menus, accelerators, docking, status panes, skins and
 * saved layouts. Each frame test builds a RecordingFrame, drives it through calls, timers or key
 * input, pumps messages until the effect arrives and then reads what the frame recorded. Bars are
 * mostly locals of the test while the frame deletes itself with its window, so docked locals are
 * removed from the frame before it is destroyed. The skin and paint managers and the program
 * folder are shared by the process, so the tests that change them clean up at the end.
 */
#include "platform/CommandBars.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>

#include "platform/Encoding.h"
#include "platform/FileSystem.h"
#include "platform/Profile.h"
#include "platform/dlg/MenuInternal.h"
#include "platform/wnd/Keyboard.h"
#include "platform/wnd/SyntheticInput.h"
#include "platform/wnd/SystemInfo.h"
#include "support/Pump.h"

namespace {

// Holds what the timer does to the open menu. It captures the test's locals by reference, so the
// test must clear it before they go out of scope.
std::function<void()> g_whileOpen;

// Acts on the pop-up once it is open: the timer ticks until then, however late the menu's own loop starts.
void OpenMenuTimer(HWND hwnd, UINT, UINT_PTR id, DWORD) {
    // Returning without killing the timer gives it another tick. Once the menu is open the timer
    // is killed first, so the action runs a single time.
    if (!menuimpl::IsMenuOpen())
        return;
    ::KillTimer(hwnd, id);
    if (g_whileOpen)
        g_whileOpen();
}

// A frame that records its commands and disables one item through its update handler.
class RecordingFrame : public CBarFrameWnd {
public:
    // TRUE ends the routing of a command here. Ids below kRecordedFrom, such as 40001 for Copy, go
    // on to the base class, as do calls that carry a pHandlerInfo, which ask for a handler instead
    // of running the command.
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override {
        if (nCode == CN_UPDATE_COMMAND_UI && nID == kDisabled) {
            ++updates;
            // For an update notification pExtra points to the CCmdUI of the item being refreshed,
            // which makes this cast valid.
            static_cast<CCmdUI*>(pExtra)->Enable(FALSE);
            return TRUE;
        }
        if (nCode == CN_COMMAND && !pHandlerInfo && nID >= kRecordedFrom) {
            commands.push_back(nID);
            return TRUE;
        }
        return CBarFrameWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
    }
    static constexpr UINT kRecordedFrom = 57600;
    static constexpr UINT kFirst = 57665;
    static constexpr UINT kDisabled = 57666;
    std::vector<UINT> commands;
    int updates = 0;
};

// A bar of a fixed height along one side.
class SideBar : public CControlBar {
public:
    // Side and height are set before the bar is created and handed to the frame, so both are in
    // place when the frame first sees it. The frame keeps the bar listed until RemoveControlBar.
    SideBar(CBarFrameWnd* frame, UINT id, DWORD side, int height) {
        m_dwBarStyle = side;
        m_nHeight = height;
        CreateEx(0, nullptr, u"bar", WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), frame, id);
        frame->AddControlBar(this);
    }
};

RecordingFrame* MakeFrame() {
    auto* frame = new RecordingFrame; // deletes itself with its window
    // ASSERT_TRUE cannot be used here, because it returns without a value and this function has to
    // return the frame.
    EXPECT_TRUE(frame->Create(nullptr, u"bars", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 800, 500)));
    EXPECT_TRUE(frame->InitCommandBars());
    return frame;
}

// A menu of two pop-ups: "&File" (exit, a disabled item) and "&Edit".
HMENU MakeMenu() {
    CMenu file, edit, bar;
    file.CreatePopupMenu();
    file.AppendMenu(MF_STRING, RecordingFrame::kFirst, u"Exit");
    file.AppendMenu(MF_STRING, RecordingFrame::kDisabled, u"Grey");
    edit.CreatePopupMenu();
    edit.AppendMenu(MF_STRING, 40001, u"Copy");
    bar.CreateMenu();
    // Detach() takes the handle away from the local CMenu, whose destructor would otherwise
    // destroy the pop-up. From here on the pop-up belongs to the bar's menu and is destroyed with
    // it.
    bar.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(file.Detach()), u"&File");
    bar.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(edit.Detach()), u"&Edit");
    return bar.Detach();
}

} // namespace

TEST(CommandBars, TheMenuBarOpensItsPopupsForTheFrameAfterTheUpdateHandlers) {
    RecordingFrame* frame = MakeFrame();
    CMenuBar* bar = frame->GetCommandBars()->SetMenu(129, u"Menu Bar");
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->GetTitle(), CString(u"Menu Bar"));
    bar->SetFlags(BAR_FLAGS_ALL, 0);
    bar->ShowGripper(FALSE);
    EXPECT_EQ(bar->GetFlags(), 0u);
    EXPECT_FALSE(bar->HasGripper());
    EXPECT_EQ(bar->GetItemCount(), 5); // menu 129 of the resources

    CMenu menu;
    menu.Attach(MakeMenu());
    bar->SetMenu(menu.m_hMenu); // a menu handed over later replaces it
    ASSERT_EQ(bar->GetItemCount(), 2);
    // Mnemonics ignore case and come from the bar's own captions: 'e' finds "&Edit", while 'x'
    // finds nothing, although a pop-up holds "Exit".
    EXPECT_EQ(bar->FindMnemonic(u'e'), 1);
    EXPECT_EQ(bar->FindMnemonic(u'F'), 0);
    EXPECT_EQ(bar->FindMnemonic(u'x'), -1);
    const CRect first = bar->GetItemRect(0), second = bar->GetItemRect(1);
    // The + 1 lets the two items touch: first.right may equal second.left but not pass it.
    EXPECT_LT(first.right, second.left + 1);
    EXPECT_EQ(bar->HitTest(second.CenterPoint()), 1);

    // A disabled item cannot be chosen: the update handler ran before the pop-up opened.
    bool choseGrey = true;
    // choseGrey starts as true, so the later check can pass only if this callback has run and the
    // choice was refused. The second choice picks an enabled item, which gives the frame its
    // command.
    g_whileOpen = [&] {
        choseGrey = menuimpl::ChooseOpenMenuItem(RecordingFrame::kDisabled);
        menuimpl::ChooseOpenMenuItem(RecordingFrame::kFirst);
    };
    ::SetTimer(frame->m_hWnd, 77, 30, &OpenMenuTimer);
    // The timer has to be running before this call, since the menu runs its own loop and the test
    // cannot act until that ends.
    EXPECT_TRUE(bar->TrackPopup(0));
    // The command may still be waiting in the queue when TrackPopup returns, so messages are
    // pumped until the frame has it.
    PumpUntil([&] { return !frame->commands.empty(); }, 30000);
    g_whileOpen = nullptr;
    EXPECT_EQ(frame->updates, 1);
    EXPECT_FALSE(choseGrey);
    ASSERT_EQ(frame->commands.size(), 1u);
    EXPECT_EQ(frame->commands[0], RecordingFrame::kFirst);

    // The bar's window can move into another window (a caption bar's slot).
    CWnd slot;
    ASSERT_TRUE(slot.CreateEx(0, nullptr, u"slot", WS_CHILD | WS_VISIBLE, CRect(0, 0, 400, 30), frame, 100));
    bar->SetParent(&slot);
    EXPECT_EQ(bar->GetParent(), &slot);
    // The bar lets go of the menu while the local CMenu that holds its handle still exists.
    bar->SetMenu(nullptr);
    frame->DestroyWindow();
}

TEST(CommandBars, AcceleratorsGiveTheFrameTheirCommands) {
    RecordingFrame* frame = MakeFrame();
    CShortcutManager* keys = frame->GetShortcutManager();
    EXPECT_FALSE(keys->SetAccelerators(999991));
    ASSERT_TRUE(keys->SetAccelerators(128));
    struct Case {
        UINT key;
        BYTE modifiers;
        WORD command;
    } cases[] = {{'X', FCONTROL | FALT, 57665}, {'X', FCONTROL, 0}, {'P', FCONTROL, 57607}, {'P', 0, 0},
                 {VK_F4, FCONTROL, 33210}};
    // Modifiers must match exactly: X with Ctrl and Alt gives 57665, but X with Ctrl alone gives
    // 0, the answer for no such chord.
    for (const Case& c : cases)
        EXPECT_EQ(keys->FindCommand(c.key, c.modifiers), c.command) << c.key << " " << int(c.modifiers);

    // A key message with Ctrl held reaches the frame as the command, before any window sees the key.
    SimulateKeyInput(VK_CONTROL, TRUE);
    // GetKeyState follows the input messages already taken from the queue, so the key counts as
    // held only after pumping. A negative value means the key is down.
    PumpUntil([] { return GetKeyState(VK_CONTROL) < 0; }, 30000);
    ASSERT_LT(GetKeyState(VK_CONTROL), 0);
    // The message is built by hand and passed straight to the frame, so the Ctrl state comes from
    // the simulated key and not from the message.
    MSG msg{frame->m_hWnd, WM_KEYDOWN, 'X', 0, 0, {0, 0}};
    EXPECT_FALSE(frame->PreTranslateMessage(&msg)); // Ctrl alone: not a chord of the table
    EXPECT_TRUE(frame->commands.empty());
    msg.wParam = 'P';
    EXPECT_TRUE(frame->PreTranslateMessage(&msg));
    // Ctrl is released before the assertions below, so a failure there does not leave it held for
    // the tests that follow.
    SimulateKeyInput(VK_CONTROL, FALSE);
    PumpUntil([] { return GetKeyState(VK_CONTROL) >= 0; }, 30000);
    ASSERT_EQ(frame->commands.size(), 1u);
    EXPECT_EQ(frame->commands[0], 57607u);
    frame->DestroyWindow();
}

TEST(CommandBars, BarsDockAlongTheirSidesAndTheViewTakesTheRest) {
    RecordingFrame* frame = MakeFrame();
    SideBar top(frame, AFX_IDW_CONTROLBAR_FIRST + 2, CBRS_TOP, 30);
    SideBar bottom(frame, AFX_IDW_CONTROLBAR_FIRST + 3, CBRS_BOTTOM, 22);
    SideBar outside(frame, 1000, CBRS_TOP, 50); // not in the id range: left where it is
    // The minimum of 26 exceeds the bar's own height of 22, so the bar takes 26 and the view ends
    // at client.bottom - 26.
    bottom.m_nMinHeight = 26;
    frame->RecalcLayout();
    CRect client;
    frame->GetClientRect(&client);
    CRect rc;
    top.GetWindowRect(&rc);
    frame->ScreenToClient(&rc);
    EXPECT_EQ(rc, CRect(0, 0, client.right, 30));
    bottom.GetWindowRect(&rc);
    frame->ScreenToClient(&rc);
    EXPECT_EQ(rc, CRect(0, client.bottom - 26, client.right, client.bottom)); // the minimum height holds
    EXPECT_EQ(frame->GetViewRect(), CRect(0, 30, client.right, client.bottom - 26));

    // Hiding a bar lays the frame out again after the current message.
    top.ShowBar(FALSE);
    // The old value is expected here: ShowBar leaves the layout for later, and the view moves up
    // to 0 only once messages are pumped.
    EXPECT_EQ(frame->GetViewRect().top, 30);
    PumpUntil([&] { return frame->GetViewRect().top == 0; });
    EXPECT_EQ(frame->GetViewRect().top, 0);
    // The bars are locals, so the frame has to forget them before they go out of scope.
    frame->RemoveControlBar(&top);
    frame->RemoveControlBar(&bottom);
    frame->RemoveControlBar(&outside);
    frame->DestroyWindow();
}

TEST(CommandBars, StatusBarPanesKeepTheirWidthsAndTheStretchingOneTakesTheRest) {
    RecordingFrame* frame = MakeFrame();
    CStatusBar status;
    ASSERT_TRUE(status.Create(frame));
    static const UINT panes[] = {1, 2, 3};
    ASSERT_TRUE(status.SetIndicators(panes, 3));
    EXPECT_FALSE(status.SetIndicators(panes, 0));
    status.SetPaneInfo(0, 1, CStatusBar::SBPS_NORMAL, 100);
    // The stretching pane's width of 0 is not used: it runs from 100, where the first pane ends,
    // to 60 short of the right edge.
    status.SetPaneInfo(1, 2, CStatusBar::SBPS_STRETCH, 0);
    status.SetPaneInfo(2, 3, CStatusBar::SBPS_NORMAL, 60);
    frame->RecalcLayout();
    CRect client, rc;
    status.GetClientRect(&client);
    status.GetItemRect(1, &rc);
    EXPECT_EQ(rc.left, 100);
    EXPECT_EQ(rc.right, client.right - 60);
    EXPECT_TRUE(status.SetPaneText(2, u"12:00"));
    EXPECT_EQ(status.GetPaneText(2), CString(u"12:00"));
    // Three panes have the indexes 0 to 2, so 3 is refused.
    EXPECT_FALSE(status.SetPaneText(3, u"none"));
    frame->RemoveControlBar(&status);
    frame->DestroyWindow();
}

TEST(CommandBars, SkinsSelectOurPalettesByFileNameAndAFailureKeepsTheLook) {
    namespace fs = std::filesystem;
    // The process id in the name keeps test programs running at the same time out of each other's
    // folder.
    const fs::path folder = fs::temp_directory_path() / ("bar-styles-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    std::ofstream(folder / "Night.skin.ini") << "[Colors]\nMenu=#102030\nMenuText=#E0E0E0\nHighlight=bad\n";
    std::ofstream(folder / "Empty.skin.ini") << "[Colors]\n";
    CSkinManager* skin = CSkinManager::GetInstance();
    skin->Reset();
    skin->SetStylesFolder(Utf8ToCString(folder.string() + "/"));

    // The folder part of the skin's path is dropped and ".ini" is added to the name, so this reads
    // Night.skin.ini in the styles folder.
    EXPECT_TRUE(skin->LoadSkin(u"styles\\Night.skin", u"Normal.ini"));
    EXPECT_EQ(skin->GetSkinName(), CString(u"Night.skin"));
    EXPECT_EQ(skin->GetThemeSysColor(COLOR_MENU), RGB(0x10, 0x20, 0x30));
    EXPECT_EQ(skin->GetThemeSysColor(COLOR_HIGHLIGHT), GetSysColor(COLOR_HIGHLIGHT)); // a bad value: the system's
    EXPECT_EQ(skin->GetFrameBorders(WS_OVERLAPPEDWINDOW, 0), CRect(0, 0, 0, 0));

    // The paint manager's theme takes the bars' colours from the palette.
    CBarPaintManager::GetInstance()->SetTheme(3);
    EXPECT_EQ(CBarPaintManager::GetInstance()->GetTheme(), 3);
    // The bar face takes the palette's Menu colour, here #102030.
    EXPECT_EQ(CBarPaintManager::GetInstance()->m_clrBarFace, RGB(0x10, 0x20, 0x30));

    // A palette without colours fails just like a missing one, and the checks below show that
    // Night.skin stays in force.
    for (const char16_t* broken : {u"Empty.skin", u"Missing.skin", u""})
        EXPECT_FALSE(skin->LoadSkin(broken, u"")) << CStringToUtf8(broken);
    EXPECT_EQ(skin->GetSkinName(), CString(u"Night.skin"));
    EXPECT_EQ(skin->GetThemeSysColor(COLOR_MENU), RGB(0x10, 0x20, 0x30));
    skin->Reset();
    skin->SetStylesFolder(CString());
    // The paint manager keeps its own copies of the colours, so it is refreshed after the skin has
    // been reset.
    CBarPaintManager::GetInstance()->RefreshMetrics();
    fs::remove_all(folder);
}

TEST(CommandBars, SavingWritesEachBarsVisibilityAndPlace) {
    RecordingFrame* frame = MakeFrame();
    ASSERT_NE(frame->GetCommandBars()->SetMenu(129, u"Menu Bar"), nullptr);
    CStatusBar status;
    ASSERT_TRUE(status.Create(frame));
    frame->RecalcLayout();
    // A program folder of the test's own: other test programs of the build empty the shared folder's UserData.
    namespace fs = std::filesystem;
    const fs::path folder = fs::temp_directory_path() / ("bar-program-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    // This has to come before the path is asked for and the bars are saved, as both depend on the
    // program folder.
    PlaceProgramInFolder(folder.string());
    const CString profile = u"CommandBarsTest";
    const CString file = CBarFrameWnd::CommandBarsFile(profile);
    EXPECT_EQ(CStringToUtf8(file), (folder / "UserData" / "CommandBarsTest.ini").string());
    ASSERT_TRUE(frame->SaveCommandBars(profile));
    // The two bars are the menu bar and the status bar, written in that order as Bar0 and Bar1.
    // The fallbacks differ from the expected values, so a missing key fails the test.
    EXPECT_EQ(GetPrivateProfileInt(u"CommandBars", u"Count", 0, file), 2u);
    EXPECT_EQ(GetPrivateProfileString(u"Bar0", u"Side", u"", file), CString(u"top"));
    EXPECT_EQ(GetPrivateProfileInt(u"Bar0", u"Visible", 0, file), 1u);
    EXPECT_EQ(GetPrivateProfileString(u"Bar1", u"Side", u"", file), CString(u"bottom"));
    EXPECT_EQ(GetPrivateProfileInt(u"Bar1", u"Id", 0, file), AFX_IDW_STATUS_BAR);
    EXPECT_FALSE(GetPrivateProfileString(u"Bar1", u"Place", u"", file).IsEmpty());
    PlaceProgramInFolder("");
    fs::remove_all(folder);
    frame->RemoveControlBar(&status);
    frame->DestroyWindow();
}

TEST(CommandBars, TheDockingPaneManagerHoldsNoPanes) {
    CDockingPaneManager panes;
    EXPECT_EQ(panes.GetPaneCount(), 0);
    EXPECT_FALSE(panes.IsMiniFrame(nullptr));
}
