// libFuzzer target over the K-line chart's layout-blob reader. Built and run by fuzz-inputs.sh kline-layout; not
// part of the normal build or test command.
//
// Each input is a layout blob handed to CKLineWnd::RestoreLayout on a chart with five drawing layers and no
// screen. Whatever the blob says, the chart keeps a body width of 1 to 65 and a visible main pane, a drawn
// object lands only on a layer 0 to 4, and the chart's own blob reads back to the same bytes. Any crash,
// sanitizer report or hang is a finding.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "charts/drawing/KlineDrawLayer.h"
#include "charts/kline/KLineWnd.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > (1u << 16))
        return 0;
    CKLineWnd::ClearSharedLastLayout();
    CKlineDrawLayer layers[5];
    CKLineWnd chart;
    chart.m_pDrawLayers = layers;
    chart.OnCreate(nullptr, 800, 600);
    chart.RestoreLayout(data, static_cast<int>(size));
    if (chart.m_nBarWidth < 1 || chart.m_nBarWidth > 65 || !chart.m_panes[0]->bVisible)
        std::abort();
    std::vector<BYTE> saved;
    chart.SaveLayout(&saved);
    CKlineDrawLayer again[5];
    CKLineWnd copy;
    copy.m_pDrawLayers = again;
    copy.OnCreate(nullptr, 800, 600);
    copy.RestoreLayout(saved.data(), static_cast<int>(saved.size()));
    std::vector<BYTE> second;
    copy.SaveLayout(&second);
    if (second != saved)
        std::abort();
    return 0;
}
