// The keyboard wizard's host: made hidden and handed to the key pre-translation, shown in the corner with the typed
// character, hidden when it loses activation, and the choices that must do nothing.

#include "prefs/DLGKeyAngel.h"

#include <gtest/gtest.h>

#include "PrefsTestSupport.h"
#include "core/HotKey.h"
#include "marketdata/Data.h"
#include "platform/WinApp.h"
#include "platform/WindowDC.h"
#include "support/Contrast.h"
#include "ui/pane/BusinessWnd.h"
#include "ui/skin/SongFont.h"

namespace {

template <std::size_t N> void SetText(char16_t (&field)[N], const char16_t* text) {
    std::fill(std::begin(field), std::end(field), u'\0');
    for (std::size_t i = 0; i + 1 < N && text[i]; ++i)
        field[i] = text[i];
}

// A main window inside the off-screen desktop: the host stands over its lower right corner.
class MainWnd : public CWnd {
public:
    BOOL Make() {
        return CreateEx(0, u"KeyAngelTestMain", u"main", WS_POPUP | WS_VISIBLE, CRect(20, 10, 760, 560), nullptr, 0);
    }
};

class DLGKeyAngelTest : public ::testing::Test {
protected:
    void SetUp() override {
        UsePrefsTexts();
        auto info = std::make_unique<SymbolInfo>();
        info->nCodeId = 3223601;
        SetText(info->szCode, u"XAUUSD");
        SetText(info->szName, u"现货黄金");
        SetText(info->szNameGB, u"现货黄金");
        CData::GetInstance()->m_dict.m_mapSymbols[3223601] = std::move(info);
        CKBWizard::SetQuoteFormatRule([](const std::string&, CKBItem& item, int) {
            item.m_nShow = 1;
            return true;
        });
        ASSERT_TRUE(m_main.Make());
        m_app.m_pMainWnd = &m_main;
        CDLGKeyAngel::CreateHost();
        ASSERT_NE(CDLGKeyAngel::GetHost(), nullptr);
    }
    void TearDown() override {
        CDLGKeyAngel::DestroyHost();
        m_app.m_pMainWnd = nullptr;
        m_main.DestroyWindow();
        CKBWizard::SetQuoteFormatRule(nullptr);
        CData::GetInstance()->m_dict.m_mapSymbols.erase(3223601);
        IBusinessWnd::SetActiveBusinessWnd(nullptr);
    }

    CWinApp m_app;
    MainWnd m_main;
};

} // namespace

