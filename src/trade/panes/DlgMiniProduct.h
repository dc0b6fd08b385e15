#pragma once

// CDlgMiniProduct: the modal dialog (resource 633) in which the user chooses up to 20 custom products for the
// mini window's quote grid and the quote lists: a tab bar of the configured product blocks, the selected block's
// products on the left, the chosen ones on the right, and buttons to add, remove and reorder. OK stores the choice
// in the watch-list block and tells the back office the additions, deletions and the new order. Those calls run on
// a worker while the dialog stays modal with its buttons disabled; the first call that fails ends them, and the
// user is told the server's copy was not updated (the block is stored all the same).

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/Dialog.h"
#include "platform/Gdi.h"
#include "ui/grid/GridCtrl.h"
#include "ui/skin/PngButtonEx.h"
#include "ui/skin/TabCtlBarEx.h"

// The back-office calls of one OK, in their order: each new code added, the removed codes deleted together, then
// the whole order sorted (also when empty).
struct WatchListChange {
    std::vector<int> added;
    std::string deleted; // "id,id"; empty: no delete call
    std::string order;   // "id,id"
};
WatchListChange PlanWatchListChange(const std::vector<int>& stored, const std::vector<int>& chosen,
                                    const std::vector<int>& order);

// The back office as the chooser calls it (CBackOfficeApi by default; tests may count or fail calls).
struct WatchListCalls {
    std::function<bool(int)> add;
    std::function<bool(const std::string&)> remove;
    std::function<bool(const std::string&)> sort;
};
WatchListCalls BackOfficeWatchListCalls();
// Runs the calls in order and stops at the first that fails; true when every call succeeded.
bool SendWatchListChange(const WatchListChange& change, const WatchListCalls& calls);

class CDlgMiniProduct : public CDialog {
public:
    static constexpr UINT IDD = 633;
    static constexpr int kMaxChosen = 20;
    static constexpr int kMaxTabs = 11;
    static constexpr int kBlockPositions = 100;

    explicit CDlgMiniProduct(CWnd* pParent);
    ~CDlgMiniProduct() override;

    BOOL OnInitDialog() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    void FillChosenList();
    void FillAllList();
    BOOL AddToChosen(int code);
    void RemoveFromChosen(int code);
    void OnAddButton();
    void OnRemoveButton();
    void OnMove(bool bUp);
    void OnOKButton();
    // The codes of the chosen list's rows, top to bottom.
    std::vector<int> ChosenCodes() const;
    bool IsBusy() const { return m_worker.joinable(); }

    CTabCtlBarEx m_tabBlocks;
    CGridCtrl m_gridAll;
    CGridCtrl m_gridChosen;
    CPngButtonEx m_buttonUp, m_buttonDown, m_buttonAdd, m_buttonRemove, m_buttonOK, m_buttonCancel;
    CFont m_font;
    LOGFONTW m_lfFont{};
    CString m_strCaption;
    int m_nCurTab = 0;
    std::vector<std::uint32_t> m_blockIds; // at most kMaxTabs, in tab order
    std::vector<int> m_listChosen;
    CRect m_rcAll, m_rcChosen;
    CRect m_rcButtonPlaces[6]; // the template's places of OK, Cancel, add, remove, up and down
    // The back office as OK calls it.
    WatchListCalls m_calls;

protected:
    void OnPaint() override;
    void OnSize(UINT nType, int cx, int cy) override;
    HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    void OnOK() override {}
    void OnCancel() override;

private:
    void LoadTabs();
    void SetupList(CGridCtrl& grid, UINT nID);
    void AppendRow(CGridCtrl& grid, int code, const CString& col0, const CString& col1);
    int FocusedDataRow(const CGridCtrl& grid) const;
    void AddWithLimitMessage(int code);
    void EnableButtons(BOOL bEnable);
    void OnWatchListSent(bool bAllSent);

    std::thread m_worker;
    CBrush m_brushBack;
};
