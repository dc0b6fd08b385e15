// A chart host brought back from a page's record shows the drawings its files hold now, in each chart kind, whether
// or not another chart holds the file: a line the record holds but the file no longer does stays erased, a line drawn
// after the page was saved is shown, and the next drawing writes the file's list with it, never the record's copy.

#include <filesystem>

#include "HostTestSupport.h"
#include "charts/drawing/DrawLineFile.h"

using namespace hosttest;
namespace fs = std::filesystem;

namespace {

constexpr char kAccount[] = "hostrestoreddrawings";

class RestoredDrawingsTest : public HostFixture {
protected:
    void SetUp() override {
        HostFixture::SetUp();
        CConfig* config = CConfig::GetInstance();
        m_savedAccount = config->m_strLoginAccount;
        m_folder = fs::path(CStringToUtf8(GetAppDir())) / "UserData" / kAccount;
        fs::remove_all(m_folder);
        fs::create_directories(m_folder);
        config->m_strLoginAccount = CString(kAccount);
        FileBars(kOther, PERIOD_WEEK, WaveRows(kStart - 200 * 7 * 86400, 7 * 86400, 120));
    }
    void TearDown() override {
        CConfig::GetInstance()->m_strLoginAccount = m_savedAccount;
        fs::remove_all(m_folder);
        HostFixture::TearDown();
    }
    CString m_savedAccount;
    fs::path m_folder;
};

// The pane-0 layer of a chart kind of the host: 0 K-line, 1 time-share, 2 tick chart.
CDrawLayer& Layer(CKLineView* view, int kind) {
    if (kind == 0)
        return view->m_klineLayers[0];
    if (kind == 1)
        return view->m_fenshiLayers[0];
    return view->m_tickLayers[0];
}

// A horizontal line at a price, drawn on the layer and written to its file as a finished drawing is.
void Draw(CDrawLayer& layer, float price) {
    auto line = std::make_unique<CDrawLineObject>();
    line->m_nToolType = 1;
    line->m_begin = DrawLineAnchor{static_cast<DWORD>(kStart), 0.0, price};
    line->m_end = line->m_begin;
    layer.Append(std::move(line));
    layer.SaveDrawLines();
}

// The lines' prices, in list order.
std::vector<float> Prices(const DrawLineList& list) {
    std::vector<float> prices;
    for (const auto& o : list)
        prices.push_back(o->m_begin.fPrice);
    return prices;
}

std::vector<float> FilePrices(const CString& path) {
    DrawLineList read;
    DrawLineReadReport report;
    ReadDrawLineFile(path, read, report);
    return Prices(read);
}

} // namespace

TEST_F(RestoredDrawingsTest, APagesChartsShowTheirFilesAndNeverWriteThePagesCopyBack) {
    for (const int kind : {0, 1, 2})
        for (const bool held : {false, true}) {
            SCOPED_TRACE("chart kind " + std::to_string(kind) + (held ? ", file held by another chart" : ""));
            fs::remove_all(m_folder);
            fs::create_directories(m_folder);
            // The page saved with line 1 on the chart; then line 1 erased and line 2 drawn.
            auto page = std::make_unique<HostedView>(600, 400);
            page->Show(kOther);
            page->view->SwitchChart(kind);
            if (kind == 0)
                page->view->m_kline.SetPeriod(PERIOD_WEEK, FALSE);
            CDrawLayer& drawn = Layer(page->view, kind);
            const CString file = drawn.LineStore().Path();
            ASSERT_FALSE(file.IsEmpty());
            Draw(drawn, 1.0f);
            const std::vector<BYTE> record = page->view->SaveState();
            drawn.Objects().clear();
            drawn.SaveDrawLines();
            Draw(drawn, 2.0f);
            ASSERT_EQ(FilePrices(file), std::vector<float>{2.0f});
            if (!held)
                page.reset(); // another page shown: nothing holds the file

            HostedView reopened(600, 400);
            reopened.view->RestoreState(record.data(), static_cast<int>(record.size()));
            ASSERT_EQ(reopened.view->GetChartKind(), kind);
            CDrawLayer& shown = Layer(reopened.view, kind);
            EXPECT_EQ(shown.LineStore().Path(), file);
            EXPECT_EQ(Prices(shown.Objects()), std::vector<float>{2.0f}) << "the chart does not show its file";
            Draw(shown, 3.0f);
            EXPECT_EQ(FilePrices(file), (std::vector<float>{2.0f, 3.0f}));
            if (page) {
                EXPECT_EQ(Prices(Layer(page->view, kind).Objects()), (std::vector<float>{2.0f, 3.0f}));
            }
        }
}