TEST_F(DLGKeyAngelTest, TypingShowsTheHostInTheCornerAndLosingActivationHidesIt) {
    CDLGKeyAngel* host = CDLGKeyAngel::GetHost();
    EXPECT_FALSE(host->IsWindowVisible());
    EXPECT_EQ(host->m_bHidden, 1);
    CString caption;
    host->GetWindowText(caption);
    EXPECT_EQ(caption, LoadResText(4935));
    HotKeyTargets& targets = GetHotKeyTargets();
    ASSERT_TRUE(targets.hasKeyWizard && targets.hasKeyWizard());
    ASSERT_TRUE(targets.startKeyWizard);

    // The key pre-translation's start (the key's code, a capital): without Shift or Caps Lock the letter shows small,
    // as typed, and the host stands in the lower right corner of the window typed into (here the main window).
    targets.startKeyWizard(u'X');
    EXPECT_TRUE(host->IsWindowVisible());
    EXPECT_EQ(host->m_bHidden, 0);
    CString typed;
    host->m_wizard.m_edit.GetWindowText(typed);
    EXPECT_EQ(typed, u"x");
    // A letter typed on stays as typed too.
    host->m_wizard.m_edit.SendMessage(WM_CHAR, u'a', 1);
    host->m_wizard.m_edit.GetWindowText(typed);
    EXPECT_EQ(typed, u"xa");
    host->m_wizard.SetInputText(u"X");
    CRect rect;
    host->GetWindowRect(&rect);
    CRect main;
    m_main.GetWindowRect(&main);
    EXPECT_EQ(rect, CRect(main.right - 170, main.bottom - 230, main.right, main.bottom));
    CRect wizard;
    host->m_wizard.GetWindowRect(&wizard);
    CRect inside;
    host->GetClientRect(&inside);
    EXPECT_EQ(wizard.Size(), inside.Size()) << "the wizard fills the client area";
    EXPECT_EQ(host->m_wizard.GetSelState(), 1);
    EXPECT_EQ(host->m_wizard.GetSelItem(), 3223601u);
    // The picture: the search edit and the found product's row inside the host.
    PumpFor(30);
    std::vector<std::uint32_t> pixels;
    int width = 0;
    int height = 0;
    ASSERT_TRUE(CaptureWindowPixels(host->m_hWnd, pixels, width, height));
    SaveSnapshot("key_wizard_host", width, height, pixels.data(), width * 4);
    // One found row, selected: a band of the selection colour under the edit and none further down.
    auto selectionInk = [&](int top, int bottom) {
        int n = 0;
        for (int y = top; y < bottom && y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const std::uint32_t p = pixels[static_cast<size_t>(y) * width + x];
                n += ((p >> 16) & 0xFF) < 60 && (p & 0xFF) > 150;
            }
        return n;
    };
    EXPECT_GT(selectionInk(CKBWizard::kEditHeight, CKBWizard::kEditHeight + 20), 1000);
    EXPECT_EQ(selectionInk(CKBWizard::kEditHeight + 40, height), 0);

    host->SendMessage(WM_ACTIVATE, WA_INACTIVE, 0);
    EXPECT_FALSE(host->IsWindowVisible());
    EXPECT_EQ(host->m_bHidden, 1);

    CDLGKeyAngel::DestroyHost();
    EXPECT_EQ(CDLGKeyAngel::GetHost(), nullptr);
    EXPECT_FALSE(GetHotKeyTargets().hasKeyWizard);
    EXPECT_FALSE(GetHotKeyTargets().startKeyWizard);
}

TEST_F(DLGKeyAngelTest, ChoicesWithoutAPlaceToGoDoNothing) {
    CDLGKeyAngel* host = CDLGKeyAngel::GetHost();
    // A product with no active pane: nothing opens, nothing breaks.
    IBusinessWnd::SetActiveBusinessWnd(nullptr);
    CDLGKeyAngel::ShowWizard(u'X');
    ASSERT_EQ(host->m_wizard.GetSelState(), 1);
    EXPECT_EQ(host->SendMessage(WM_KBWIZARD_CONFIRM, 0, 0), 1);
    // A command row whose text names no hot key (here: no row at all) dispatches nothing.
    CDLGKeyAngel::ShowWizard(u'#');
    EXPECT_EQ(host->m_wizard.GetSelState(), -1);
    EXPECT_EQ(host->m_wizard.GetSelText(), u"");
    EXPECT_EQ(host->SendMessage(WM_KBWIZARD_CONFIRM, 0, 0), 1);
}

