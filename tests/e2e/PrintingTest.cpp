// Printing. The preview's page keeps every chart's current-price tag legible in both skins. And on a machine
// without a printer, as a trader meets it with the X server's own keyboard and pointer
// (xdotool, on an X server of the test's own) against a tessera-server of the test's own: Ctrl+P shows one "no
// printer" box, which Enter, Esc and Space each answer; the print preview's own Print button says the same and
// writes no file.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <utility>

#include "charts/host/KLineView.h"
#include "charts/kline/KLineWnd.h"
#include "core/Config.h"
#include "core/LangPublic.h"
#include "frame/MainFrame.h"
#include "frame/MainView.h"
#include "platform/Desktop.h"
#include "platform/Encoding.h"
#include "platform/PrintPreview.h"
#include "platform/WinApp.h"
#include "support/Contrast.h"
#include "support/DemoLogin.h"
#include "support/Pump.h"
#include "support/Snapshot.h"
#include "support/XDisplay.h"
#include "ui/skin/DlgMessage.h"

namespace printing {
namespace {

using namespace demo_login;

constexpr UINT kPreviewCommand = 57609;
constexpr UINT kTextNoPrinter = 4753;

// While it lives: answers the first skinned box that shows with a key of the X keyboard, noting its text; any box
// after it is noted and ended from here (a second box is the fault looked for; it must not hold the test).
class BoxAnswer : public CWnd {
public:
    explicit BoxAnswer(std::string key) : m_key(std::move(key)) {
        CreateEx(0, nullptr, u"box answer", WS_POPUP, CRect(0, 0, 4, 4), nullptr, 0);
        SetTimer(1, 50);
    }
    ~BoxAnswer() override {
        if (m_hWnd)
            DestroyWindow();
    }
    // The topmost skinned box shown, null when none is.
    static CDlgMessage* Shown() {
        CDlgMessage* found = nullptr;
        ::EnumWindows(
            [](HWND hWnd, LPARAM out) -> BOOL {
                auto* box = dynamic_cast<CDlgMessage*>(CWnd::FromHandle(hWnd));
                if (!box || !box->IsWindowVisible())
                    return TRUE;
                *reinterpret_cast<CDlgMessage**>(out) = box;
                return FALSE;
            },
            reinterpret_cast<LPARAM>(&found));
        return found;
    }
    std::set<HWND> boxes;
    CString text;

protected:
    void OnTimer(UINT_PTR) override {
        CDlgMessage* box = Shown();
        if (!box || m_bBusy)
            return;
        m_bBusy = true;
        const bool first = boxes.insert(box->m_hWnd).second && boxes.size() == 1;
        if (first) {
            text = box->m_strMessage;
            xdisplay::Xdotool("key " + m_key);
        } else if (++m_nTicks > 20) {
            // A box the keys do not reach (or a second one) is ended from here after a second.
            ::EndDialog(box->m_hWnd, MSGBOX_SECOND);
        }
        m_bBusy = false;
    }

private:
    std::string m_key;
    bool m_bBusy = false;
    int m_nTicks = 0;
};

bool PdfsIn(const std::filesystem::path& folder) {
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec))
        return false;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
        if (entry.path().extension() == ".pdf")
            return true;
    return false;
}

class PrintingOnX : public DemoLoginFixture {};

// The charts' current-price tags (boxes of the scheme's tag fill at the right of each chart's price axis) read on the
// printed page of the preview in the skin: every tag's figures stand out from its box at 4.5:1 or more.
class PrintedTags : public DemoLoginFixture {
protected:
    void ExpectLegibleTags(int theme) {
        LogInInTheme(theme);
        if (HasFatalFailure())
            return;
        CMainView* view = m_frame->GetMainView();
        std::vector<CKLineView*> charts = ChartViews(m_frame);
        ASSERT_FALSE(charts.empty());
        ASSERT_TRUE(PumpUntil(
            [&] { return charts.front()->m_kline.m_bData && charts.front()->m_kline.m_bars.nVisible > 0; }, 20000));
        PumpFor(1500);
        const std::string skin = theme ? "light" : "dark";
        const Picture screen = Capture(view->m_hWnd, "printed-tags-view-" + skin);
        const COLORREF fill = CConfig::GetInstance()->m_clrScheme[kTagFillEntry] & 0xFFFFFF;
        std::vector<CRect> tags;
        for (CKLineView* chart : charts) {
            if (chart->GetChartKind() != 0)
                continue;
            CRect rc;
            chart->GetWindowRect(&rc);
            view->ScreenToClient(&rc);
            // The tag's box: the fill's pixels in the axis strip at the chart's right.
            CRect box(rc.right, rc.bottom, rc.right - 120, rc.top);
            for (int y = rc.top; y < rc.bottom; ++y)
                for (int x = rc.right - 120; x < rc.right; ++x)
                    if (screen.At(x, y) == fill) {
                        box.left = std::min<LONG>(box.left, x);
                        box.right = std::max<LONG>(box.right, x + 1);
                        box.top = std::min<LONG>(box.top, y);
                        box.bottom = std::max<LONG>(box.bottom, y + 1);
                    }
            if (box.Width() > 8 && box.Height() > 6 && box.Height() < 40)
                tags.push_back(box);
        }
        ASSERT_FALSE(tags.empty()) << "no price tag found";

        ASSERT_TRUE(ChooseFromSystemMenu(m_frame, kPreviewCommand));
        const CPrintPreviewWnd& preview = view->GetPrintPreview();
        ASSERT_TRUE(PumpUntil([&] { return preview.m_hWnd != nullptr; }, 5000)) << "no preview";
        const Picture printed = PreviewPage(preview, "printed-tags-page-" + skin);
        ASSERT_GT(printed.width, 0);
        for (const CRect& tag : tags) {
            EXPECT_GE(Contrast::OfText(screen, tag), Contrast::kFigure) << skin << ": the tag reads faint on screen";
            EXPECT_GE(Contrast::OfText(printed, tag), Contrast::kFigure)
                << skin << ": the tag at " << tag.left << "," << tag.top << " prints faint";
        }
        ::SendMessage(preview.m_hWnd, WM_COMMAND, AFX_ID_PREVIEW_CLOSE, 0);
    }
    static constexpr int kTagFillEntry = 20;
};

} // namespace

