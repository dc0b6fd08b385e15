#include <gtest/gtest.h>

#include "FrameTestSupport.h"
#include "core/Config.h"
#include "src/core/ProgramFolderFixture.h"
#include "support/ProgramFiles.h"
#include "frame/MainFrame.h"
#include "core/ColorManager.h"

namespace {

class ColorSchemeTest : public ProgramFolderFixture {
protected:
    void SetUp() override {
        ProgramFolderFixture::SetUp();
        UseProgramTexts();
        frame.Create(nullptr, u"frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 1100, 700));
    }
    void TearDown() override {
        if (frame.m_hWnd)
            frame.DestroyWindow();
        CConfig* config = CConfig::GetInstance();
        config->m_lstUserSchemes.clear();
        config->m_lstDefaultSchemes.clear();
        config->m_nSchemeId = 0;
        config->m_nStyle = 0;
        CColorManager::GetInstance()->m_nTheme = 0;
        ProgramFolderFixture::TearDown();
    }
    CMainFrame& frame = *new CMainFrame; // deletes itself with its window
};

// Scheme 0 takes the first colour record, any other the third; the colour manager's theme is the scheme and the
// light theme flag is set for scheme 1 only; eight table entries come from the new theme's colours; the tool bar's
// colour and the caption's close button follow.
TEST_F(ColorSchemeTest, SchemesAsATable) {
    CConfig* config = CConfig::GetInstance();
    for (int r = 0; r < 3; ++r) {
        UserColorScheme record;
        for (int i = 0; i < CONFIG_SCHEME_COLORS; ++i)
            record.clr[i] = static_cast<COLORREF>(0x010000 * (r + 1) + i);
        config->m_lstUserSchemes.push_back(record);
    }
    struct Case {
        int scheme;
        int record;
        COLORREF toolBar;
        UINT closeImage;
    };
    const Case cases[] = {{0, 0, 0xB1B1B1, 5670}, {1, 2, 0x59514B, 668}, {2, 2, 0x633006, 5670}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scheme);
        frame.SendMessage(WM_COMMAND, 33211 + c.scheme, 0);
        EXPECT_EQ(config->m_nSchemeId, c.scheme);
        EXPECT_EQ(frame.m_nColorScheme, c.scheme);
        CColorManager* colours = CColorManager::GetInstance();
        EXPECT_EQ(colours->m_nTheme, c.scheme);
        EXPECT_EQ(config->IsWhiteTheme(), c.scheme == 1); // scheme 2 is a dark one
        EXPECT_EQ(config->m_clrScheme[1], static_cast<COLORREF>(0x010000 * (c.record + 1) + 1)); // from the record
        EXPECT_EQ(config->m_clrScheme[6], static_cast<COLORREF>(0x010000 * (c.record + 1) + 6));
        EXPECT_EQ(config->m_clrScheme[0], colours->GetColor(48)); // from the theme
        EXPECT_EQ(config->m_clrScheme[23], colours->GetColor(84));
        EXPECT_EQ(frame.m_clrToolBarBack, c.toolBar);
        CTopLogoWnd& top = frame.GetTitleBar().m_wndTopLogo;
        EXPECT_EQ(top.GetScheme(), c.scheme);
        EXPECT_EQ(CTopLogoWnd::ButtonImage(CTopLogoWnd::kClose, top.GetScheme(), FALSE), c.closeImage);
    }

    // Without colour records of the user the default records are taken.
    config->m_lstUserSchemes.clear();
    for (int r = 0; r < 3; ++r) {
        DefaultColorScheme record;
        record.clr[1] = static_cast<COLORREF>(0x0A0000 + r);
        config->m_lstDefaultSchemes.push_back(record);
    }
    frame.ApplyColorScheme(1);
    EXPECT_EQ(config->m_clrScheme[1], COLORREF(0x0A0002));
}

// The skin-file commands take their palette from the program folder, wherever the current folder is.
TEST_F(ColorSchemeTest, SkinFilesComeFromTheProgramFolder) {
    ShareProgramFolder("toolkit");
    CSkinManager* skin = CSkinManager::GetInstance();
    skin->SetStylesFolder(CString());
    const CString before = skin->GetSkinName();
    frame.SendMessage(WM_COMMAND, 33447, 0);
    EXPECT_EQ(skin->GetSkinName(), CString(u"DeepBeaut.cjstyles"));
    EXPECT_EQ(frame.m_nSkinCommand, 33447u);
    frame.SendMessage(WM_COMMAND, 33453, 0);
    EXPECT_EQ(skin->GetSkinName(), CString(u"market_green.cjstyles"));
    skin->Reset();
}

} // namespace
