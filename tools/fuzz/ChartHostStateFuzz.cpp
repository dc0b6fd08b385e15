// libFuzzer target over the chart host's state record reader. Built and run by fuzz-inputs.sh chart-state; not
// part of the normal build or test command.
//
// Each input is a page's record for a chart host, handed to CKLineView::RestoreState on one view made once (its
// window on the offscreen platform, its three charts with their drawing layers) and showing a chart, as a page's
// view does once it is made (a view that never showed one records kind -1, "keep the shown chart", which the
// next read settles to the K-line chart). Whatever the record says, the view
// ends with a chart kind of -1, 0, 1, 2 or 4, and its own record reads back into the same view and saves the same
// bytes. Any crash, sanitizer report or hang is a finding.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "FuzzSupport.h"
#include "charts/host/KLineView.h"
#include "platform/Wnd.h"
#include "ui/pane/BusinessWndState.h"

namespace {

CKLineView& View() {
    static CKLineView* view = [] {
        fuzz::StartPlatform();
        static CWnd parent;
        parent.CreateEx(0, nullptr, u"fuzz", WS_POPUP, CRect(0, 0, 800, 600), nullptr, 0);
        auto* v = new CKLineView(); // lives as long as the process
        v->CreatePane(&parent, CRect(0, 0, 800, 600), 100);
        const BYTE empty[BusinessWndState::kHeaderSize] = {}; // kind 0: the first product, on the K-line chart
        v->RestoreState(empty, sizeof empty);
        return v;
    }();
    return *view;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > (1u << 16))
        return 0;
    CKLineView& view = View();
    view.RestoreState(data, static_cast<int>(size));
    const int kind = view.GetChartKind();
    fuzz::Check(kind >= -1 && kind <= 4 && kind != 3, "chart kind out of range");
    const std::vector<BYTE> saved = view.SaveState();
    fuzz::Check(static_cast<int>(saved.size()) == view.GetSaveSize() - 1, "saved size");
    view.RestoreState(saved.data(), static_cast<int>(saved.size()));
    fuzz::Check(view.SaveState() == saved, "the view's own record does not read back the same");
    return 0;
}