TEST_F(PrintedTags, ReadInTheDarkSkin) {
    ExpectLegibleTags(0);
}

TEST_F(PrintedTags, ReadInTheLightSkin) {
    ExpectLegibleTags(1);
}

TEST_F(PrintingOnX, WithoutAPrinterEveryWayToPrintSaysSoOnce) {
    ON_OWN_X_DISPLAY_WITH_XDOTOOL(120000);
    LogInAndWaitForDictionary();
    if (HasFatalFailure())
        return;
    CString printer;
    if (GetDefaultPrinterName(printer))
        GTEST_SKIP() << "this machine has a printer";
    std::vector<CKLineView*> charts = ChartViews(m_frame);
    ASSERT_FALSE(charts.empty());

    // Ctrl+P, answered by each key a trader would use: one box, gone after the one key.
    for (const char* key : {"Return", "Escape", "space"}) {
        SCOPED_TRACE(key);
        ClickIntoChart(charts.front());
        PumpFor(200);
        BoxAnswer answer(key);
        ASSERT_TRUE(xdisplay::Xdotool("key ctrl+p"));
        PumpUntil([&] { return !answer.boxes.empty() && BoxAnswer::Shown() == nullptr; }, 5000);
        PumpFor(800);
        EXPECT_EQ(answer.text, LoadResText(kTextNoPrinter));
        EXPECT_EQ(answer.boxes.size(), 1u) << "boxes shown";
        EXPECT_EQ(BoxAnswer::Shown(), nullptr) << "the key did not answer the box";
        EXPECT_EQ(GetOpenMessageBoxCount(), 0);
    }

    // The preview's own Print: the same box, no file written, the preview stays for another choice.
    const std::filesystem::path printFolder = std::filesystem::path(CStringToUtf8(GetAppDir())) / "print";
    ASSERT_FALSE(PdfsIn(printFolder));
    ASSERT_TRUE(ChooseFromSystemMenu(m_frame, kPreviewCommand));
    const CPrintPreviewWnd& preview = m_frame->GetMainView()->GetPrintPreview();
    ASSERT_TRUE(PumpUntil([&] { return preview.m_hWnd != nullptr; }, 5000)) << "no preview";
    PumpFor(300);
    CRect print;
    ::GetWindowRect(::GetDlgItem(preview.m_hWnd, AFX_ID_PREVIEW_PRINT), &print);
    BoxAnswer answer("Return");
    ASSERT_TRUE(xdisplay::ClickWithThePointer(print.CenterPoint()));
    PumpUntil([&] { return !answer.boxes.empty() && BoxAnswer::Shown() == nullptr; }, 5000);
    PumpFor(500);
    EXPECT_EQ(answer.text, LoadResText(kTextNoPrinter)) << "Print said nothing";
    EXPECT_EQ(answer.boxes.size(), 1u);
    EXPECT_EQ(BoxAnswer::Shown(), nullptr);
    EXPECT_FALSE(PdfsIn(printFolder)) << "the preview's Print wrote a file without a printer";
    EXPECT_NE(preview.m_hWnd, nullptr) << "the preview closed as if it had printed";
    ::SendMessage(preview.m_hWnd, WM_COMMAND, AFX_ID_PREVIEW_CLOSE, 0);
    EXPECT_TRUE(PumpUntil([&] { return preview.m_hWnd == nullptr; }, 3000));
}

} // namespace printing
