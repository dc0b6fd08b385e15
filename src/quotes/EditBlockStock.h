#pragma once

// CEditBlockStock: the block editor (dialog 176). On the left the watch-list blocks and the symbols of the chosen
// block, on the right the candidates of one of twelve categories or of a typed search. Symbol edits are made on a
// working copy per block (the working blocks) and reach the watch-list store only on confirmation; creating,
// deleting and renaming blocks go to the store at once (a renamed block's working list follows it).
//
// On confirmation every block's stored codes become its working list in its order; codes of a stored block that
// the dictionary does not know stay, after the working list's codes in their stored order.
//
// The category members are cached once per program run (a category first shown empty stays empty). Interface
// thread only.

#include <array>
#include <list>
#include <map>
#include <vector>

#include "marketdata/StockPublic.h"
#include "platform/Controls.h"
#include "platform/Dialog.h"
#include "platform/String.h"

class CEditBlockStock : public CDialog {
public:
    static constexpr UINT IDD = 176;
    static constexpr int kBlockCapacity = 50;
    static constexpr int kMaxBlocks = 6;
    static constexpr int kCategories = 12;

    struct CategoryRow {
        UINT nCaption;
        int nKey;
    };
    static const std::array<CategoryRow, kCategories> kCategoryTable;

    // The process-wide category member cache.
    struct CategorySlot {
        std::vector<int> codes;
        int bLoaded = 0;
    };
    static std::array<CategorySlot, kCategories>& CategoryCache();

    explicit CEditBlockStock(CWnd* pParent);

    // ---- the working blocks (the dialog's controls call these; tests too) ----
    // Fills the working blocks of every stored block from the store.
    void LoadWorkingBlocks();
    // The block at an index of the store's block names; empty past the end.
    static CString BlockNameAt(int index);
    CString CurrentBlock() const { return BlockNameAt(m_nCurBlock); }
    std::list<BlockStockRecord>* WorkingList(const CString& name);
    // Appends the codes to the current block (dictionary codes not yet held); the limit messages as the dialog
    // shows them. bCheckFull: refuse at once when the block is already full. True when anything was appended.
    bool AddCodes(const std::vector<int>& codes, bool bCheckFull);
    bool RemoveCodes(const std::vector<int>& codes);
    void RemoveAll();
    // Moves of the item at a position; the new position, or -1 when nothing moved.
    int MoveUp(int p);
    int MoveDown(int p);
    int MoveToTop(int p);
    int MoveToBottom(int p);
    // The candidates of a category row (cached members the dictionary knows).
    void ShowCategory(int row);
    // Renames a block in the store; its working list follows the new name. The store's answer.
    int RenameBlock(const CString& oldName, const CString& newName);
    // Stores every block's working list. False when a stored block has no working list (the dialog stays open).
    bool Confirm();
    // The block set changed (store code 15): the combo refilled, working lists added for new names.
    void OnBlocksChanged();

    std::map<CString, std::list<BlockStockRecord>> m_mapWorking;
    std::vector<BlockStockRecord> m_vecCandidates;
    int m_nCurBlock = 0;
    int m_nReselect = 0;
    int m_nCategory = 0;
    CString m_strLastSearch;

    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    void ShowBlock();
    void ApplyBlockRules();
    void FillCandidateList();
    void OnSearchChanged();
    std::vector<int> SelectedCodes(CListCtrl& list) const;
    int FirstSelected(CListCtrl& list) const;
    void SelectRow(int row);
    void NewBlock();
    void DeleteBlock();
    void RenameCurrentBlock();

    CComboBox m_comboCategory;
    CComboBox m_comboBlocks;
    CListCtrl m_listBlock;
    CListCtrl m_listCandidates;
    CEdit m_editSearch;
};
