// libFuzzer target over pasting clipboard text into the grid. Built and run by fuzz-inputs.sh; not part of the
// normal build or test command.
//
// The first byte chooses the target cell, which cells start selected, whether the pasted cells become selected and
// whether a hidden row or column is in the way; the rest is the clipboard's text block (code page 936 bytes). After
// the paste the grid's selection map and its cells' selected bits must agree.

#include <string>

#include "FuzzSupport.h"
#include "platform/Wnd.h"
#include "ui/grid/GridClipData.h"
#include "ui/grid/GridCtrl.h"

namespace {

constexpr int kRows = 7; // a header row and six rows
constexpr int kCols = 4;

CGridCtrl& Grid() {
    static CGridCtrl* grid = [] {
        fuzz::StartPlatform();
        auto* host = new CWnd(); // both live as long as the process
        host->CreateEx(0, u"GridFuzzHost", u"grid", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, CRect(0, 0, 400, 300),
                       nullptr, 0);
        auto* g = new CGridCtrl();
        g->Create(CRect(0, 0, 400, 300), host, 1);
        g->SetColumnCount(kCols);
        g->SetRowCount(kRows);
        g->SetFixedRowCount(1);
        g->SetEditColumn(0);
        for (int row = 1; row < kRows; ++row)
            g->GetCell(row, 1)->SetNumericEdit(1, nullptr, 0, nullptr);
        return g;
    }();
    return *grid;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    CGridCtrl& grid = Grid();
    const std::uint8_t choice = data[0];
    for (int row = 1; row < kRows; ++row) {
        grid.SetRowHeight(row, (choice & 0x40) && row == 2 ? 0 : 20);
        for (int col = 0; col < kCols; ++col)
            grid.SetItemText(row, col, u"-");
    }
    for (int col = 0; col < kCols; ++col)
        grid.SetColumnWidth(col, (choice & 0x80) && col == 1 ? 0 : 60);
    grid.ResetSelectedRange();
    if (choice & 0x10)
        grid.SetSelectedRange(1, 0, kRows - 1, kCols - 1);
    const CCellID cell(1 + (choice & 3), (choice >> 2) & 3);
    grid.SetFocusCell(cell.row, cell.col);

    std::string block(reinterpret_cast<const char*>(data + 1), size - 1);
    block += '\0';
    grid.PasteTextToGrid(cell, CGridClipData(block), (choice & 0x20) ? TRUE : FALSE);

    int bits = 0;
    for (int row = 0; row < grid.GetRowCount(); ++row)
        for (int col = 0; col < grid.GetColumnCount(); ++col)
            bits += (grid.GetItemState(row, col) & GVIS_SELECTED) ? 1 : 0;
    fuzz::Check(bits == grid.GetSelectedCount(), "selection map and cell bits agree");
    return 0;
}
