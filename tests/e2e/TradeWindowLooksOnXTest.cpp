// How the trade windows look to a trader at the terminal, with the X server's own pointer and keyboard (xdotool) on an
// X server of the test's own, against a tessera-server of the test's own: the mini window's quote grid shows its
// names, prices and spread whole in every language and skin; the close window's side words read plainly in the dark
// skin, checked or not; the positions page's batch-close button keeps its dark face in the dark skin whatever came
// before; the change-order ticket's and the stop window's captions and result pages speak the interface's language,
// also after a switch with the window open. The pictures are left as looks-*.png.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/ColorManager.h"
#include "core/LangPublic.h"
#include "core/UserUsageHabit.h"
#include "frame/MainFrame.h"
#include "frame/TitlBar.h"
#include "frame/TopLogoWnd.h"
#include "platform/DrawnText.h"
#include "platform/Encoding.h"
#include "platform/WindowDC.h"
#include "support/Contrast.h"
#include "support/DemoLogin.h"
#include "support/Pump.h"
#include "support/TraderOnX.h"
#include "support/XDisplay.h"
#include "support/XKeys.h"
#include "textres/TextRes.h"
#include "trade/panes/DlgMiniMode.h"
#include "trade/tickets/DlgOdd.h"
#include "trade/tickets/DlgPingCang.h"
#include "trade/tickets/DlgSettingStopLoseWin.h"
#include "trading/TradeModule.h"

namespace trade_window_looks_on_x {

using demo_login::Capture;
using xkeys::Keys;
using xkeys::PointerClick;
using xkeys::PointerClickMiddle;
using xkeys::TypeKeys;

constexpr UINT kFirstLanguageCommand = 32860; // the language menu's simplified Chinese; traditional and English follow
constexpr const char* kLanguageNames[] = {"simplified", "traditional", "english"};
constexpr const char* kSkinNames[] = {"dark", "light"};
constexpr double kPlain = 7.0; // the contrast of a word that reads plainly

class DesktopTradeWindowLooksOnX : public trader_on_x::TraderOnXFixture {
protected:
    void SetUp() override {
        TraderOnXFixture::SetUp();
        SetDrawnTextListener([this](const DrawnTextRun& run) {
            if (run.painter && run.shown.right > run.shown.left)
                runs.push_back(run);
        });
    }
    void TearDown() override {
        SetDrawnTextListener({});
        TraderOnXFixture::TearDown();
    }

    void SwitchLanguage(int language) {
        m_frame->SendMessage(WM_COMMAND, kFirstLanguageCommand + static_cast<UINT>(language), 0);
        ASSERT_TRUE(PumpUntil([&] { return CLangPublic::GetInstance()->m_nLangType == language; }, 5000));
        PumpFor(300);
    }
    // 0 dark, 1 light, as the user's choice applies it.
    void SwitchSkin(int theme) {
        CUserUsageHabit::GetInstance()->m_nTheme = theme;
        m_frame->ApplyUserTheme();
        ASSERT_TRUE(PumpUntil([&] { return CColorManager::GetInstance()->m_nTheme == theme; }, 3000));
        PumpFor(300);
    }
    // The window painted afresh: the runs of text it and its children drew, with its picture.
    std::vector<DrawnTextRun> Paint(CWnd* wnd, const std::string& picture, Picture* shown = nullptr) {
        runs.clear();
        InvalidateAll(wnd);
        PumpFor(250);
        const Picture p = Capture(wnd->m_hWnd, picture);
        if (shown)
            *shown = p;
        std::vector<DrawnTextRun> out;
        for (const DrawnTextRun& run : runs)
            if (run.painter == wnd->m_hWnd || ::IsChild(wnd->m_hWnd, run.painter))
                out.push_back(run);
        return out;
    }
    static void InvalidateAll(CWnd* wnd) {
        wnd->Invalidate();
        for (CWnd* child = wnd->GetWindow(GW_CHILD); child; child = child->GetWindow(GW_HWNDNEXT))
            InvalidateAll(child);
    }
    static bool Drew(const std::vector<DrawnTextRun>& drawn, const CString& text) {
        for (const DrawnTextRun& run : drawn)
            if (run.text == text)
                return true;
        return false;
    }

