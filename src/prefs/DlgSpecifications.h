#pragma once

// CDlgSpecifications: the contract sheet of one product (template 33800), modal. The opener sets m_nCode, hands
// over the product's specification text (BuildContractSpecJson: one JSON object, texts in UTF-8) with SetReply
// and runs the dialog. A two-column grid lists contract size, currencies, digits, spread, lot range and step,
// minimum stop distance, margins (flat, or by volume tier when the user's group charges so, with a button that
// folds the tier table), swaps, the triple-swap day, the trading hours of each weekday, the server time and, for
// dated products, the end time. The server time ticks while the sheet is open; in the dark skin the rows, the
// tier table and the sheet's face take the theme's grid and panel colours.
//
// Bad input: a text that is not JSON leaves the header alone; a member of the wrong type reads as missing; a margin
// tier with a bound or amount that is not finite is left out with a log line. A debug copy of the text goes to
// the program folder's log/ (nothing reads it). Interface thread only.

#include <functional>
#include <string>
#include <vector>

#include "platform/Dialog.h"
#include "session/SymbolRecords.h"
#include "ui/grid/GridCtrl.h"

class CDlgSpecifications : public CDialog {
public:
    static constexpr UINT IDD = 33800;
    enum : UINT { IDC_NAME = 33801, IDC_NOTE = 2062, IDC_GRID = 10001 };
    static constexpr int kRowHeight = 26;

    explicit CDlgSpecifications(CWnd* pParent = nullptr);

    // Keeps the text (and writes its debug copy) for the sheet to show.
    void SetReply(const char* data, int length);

    BOOL OnInitDialog() override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) override;
    void DoDataExchange(CDataExchange* pDX) override;
    // The server time's row follows the server's clock, a second at a time.
    void OnTimer(UINT_PTR nIDEvent) override;
    static constexpr UINT_PTR kClockTimer = 1;
    static constexpr UINT kClockPeriod = 1000;

    void InitGrid();
    void ShowSpecification(const std::string& strReply);
    int AddSpecRow(const CString& strLabel, const CString& strValue, int nRow);
    void AddMarginRows(std::uint32_t nInitial, std::uint32_t nHoliday, const CString& strCurrency, int& nRow);
    // Adds the margin row and the tier table; returns the hedged percent of the first tier (-1 without tiers).
    int AddMarginTierRows(std::uint32_t nSymbolId, const CString& strCurrency, int& nRow);
    void OnCellButtonClick(int nRow, int nCol);

    // The weekday lines of a "tradeTime" value: "周日:..." Sunday first, each day's ranges in time order with
    // overlapping ones joined, kRangeSeparator between them, the language's "closed" for a day without any; empty
    // lines where it has no element.
    static void FormatTradeTimes(const std::vector<std::string>& times, CString lines[7]);
    // The pieces of a day's "HH:MM-HH:MM. " text: ranges sorted and overlapping ones joined; other pieces after
    // them, as written.
    static std::vector<CString> DayRanges(const CString& strDay);
    // A weekday line as the rows it takes in a column nWidth wide (measure gives a text's width): a range that does
    // not fit moves to the next row.
    static std::vector<CString> WrapTradeHours(const CString& strLine, int nWidth,
                                               const std::function<int(const CString&)>& measure);
    static constexpr const char16_t* kRangeSeparator = u", ";

    CGridCtrl m_grid;
    std::string m_strReply;
    int m_nCode = 0;
    BOOL m_bLevelMargin = FALSE;
    CBitmap m_bmpCellButton;
    CStatic m_stcNote;
    int m_nServerTimeRow = -1; // the server time's row, -1 before the sheet is filled

private:
    // The unit of a margin currency and whether amounts are converted from US dollars.
    static CString MarginUnit(const CString& strCurrency, bool& bConvert);
    CBrush m_brStatic;
    CBrush m_brFace;
};

// Orders margin tiers by their lower volume bound.
bool CompareMarginLevels(const ZEP4_SYMBOL_MARGIN_LEVEL& a, const ZEP4_SYMBOL_MARGIN_LEVEL& b);
