// The main window's words in each interface language, the language switched from the main window's own menu with the
// X server's pointer: 窗口's intraday chart and 帮助's log upload read as what they do; the side-panel buttons of the
// chart strip say that they show and hide the quote list and the tick view; the message centre, open beside the
// charts, shows its caption in the language switched to (what the X server shows, not only the window's text).

#include <gtest/gtest.h>

#include <string>

#include "core/ColorManager.h"
#include "core/LangPublic.h"
#include "frame/MainFrame.h"
#include "frame/MainView.h"
#include "platform/DC.h"
#include "platform/Desktop.h"
#include "platform/Encoding.h"
#include "platform/Gdi.h"
#include "platform/Menu.h"
#include "support/DemoLogin.h"
#include "support/DrawnWord.h"
#include "support/Pump.h"
#include "support/Snapshot.h"
#include "textres/TextRes.h"
#include "trading/BullionTraderDlg.h"
#include "ui/skin/SongFont.h"
#include "web/WebMsgManager.h"
#include "web/WebPageDlg1.h"

namespace main_window_words {
namespace {

using namespace demo_login;

constexpr UINT kFirstLanguageItem = 32860; // simplified Chinese, traditional Chinese, English
constexpr UINT kIntradayCommand = 33232;   // 窗口 -> 分时走势
constexpr UINT kUploadLogsCommand = 40026; // 帮助 -> 上传日志
constexpr UINT kTextQuoteListPanel = 33439;
constexpr UINT kTextTickViewPanel = 33440;

struct Words {
    const char* intraday;
    const char* uploadLogs;
    const char* quoteListPanel;
    const char* tickViewPanel;
    const char* messageCentre;
};
constexpr Words kWords[] = {
    {"分时走势", "上传日志", "显示/隐藏报价列表", "显示/隐藏分笔明细", "消息"},
    {"分時走勢", "上傳日誌", "顯示/隱藏報價列表", "顯示/隱藏分筆明細", "訊息"},
    {"Intraday Chart(&M)", "Upload Logs", "Show/Hide Quote List", "Show/Hide Tick View", "Messages"},
};

std::string MenuWord(CMainFrame* frame, UINT command) {
    CString text;
    if (CMenu* menu = CMenu::FromHandle(frame->GetMainView()->GetMainMenu()))
        menu->GetMenuString(command, text, MF_BYCOMMAND);
    return CStringToUtf8(text);
}

class MainWindowWordsOnX : public DemoLoginFixture {};

} // namespace

TEST_F(MainWindowWordsOnX, TheMenusThePanelButtonsAndTheMessageCentreSpeakTheLanguageSwitchedTo) {
    ON_OWN_X_DISPLAY_WITH_XDOTOOL(300000);
    ASSERT_NO_FATAL_FAILURE(LogInAndWaitForDictionary());
    CBullionTraderDlg* controller = GetBullionTraderDlg();
    ASSERT_NE(controller, nullptr);
    controller->OpenMessageCentre(0);
    ASSERT_NE(g_pWebPageDlg1, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return g_pWebPageDlg1->IsWindowVisible() != FALSE; }, 5000));
    CFont captionFont; // the message centre's caption face
    CreateSongFont(captionFont, -13, FW_BOLD, GB2312_CHARSET);
    // Through the languages and back to the first: every switch is from another language.
    for (const int lang : {2, 1, 0}) {
        SCOPED_TRACE("language " + std::to_string(lang));
        ASSERT_TRUE(ChooseFromSystemMenu(m_frame, kFirstLanguageItem + static_cast<UINT>(lang)));
        ASSERT_TRUE(PumpUntil([&] { return CLangPublic::GetInstance()->m_nLangType == lang; }, 5000));
        PumpFor(800);
        const Words& words = kWords[lang];
        EXPECT_EQ(MenuWord(m_frame, kIntradayCommand), words.intraday);
        EXPECT_EQ(MenuWord(m_frame, kUploadLogsCommand), words.uploadLogs);
        EXPECT_EQ(CStringToUtf8(CTextRes::GetInstance()->LoadStringW(kTextQuoteListPanel)), words.quoteListPanel);
        EXPECT_EQ(CStringToUtf8(CTextRes::GetInstance()->LoadStringW(kTextTickViewPanel)), words.tickViewPanel);

        // The message centre's caption as the screen shows it.
        ASSERT_TRUE(g_pWebPageDlg1->IsWindowVisible());
        CString caption;
        g_pWebPageDlg1->GetWindowText(caption);
        EXPECT_EQ(CStringToUtf8(caption), words.messageCentre);
        CRect client;
        g_pWebPageDlg1->GetClientRect(&client);
        CPoint origin(0, 0);
        g_pWebPageDlg1->ClientToScreen(&origin);
        // The window as its surface holds it: what the window last drew, which is what the screen shows.
        const Picture shown = Capture(g_pWebPageDlg1->m_hWnd, "message-centre-caption-" + std::to_string(lang));
        CRect window;
        g_pWebPageDlg1->GetWindowRect(&window);
        const CPoint at(origin.x - window.left + 10, origin.y - window.top);
        const CRect word(at.x, at.y, at.x + 190, at.y + CWebPageDlg1::kCaptionHeight);
        EXPECT_EQ(PixelsUnlikeWord(shown, word, Utf8ToCString(words.messageCentre), &captionFont,
                                   CColorManager::GetInstance()->GetColor(112),
                                   DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX),
                  0)
            << "the caption on the screen is not " << words.messageCentre;
        EXPECT_GE(Contrast::OfText(shown, word), Contrast::kFigure) << "the caption reads faintly";
    }
    g_pWebPageDlg1->ShowWindow(SW_HIDE);
    StopSpeedTests();
}

} // namespace main_window_words
