// The menus' web links on a machine where no program can open an address (no browser named, nothing on the PATH):
// 常見問題 and 客戶中心, chosen from the menu bar as a person chooses them, each tell the user in a message box that
// names the address (as far as its query), in the interface's language, and the main window stays as it was.

#include <gtest/gtest.h>

#include <string>

#include "frame/MainFrame.h"
#include "frame/TitlBar.h"
#include "platform/Encoding.h"
#include "platform/wnd/SyntheticInput.h"
#include "support/Contrast.h"
#include "support/DemoLogin.h"
#include "support/SkinnedBoxClicker.h"
#include "support/NoBrowser.h"
#include "support/Pump.h"
#include "textres/TextRes.h"
#include "ui/skin/DlgMessage.h"

namespace {

using namespace demo_login;

// While it lives: each skinned box that comes is pictured and answered with a click on its button.
class BoxLooker : public SkinnedBoxClicker {
public:
    std::vector<double> contrasts;

protected:
    void Look(CDlgMessage& box) override {
        const Picture shown = Capture(box.m_hWnd, "web-link-not-opened-" + std::to_string(texts.size()));
        const CRect button = RectIn(&box.m_btnFirst, &box);
        contrasts.push_back(Contrast::OfText(shown, CRect(0, 0, shown.width, button.top)));
    }
};

// The first words of the box in each interface language.
constexpr const char* kNotOpened[] = {"无法打开以下地址，请确认本机已安装网页浏览器：",
                                      "無法開啟以下地址，請確認本機已安裝網頁瀏覽器：",
                                      "The address below could not be opened. Please check that a web browser is "
                                      "installed."};

class WebLinks : public DemoLoginFixture {
protected:
    // Opens the menu bar's pop-ups in turn with a click on their titles until one holds the command, and chooses it.
    bool ChooseFromMenuBar(UINT command) {
        CMenuBar* bar = m_frame->GetTitleBar().GetMenuBar();
        if (!bar)
            return false;
        for (int i = 0; i < bar->GetItemCount(); ++i) {
            MenuChooser chooser(command);
            ClickAt(bar, bar->GetItemRect(i).CenterPoint());
            PumpUntil([&] { return chooser.chosen; }, 1000);
            if (chooser.chosen)
                return true;
            PumpFor(100);
        }
        return false;
    }
};

TEST_F(WebLinks, WithoutABrowserTheMenusLinksTellTheAddress) {
    LogInAndWaitForDictionary();
    const NoBrowser noBrowser(Path("no-programs"));
    const std::string words = kNotOpened[CTextRes::GetInstance()->GetLangType()];

    BoxLooker looker;
    // 常見問題: the questions page of the environment's server file.
    ASSERT_TRUE(ChooseFromMenuBar(33752)) << "no pop-up of the menu bar holds the questions page";
    ASSERT_TRUE(PumpUntil([&] { return looker.texts.size() == 1; }, 10000)) << "no box told the address";
    const std::string faq = CStringToUtf8(looker.texts[0]);
    EXPECT_EQ(faq.rfind(words + "\n", 0), 0u) << faq;
    EXPECT_NE(faq.find("/commonquestion"), std::string::npos) << faq;

    // 客戶中心: the account centre's page after its web sign-on.
    ASSERT_TRUE(ChooseFromMenuBar(33780)) << "no pop-up of the menu bar holds the customer centre";
    ASSERT_TRUE(PumpUntil([&] { return looker.texts.size() == 2; }, 20000)) << "no box told the address";
    const std::string centre = CStringToUtf8(looker.texts[1]);
    EXPECT_EQ(centre.rfind(words + "\n", 0), 0u) << centre;
    EXPECT_NE(centre.find("/rgsLogin.rgs"), std::string::npos) << centre;
    EXPECT_EQ(centre.find("token="), std::string::npos) << "the sign-on ticket is shown: " << centre;
    for (double contrast : looker.contrasts)
        EXPECT_GE(contrast, Contrast::kText) << "the box's words on screen";
    EXPECT_TRUE(m_frame->IsWindowVisible());
}

} // namespace