    std::vector<DrawnTextRun> runs;
};

// | step                                                   | the mini window's quote grid                    |
// |--------------------------------------------------------|-------------------------------------------------|
// | mini mode, in each language and each skin              | every column's right edge inside the grid; no   |
// |                                                        | name, price, spread or head cut or clipped      |
TEST_F(DesktopTradeWindowLooksOnX, TheMiniGridShowsNamesPricesAndSpreadWholeInEveryLanguageAndSkin) {
    ON_OWN_X_DISPLAY_WITH_XDOTOOL(300000);
    ASSERT_NO_FATAL_FAILURE(SetUpTrader());
    auto* mini = dynamic_cast<CDlgMiniMode*>(TradeModule::GetInstance()->m_pMiniModeWnd);
    ASSERT_NE(mini, nullptr);
    PointerClickMiddle(&m_frame->GetTitleBar().m_wndTopLogo.m_buttons[CTopLogoWnd::kMiniMode]);
    ASSERT_TRUE(PumpUntil([&] { return mini->IsWindowVisible() != FALSE; }, 5000)) << "no mini window came";
    CGridCtrl& grid = mini->m_gridQuote;
    ASSERT_TRUE(PumpUntil([&] { return grid.GetRowCount() > 1; }, 5000)) << "the mini list is empty";
    for (int skin : {0, 1}) {
        ASSERT_NO_FATAL_FAILURE(SwitchSkin(skin));
        for (int language : {LANG_SIMPLIFIED_CHINESE, LANG_TRADITIONAL_CHINESE, LANG_ENGLISH}) {
            ASSERT_NO_FATAL_FAILURE(SwitchLanguage(language));
            const std::string name = std::string("looks-mini-") + kSkinNames[skin] + "-" + kLanguageNames[language];
            SCOPED_TRACE(name);
            const std::vector<DrawnTextRun> drawn = Paint(mini, name);
            CRect client;
            grid.GetClientRect(&client);
            for (int col = 0; col < 4; ++col) {
                CRect head;
                ASSERT_TRUE(grid.GetCellRect(0, col, &head));
                EXPECT_LE(head.right, client.right) << "column " << col << " runs out of the grid";
            }
            int gridWords = 0;
            for (const DrawnTextRun& run : drawn) {
                if (run.painter != grid.m_hWnd)
                    continue;
                ++gridWords;
                const std::string words = CStringToUtf8(run.text);
                EXPECT_EQ(run.text.Find(u'\u2026'), -1) << "cut: " << words;
                EXPECT_EQ(run.text.Find(u"..."), -1) << "cut: " << words;
                EXPECT_GE(run.shown.right, std::min<LONG>(run.box.right, client.right)) << "clipped: " << words;
            }
            EXPECT_GE(gridWords, 4 * grid.GetRowCount()) << "the grid drew fewer words than its cells";
        }
    }
    ASSERT_NO_FATAL_FAILURE(SwitchSkin(0));
    ASSERT_NO_FATAL_FAILURE(SwitchLanguage(LANG_SIMPLIFIED_CHINESE));
    PointerClickMiddle(&mini->m_buttonRestore);
    ASSERT_TRUE(PumpUntil([&] { return m_frame->IsWindowVisible() != FALSE; }, 5000));
}

// | step                                                   | the close window's side words                   |
// |--------------------------------------------------------|-------------------------------------------------|
// | a gold buy, its close window in the dark skin          | the checked word and the other at 4.5:1 or more |
// |                                                        | on what they stand on, in each language         |
TEST_F(DesktopTradeWindowLooksOnX, TheCloseWindowsSideWordsReadPlainlyInTheDarkSkin) {
    ON_OWN_X_DISPLAY_WITH_XDOTOOL(300000);
    ASSERT_NO_FATAL_FAILURE(SetUpTrader());
    ASSERT_EQ(CColorManager::GetInstance()->m_nTheme, 0);
    const long long id = Buy("0.01");
    ASSERT_NE(id, 0);
    // Each side word as the screen shows it, in the close window and in the batch window (where the radios are
    // narrower): whole in its box, 7:1 on what it stands on (not the least 4.5:1 that a mid grey reaches on the
    // bright highlight), in a bold face.
    const auto expectPlainSides = [&](CDlgPingCang* close, const std::string& name) {
        SCOPED_TRACE(name);
        const std::vector<DrawnTextRun> drawn = Paint(close, name);
        for (CMySkinRadioButton* radio : {&close->m_radioBuy, &close->m_radioSell}) {
            CString words;
            radio->GetWindowText(words);
            const std::string utf8 = CStringToUtf8(words) + (radio->IsChecked() ? " (checked)" : "");
            ASSERT_NE(radio->m_pCustomFont, nullptr) << utf8 << " in the buttons' thin face";
            LOGFONTW lf{};
            radio->m_pCustomFont->GetLogFont(&lf);
            EXPECT_GE(lf.lfWeight, FW_BOLD) << utf8 << " in a thin face";
            bool found = false;
            for (const DrawnTextRun& run : drawn)
                if (run.painter == radio->m_hWnd && run.text == words) {
                    found = true;
                    const double ratio = Contrast::Ratio(run.ink, run.paper);
                    EXPECT_GE(ratio, kPlain) << utf8 << " ink " << std::hex << run.ink << " on " << run.paper;
                    std::printf("%s %s ink %06lx on %06lx: %.2f:1\n", name.c_str(), utf8.c_str(),
                                static_cast<unsigned long>(run.ink), static_cast<unsigned long>(run.paper), ratio);
                    CClientDC dc(radio);
                    CFont* old = dc.SelectObject(radio->m_pCustomFont);
                    EXPECT_LE(static_cast<int>(dc.GetTextExtent(words).cx), run.box.right - run.box.left)
                        << utf8 << " cut by its box";
                    dc.SelectObject(old);
                }
            EXPECT_TRUE(found) << utf8 << " was not drawn";
            const Picture p = Capture(radio->m_hWnd, name + (radio == &close->m_radioBuy ? "-buy" : "-sell"));
            EXPECT_GE(Contrast::OfText(p, CRect(14, 0, p.width, p.height)), kPlain) << utf8 << " on the screen";
        }
    };
    for (int language : {LANG_SIMPLIFIED_CHINESE, LANG_TRADITIONAL_CHINESE, LANG_ENGLISH}) {
        ASSERT_NO_FATAL_FAILURE(SwitchLanguage(language));
        CDlgPingCang* close = OpenCloseWindow(id);
        ASSERT_NE(close, nullptr);
        expectPlainSides(close, std::string("looks-close-sides-") + kLanguageNames[language]);
        Keys("Escape");
        ASSERT_TRUE(PumpUntil([&] { return !close->IsWindowVisible(); }, 5000));
        PointerClickMiddle(&pane->m_buttonCloseAll);
        ASSERT_TRUE(PumpUntil([&] { return close->IsWindowVisible() && close->m_bBatch; }, 5000)) << "no batch window";
        PumpFor(200);
        expectPlainSides(close, std::string("looks-batch-sides-") + kLanguageNames[language]);
        Keys("Escape");
        ASSERT_TRUE(PumpUntil([&] { return !close->IsWindowVisible(); }, 5000));
    }
}

// | step                                                   | the batch-close button                          |
// |--------------------------------------------------------|-------------------------------------------------|
// | dark skin from the start, no positions                 | a dark face, its words at 4.5:1                 |
// | a position; the light skin and back; each language     | the same after each                             |
TEST_F(DesktopTradeWindowLooksOnX, TheBatchCloseButtonKeepsItsDarkFaceInTheDarkSkin) {
    ON_OWN_X_DISPLAY_WITH_XDOTOOL(300000);
    ASSERT_NO_FATAL_FAILURE(SetUpTrader());
    if (pane->m_nCurTab != INDENT_PAGE_POSITIONS)
        PointerClick(pane, pane->m_rcTabs[INDENT_PAGE_POSITIONS].CenterPoint());
    ASSERT_TRUE(PumpUntil([&] { return pane->m_buttonCloseAll.IsWindowVisible() != FALSE; }, 5000));
    const auto expectDark = [&](const std::string& after) {
        SCOPED_TRACE(after);
        ASSERT_EQ(CColorManager::GetInstance()->m_nTheme, 0);
        PumpFor(300);
        const Picture p = Capture(pane->m_buttonCloseAll.m_hWnd, "looks-batch-close-" + after);
        const CRect all(0, 0, p.width, p.height);
        const COLORREF face = Contrast::BackgroundIn(p, all);
        EXPECT_LT(Contrast::Luminance(face), 0.15) << std::hex << "the face is " << face;
        EXPECT_GE(Contrast::OfText(p, all), Contrast::kText) << "its words";
        std::printf("batch close after %s: face %06lx, words %.2f:1, enabled %d\n", after.c_str(),
                    static_cast<unsigned long>(face), Contrast::OfText(p, all),
                    pane->m_buttonCloseAll.IsWindowEnabled() ? 1 : 0);
    };
    expectDark("start-no-positions");
    ASSERT_NE(Buy("0.01"), 0);
    expectDark("a-position");
    ASSERT_NO_FATAL_FAILURE(SwitchSkin(1));
    ASSERT_NO_FATAL_FAILURE(SwitchSkin(0));
    expectDark("light-and-back");
    for (int language : {LANG_TRADITIONAL_CHINESE, LANG_ENGLISH, LANG_SIMPLIFIED_CHINESE}) {
        ASSERT_NO_FATAL_FAILURE(SwitchLanguage(language));
        expectDark(std::string("language-") + kLanguageNames[language]);
    }
}

// | step                                                   | the change-order ticket                         |
// |--------------------------------------------------------|-------------------------------------------------|
// | a buy limit changed (price typed, Enter), in each      | the caption and the result page's title in the  |
// | language                                               | interface's language                            |
// | the language switched on the result page               | both follow                                     |
// | a position's stop-loss set                             | the stop window's caption and heading likewise  |
TEST_F(DesktopTradeWindowLooksOnX, TheChangeOrdersCaptionAndResultTitleSpeakTheInterfacesLanguage) {
    ON_OWN_X_DISPLAY_WITH_XDOTOOL(300000);
    ASSERT_NO_FATAL_FAILURE(SetUpTrader());
    ASSERT_NO_FATAL_FAILURE(PlaceBuyLimit("2620", "0.01"));
    CTextRes* texts = CTextRes::GetInstance();
    CDlgOdd* ticket = controller->m_pDlgOdd;
    const char* prices[] = {"2619", "2618", "2617"};
    for (int language : {LANG_SIMPLIFIED_CHINESE, LANG_TRADITIONAL_CHINESE, LANG_ENGLISH}) {
        ASSERT_NO_FATAL_FAILURE(SwitchLanguage(language));
        const std::string name = std::string("looks-change-order-") + kLanguageNames[language];
        SCOPED_TRACE(name);
        if (pane->m_nCurTab != INDENT_PAGE_ORDERS)
            PointerClick(pane, pane->m_rcTabs[INDENT_PAGE_ORDERS].CenterPoint());
        ASSERT_TRUE(PumpUntil([&] { return pane->m_gridGuaDan.GetRowCount() == 2; }, 10000)) << "no order row";
        CRect cell;
        ASSERT_TRUE(pane->m_gridGuaDan.GetCellRect(1, 0, &cell));
        PointerClick(&pane->m_gridGuaDan, cell.CenterPoint());
        PointerClickMiddle(&pane->m_buttonModifyOrder);
        ASSERT_TRUE(PumpUntil([&] { return ticket->m_bModify && ticket->IsWindowVisible(); }, 5000))
            << "修改 opened no change ticket";
        CString caption;
        ticket->GetWindowText(caption);
        std::printf("%s: caption \"%s\"\n", name.c_str(), CStringToUtf8(caption).c_str());
        EXPECT_EQ(caption.Find(texts->LoadStringW(46201).Left(language == LANG_ENGLISH ? 4 : 2)), 0)
            << CStringToUtf8(caption);
        ticket->GotoDlgCtrl(&ticket->m_editPrice);
        TypeKeys(prices[language]);
        Keys("Return");
        ASSERT_TRUE(PumpUntil([&] { return ticket->m_nState == TICKET_STATE_RESULT; }, 20000)) << "no answer came";
        ASSERT_TRUE(ticket->m_bSuccess) << "refused with " << ticket->m_nResult;
        std::vector<DrawnTextRun> drawn = Paint(ticket, name + "-result");
        ticket->GetWindowText(caption);
        std::printf("%s: result caption \"%s\"\n", name.c_str(), CStringToUtf8(caption).c_str());
        EXPECT_TRUE(Drew(drawn, texts->LoadStringW(46201))) << "the result page's title is not the language's";
        EXPECT_EQ(caption.Find(texts->LoadStringW(46201).Left(language == LANG_ENGLISH ? 4 : 2)), 0)
            << CStringToUtf8(caption);
        // The language switched with the result page up: its title and the caption follow.
        const int other = language == LANG_ENGLISH ? LANG_SIMPLIFIED_CHINESE : LANG_ENGLISH;
        ASSERT_NO_FATAL_FAILURE(SwitchLanguage(other));
        drawn = Paint(ticket, name + "-result-switched");
        ticket->GetWindowText(caption);
        std::printf("%s: switched caption \"%s\"\n", name.c_str(), CStringToUtf8(caption).c_str());
        EXPECT_EQ(caption.Find(texts->LoadStringW(46201).Left(other == LANG_ENGLISH ? 4 : 2)), 0)
            << CStringToUtf8(caption);
        EXPECT_TRUE(Drew(drawn, texts->LoadStringW(46201))) << "the result page kept the old language's title";
        ASSERT_NO_FATAL_FAILURE(SwitchLanguage(language));
        Keys("Escape");
        ASSERT_TRUE(PumpUntil([&] { return !ticket->IsWindowVisible(); }, 5000));
    }

    // A position's stop-loss, set from its cell with the down arrow and Enter: the stop window's result page.
    const long long id = Buy("0.01");
    ASSERT_NE(id, 0);
    for (int language : {LANG_SIMPLIFIED_CHINESE, LANG_TRADITIONAL_CHINESE, LANG_ENGLISH}) {
        ASSERT_NO_FATAL_FAILURE(SwitchLanguage(language));
        const std::string name = std::string("looks-stop-result-") + kLanguageNames[language];
        SCOPED_TRACE(name);
        CDlgSettingStopLoseWin* stops = OpenStops(id, IndentColumns::POS_STOPLOSS);
        ASSERT_NE(stops, nullptr) << "no stop window came";
        PointerClick(stops, stops->m_rcArrows[1].CenterPoint());
        Keys("Return");
        ASSERT_TRUE(PumpUntil([&] { return stops->m_nState == TICKET_STATE_RESULT; }, 20000)) << "no answer came";
        ASSERT_EQ(stops->m_nResult, 0);
        for (const bool switched : {false, true}) {
            if (switched) {
                ASSERT_NO_FATAL_FAILURE(SwitchLanguage(language == LANG_ENGLISH ? LANG_SIMPLIFIED_CHINESE : LANG_ENGLISH));
            }
            const std::vector<DrawnTextRun> drawn = Paint(stops, name + (switched ? "-switched" : ""));
            CString caption;
            stops->GetWindowText(caption);
            std::printf("%s%s: caption \"%s\"\n", name.c_str(), switched ? " switched" : "",
                        CStringToUtf8(caption).c_str());
            EXPECT_TRUE(Drew(drawn, CDlgSettingStopLoseWin::SuccessHeading()))
                << CStringToUtf8(CDlgSettingStopLoseWin::SuccessHeading()) << " not drawn";
            EXPECT_EQ(caption.Find(texts->LoadStringW(62006)), 0) << CStringToUtf8(caption);
        }
        ASSERT_NO_FATAL_FAILURE(SwitchLanguage(language));
        Keys("Escape");
        ASSERT_TRUE(PumpUntil([&] { return !stops->IsWindowVisible(); }, 5000));
    }
}

} // namespace trade_window_looks_on_x
