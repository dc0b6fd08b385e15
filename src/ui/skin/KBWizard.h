#pragma once

// CKBWizard: the type-to-find pop-up of the keyboard wizard, a child window with a one-line search edit over a
// two-column result list. While the user types it lists the hot-key commands, indicator formulas and products
// whose key, name, code or pinyin initials match (commands and formulas only where they act on the active business
// window: a chart's own over a chart), keeps one row selected and tells its owner (the host dialog)
// with WM_USER+700 when the user confirms a row (Enter, or a double click). Interface thread only.

#include <functional>
#include <string>

#include "platform/Controls.h"
#include "platform/Gdi.h"
#include "platform/String.h"
#include "platform/Types.h"
#include "platform/Wnd.h"
#include "tradedata/ProductRule.h"
#include "ui/skin/CustomListCtrl.h"

// Sent (wParam 0, lParam 0) to the owner when the user confirms a row.
constexpr UINT WM_KBWIZARD_CONFIRM = WM_USER + 700;
// Sent to the owner after every search: wParam the width in pixels the wizard needs to show its rows whole.
constexpr UINT WM_KBWIZARD_WIDTH = WM_USER + 701;

// The rule lookup (product code as code page 936 text, the record to fill, 0): true when a rule was determined.
// The wizard asks the trade-data store (CTradeData::GetQuoteFormatRule) unless another lookup is installed; a null
// lookup restores the store's.
using QuoteFormatRuleLookup = std::function<bool(const std::string& strCode, CKBItem& item, int nFlag)>;

class CKBWizard : public CWnd {
public:
    static constexpr UINT kWizardId = 1200;
    static constexpr UINT kListId = 15000;
    static constexpr UINT kEditId = 15001;
    static constexpr DWORD kWizardStyle = 0x56002800; // WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN
    static constexpr int kEditHeight = 18;
    static constexpr COLORREF kFrameColour = RGB(127, 157, 185);
    static constexpr int kNameWidthFew = 102; // column 1 with fewer than 14 entries found
    static constexpr int kNameWidthMany = 86;
    static constexpr int kFewEntries = 14;
    static constexpr int kImageSize = 10;
    static constexpr UINT kImageIds[] = {167, 168, 169, 170, 171, 166}; // in image-list order
    static constexpr COLORREF kImageMask = RGB(255, 0, 255);
    // Item data of the rows that are not products.
    static constexpr DWORD_PTR kHotKeyRow = static_cast<DWORD_PTR>(-1);
    static constexpr DWORD_PTR kFormulaRow = 0;

    CKBWizard() = default;
    ~CKBWizard() override = default;

    // 1 on success, 0 when the window, the list or the edit cannot be created.
    int Create(const RECT& rect, CWnd* pOwner);
    // Puts the text into the edit (which searches), caret at its end, focus on the edit.
    void SetInputText(const CString& strText);
    // -1 with no selection or on a hot-key row, 0 on a formula row, 1 on a product row.
    int GetSelState() const;
    // The selected row's item data (the code id of a product), 0 with no selection.
    DWORD_PTR GetSelItem() const;
    // The selected hot-key or formula row's column-0 text; empty for a product row or no selection.
    CString GetSelText() const;
    // The width the last search's rows need: both columns as wide as their widest text (never narrower than the
    // columns' own widths), the list's border and its scroll bar when the rows overflow.
    int GetWantedWidth() const { return m_nWantedWidth; }

    static void SetQuoteFormatRule(QuoteFormatRuleLookup lookup);

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;

    // Five 10 x 10 glyphs (bitmaps 167 to 171, then 166) installed as the list's small image list: no row shows
    // one, they give each cell its icon part, so the texts stand 10 pixels into their cells. Declared before
    // the list, which refers to it.
    CImageList m_imageList;
    CCustomListCtrl m_list;
    CEdit m_edit;

private:
    void Layout();
    void Search();
    void SelectRow(int nIndex);
    int GetSelectedRow() const;
    void NotifyOwner();
    // Widens each column to its widest text and works out the wanted width.
    void FitColumns(int nNameWidth);

    CFont m_font;
    CWnd* m_pOwner = nullptr;
    UINT m_nNotifyMsg = WM_KBWIZARD_CONFIRM;
    int m_nWantedWidth = 0;
};
