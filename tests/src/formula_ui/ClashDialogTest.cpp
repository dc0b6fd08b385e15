/*
 * Runs the name clash question of a formula import against real windows. A timer-driven helper
 * window answers each question while the import is blocked in the modal dialog, taking its answers
 * from a queue that the test fills beforehand. The first test compares the stored formulas and the
 * names asked with what those answers should lead to. The second opens the dialog by itself and
 * examines its texts, its pixels and the result of closing it.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include <unistd.h>

#include "FormulaUiTestSupport.h"
#include "formula/FormulaStore.h"
#include "formula_ui/DlgFormularFugai.h"
#include "src/ui/skin/SkinWndSupport.h"

namespace {

using namespace formula_ui_test;

// Answers each clash question by a click on the next queued button (0: the close box) and keeps the names asked.
class ClashClicker : public CWnd {
public:
    std::deque<int> clicks;
    std::vector<CString> names;
    void Start() {
        CreateEx(0, nullptr, u"clash clicker", WS_POPUP, CRect(0, 0, 4, 4), nullptr, 0);
        // The modal dialog's message loop delivers this timer, which is how a click can arrive
        // while the caller waits for the dialog to return.
        SetTimer(1, 15);
    }

protected:
    void OnTimer(UINT_PTR) override {
        auto* dlg = dynamic_cast<CDlgFormularFugai*>(CWnd::GetActiveWindow());
        // With the queue empty the question stays open and the import never returns, so a case
        // must queue an answer for each question it expects.
        if (!dlg || clicks.empty())
            return;
        // The name is read before the click, because the click can end the dialog.
        names.push_back(dlg->m_strFormulaName);
        const int id = clicks.front();
        clicks.pop_front();
        if (id == 0)
            dlg->SendMessage(WM_SYSCOMMAND, SC_CLOSE, 0);
        else
            dlg->SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
    }
};

std::unique_ptr<CFormularContent> Definition(const char16_t* name, const char16_t* formula) {
    auto f = std::make_unique<CFormularContent>();
    f->m_strName = name;
    f->m_strFormula = formula;
    return f;
}

class ClashDialogTest : public FormulaUiTest {
protected:
    void SetUp() override {
        FormulaUiTest::SetUp();
        // The process id keeps test processes that run at the same time out of each other's
        // directory.
        dir = std::filesystem::temp_directory_path() / ("formula-clash-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        clicker.Start();
    }
    void TearDown() override {
        clicker.DestroyWindow();
        std::filesystem::remove_all(dir);
        FormulaUiTest::TearDown();
    }
    std::filesystem::path dir;
    ClashClicker clicker;
};

TEST_F(ClashDialogTest, TheImportAsksPerClashAndActsOnEachAnswer) {
    // Owns the definitions; the list beside it holds plain pointers to them, so this vector has to
    // outlive the export.
    std::vector<std::unique_ptr<CFormularContent>> exported;
    std::vector<CFormularContent*> list;
    for (const char16_t* name : {u"A1", u"B1", u"C1", u"D1"}) {
        // Exported definitions say a:close and stored ones b:open, so the formula found after an
        // import tells which of the two was kept.
        exported.push_back(Definition(name, u"a:close"));
        list.push_back(exported.back().get());
    }
    const CString path = CString((dir / "four.xj").string());
    ASSERT_TRUE(ImportExportFnc(path, FALSE, CString(), &list));

    struct Case {
        const char* what;
        std::deque<int> clicks;
        std::vector<const char16_t*> replaced; // names whose stored formula is the imported one afterwards
        std::size_t asked;
    };
    // In the first case A1 is overwritten, B1 is skipped, and "overwrite all" at C1 also covers
    // D1. Four clashes therefore raise three questions, and only B1 keeps b:open.
    const Case cases[] = {
        {"overwrite, skip, overwrite all",
         {CDlgFormularFugai::IDC_OVERWRITE, CDlgFormularFugai::IDC_SKIP, CDlgFormularFugai::IDC_OVERWRITE_ALL},
         {u"A1", u"C1", u"D1"},
         3},
        {"the close box stops at the first", {0}, {}, 1},
        {"stop all at the second", {CDlgFormularFugai::IDC_OVERWRITE, CDlgFormularFugai::IDC_STOP}, {u"A1"}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The case before may have replaced formulas, so the store is filled afresh with all four
        // names.
        Store().m_listFormula.RemoveAll();
        for (const char16_t* name : {u"A1", u"B1", u"C1", u"D1"})
            Store().AddFormula(Definition(name, u"b:open").release());
        clicker.clicks = c.clicks;
        clicker.names.clear();
        // A new dialog object for each case, so that an "overwrite all" or a stop can't carry over
        // into the next one.
        CDlgFormularFugai asker;
        ImportFormulasAsk(path, FALSE, TRUE, Store().m_listFormula, &asker);
        EXPECT_EQ(clicker.names.size(), c.asked);
        if (!clicker.names.empty()) {
            EXPECT_EQ(clicker.names[0], CString(u"A1"));
        }
        for (const char16_t* name : {u"A1", u"B1", u"C1", u"D1"}) {
            const bool replaced = std::find_if(c.replaced.begin(), c.replaced.end(), [&](const char16_t* r) {
                                      return CString(r) == CString(name);
                                  }) != c.replaced.end();
            ASSERT_NE(Store().FindFormula(name), nullptr);
            EXPECT_EQ(Store().FindFormula(name)->m_strFormula, CString(replaced ? u"a:close" : u"b:open"))
                << CStringToUtf8(CString(name));
        }
        // An overwritten definition takes the place of the old one; the import adds no second
        // entry of the same name.
        EXPECT_EQ(Store().m_listFormula.GetCount(), 4);
    }
}

TEST_F(ClashDialogTest, TheQuestionNamesTheDefinitionInItsPlace) {
    Scripted<CDlgFormularFugai> dlg;
    dlg.m_strFormulaName = u"MACD";
    CString caption, overwrite, overwriteAll;
    int inkInside = 0, inkAbove = 0;
    dlg.script = [&](Scripted<CDlgFormularFugai>& d) {
        d.GetWindowText(caption);
        overwrite = TextOf(d.GetDlgItem(CDlgFormularFugai::IDC_OVERWRITE));
        overwriteAll = TextOf(d.GetDlgItem(CDlgFormularFugai::IDC_OVERWRITE_ALL));
        d.Invalidate();
        EXPECT_FALSE(SaveWindow(d, "formula_clash_dialog").empty());
        CRect text = d.GetTextRect();
        CRect rcWindow;
        d.GetWindowRect(&rcWindow);
        CPoint origin(0, 0);
        d.ClientToScreen(&origin);
        // Captured pixels count from the window's corner while the text rectangle counts from the
        // client area, so this offset is added to each point.
        const int ox = origin.x - rcWindow.left, oy = origin.y - rcWindow.top;
        std::vector<std::uint32_t> pixels;
        int width = 0, height = 0;
        ASSERT_TRUE(CaptureWindowPixels(d.m_hWnd, pixels, width, height));
        auto at = [&](int x, int y) { return pixels[static_cast<std::size_t>(oy + y) * width + ox + x] & 0xFFFFFF; };
        // A point near the client corner, clear of text, serves as the background colour to
        // compare with.
        const std::uint32_t face = at(2, 2);
        // Dark ink inside the line's rectangle; none above it or in the gap down to the buttons.
        for (int y = 0; y < text.bottom + 10; ++y)
            for (int x = std::max(0, static_cast<int>(text.left)); x < text.right && ox + x < width; ++x) {
                const std::uint32_t c = at(x, y);
                // Ink is a pixel that differs from the background and has bits 16 to 23 below
                // 0x80, which leaves out the paler edge pixels of smoothed text.
                if (c != face && ((c >> 16) & 0xFF) < 0x80)
                    (y >= text.top && y < text.bottom ? inkInside : inkAbove)++;
            }
        d.SendMessage(WM_SYSCOMMAND, SC_CLOSE, 0);
    };
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(dlg.m_nResult, FORMULA_CLASH_STOP);
    EXPECT_EQ(caption, LoadResText(5123));
    EXPECT_EQ(overwrite, LoadResText(5124));
    EXPECT_EQ(overwriteAll, LoadResText(5125));
    EXPECT_GT(inkInside, 20);
    EXPECT_EQ(inkAbove, 0);
}

} // namespace