// In English the wizard's rows carry longer words than in Chinese (a hot key's "Custom Period", a formula's
// description): the pop-up widens, keeping its lower right corner, so that every column holds its whole text, measured
// in the wizard's font; each word is drawn whole in its cell.
TEST_F(DLGKeyAngelTest, EnglishWordsStandWholeInTheirColumns) {
    HotKeyRecord customPeriod;
    customPeriod.nId = 13;
    SetHotKeyText(customPeriod.szName, 20, u"Custom Period");
    SetHotKeyText(customPeriod.szKey, 40, u"D+ENTER");
    CConfig::GetInstance()->m_lstHotKeys.push_back(&customPeriod);
    auto* formula = new CFormularContent;
    formula->m_strName = u"DMA";
    formula->m_strDescription = u"Williams Variable Accumulation/Distribution";
    CData::GetInstance()->m_kline.m_listFormula.AddFormula(formula);

    // Typed over a chart, where the hot key and the indicator act.
    const HotKeyTargets savedTargets = GetHotKeyTargets();
    HotKeyTargets& targets = GetHotKeyTargets();
    targets.hMainWnd = m_main.m_hWnd;
    targets.getActiveBusinessWnd = [this] { return m_main.m_hWnd; };
    targets.getActiveBusinessType = [] { return BUSINESS_WND_KLINE; };
    struct Restore {
        const HotKeyTargets& saved;
        ~Restore() { GetHotKeyTargets() = saved; }
    } restore{savedTargets};

    CDLGKeyAngel* host = CDLGKeyAngel::GetHost();
    CDLGKeyAngel::ShowWizard(u'D');
    PumpFor(30);
    ASSERT_TRUE(host->IsWindowVisible());
    CKBWizard& wizard = host->m_wizard;
    ASSERT_EQ(wizard.m_list.GetItemCount(), 3); // the hot key, the formula and XAUUSD (its code holds a d)
    CRect rect;
    host->GetWindowRect(&rect);
    CRect main;
    m_main.GetWindowRect(&main);
    EXPECT_GT(rect.Width(), CDLGKeyAngel::kWidth);
    EXPECT_EQ(rect.right, main.right) << "the pop-up keeps its lower right corner";
    EXPECT_EQ(rect.bottom, main.bottom);
    EXPECT_EQ(rect.Height(), CDLGKeyAngel::kHeight);

    CFont font; // the wizard's font
    CreateSongFont(font, 12, FW_DONTCARE, ANSI_CHARSET);
    CClientDC dc(&wizard.m_list);
    CFont* old = dc.SelectObject(&font);
    CRect list; // the list's frame: its cells' rectangles count from its outer corner, inside a 1-pixel border
    wizard.m_list.GetWindowRect(&list);
    list.OffsetRect(-list.left, -list.top);
    list.DeflateRect(1, 1);
    Picture p;
    ASSERT_TRUE(p.Take(wizard.m_list.m_hWnd, "key_wizard_english_words"));
    for (int row = 0; row < wizard.m_list.GetItemCount(); ++row)
        for (int column = 0; column < 2; ++column) {
            const CString text = wizard.m_list.GetItemText(row, column);
            if (text.IsEmpty())
                continue;
            SCOPED_TRACE(CStringToUtf8(text));
            CRect label;
            ASSERT_TRUE(wizard.m_list.GetSubItemRect(row, column, LVIR_LABEL, label));
            const int extent = dc.GetTextExtent(text).cx;
            EXPECT_GE(label.Width() - 1, extent) << "the column cuts its text";
            EXPECT_LE(label.right, list.right) << "the column runs past the list";
            // The word's last letters are drawn: ink in the last eight pixels of its extent.
            const CRect tail(label.left + extent - 8, label.top, label.left + extent, label.bottom);
            EXPECT_GT(p.InkIn(tail, Contrast::BackgroundIn(p, CRect(label.left + extent + 2, label.top,
                                                                    label.left + extent + 4, label.bottom))),
                      3);
        }
    dc.SelectObject(old);
    PumpFor(10);
    Picture whole;
    ASSERT_TRUE(whole.Take(host->m_hWnd, "key_wizard_english_host"));

    // The words shrink back: a search for the product alone gives the narrow pop-up again.
    wizard.SetInputText(u"XAU");
    host->GetWindowRect(&rect);
    EXPECT_EQ(rect.Width(), CDLGKeyAngel::kWidth);
    EXPECT_EQ(rect.right, main.right);
    CConfig::GetInstance()->m_lstHotKeys.remove(&customPeriod);
    CData::GetInstance()->m_kline.m_listFormula.RemoveAll();
}
