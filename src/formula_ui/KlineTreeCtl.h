#pragma once

// CKlineTreeCtl: the indicator definitions of the bar store's formula list as a tree, in one of four views
// (grouped, all, frequently used, the user's own), each item in its colour (blue when frequently used), and the
// operations the formula dialogs start on a definition: new, modify, delete, and the export of the ticked ones.
// Group items carry 0 as item data, formula items the definition (in the store's list, not owned). Interface
// thread only; the store's list is changed only on that thread.

#include <utility>
#include <vector>

#include "formula/FormularContent.h"
#include "formula_ui/KlineColorTreeCtrl.h"
#include "platform/String.h"

class CKlineTreeCtl : public CKlineColorTreeCtrl {
public:
    enum : int { VIEW_GROUPED = 0, VIEW_ALL = 1, VIEW_COMMON = 2, VIEW_USER = 3 };
    // The items' colours on the light skin's white list; on the dark skin's list they are the skin's list text
    // (entry 112), group items entry 89, and frequently used ones the marked blue (FormulaMarkedTextColor).
    static constexpr COLORREF kGroupColor = RGB(20, 0, 100);
    static constexpr COLORREF kCommonColor = RGB(0, 0, 255);
    static constexpr COLORREF kPlainColor = RGB(0, 0, 0);
    static constexpr int kGroupImage = 1;
    static constexpr int kFormulaImage = 2;

    // The item text of a definition in a view, with the frequently-used suffix when it is marked; the description
    // and group in the interface's language (group items likewise).
    static CString FormatItemText(const CFormularContent& f, int nView);
    static COLORREF ItemColor(const CFormularContent& f) { return f.m_bCommon == 1 ? CommonColor() : PlainColor(); }
    static COLORREF GroupColor();
    static COLORREF CommonColor();
    static COLORREF PlainColor();

    // Fills the tree with the view; bExpand opens every group item (grouped view). Counts m_nCommonSubCount.
    void FillTree(bool bExpand, int nView);
    // Empties the tree and fills it again with the view, groups closed; selects the first root item.
    void ShowView(int nView);
    int GetView() const { return m_nView; }
    // For the selected item: whether it is a group item, and its definition when it is a formula item.
    std::pair<bool, CFormularContent*> GetSelectedInfo() const;

    // Opens the editor on a new definition and files it under the selected group. False when none was made.
    bool NewFormula();
    // Opens the editor on the selected definition (not one locked against changes). False when nothing changed.
    bool ModifyFormula();
    // Deletes the item's definition (null: the selected one, asking first): 0 not deleted, 1 deleted,
    // 2 refused as built-in.
    int DeleteFormula(HTREEITEM hItem);
    // Runs the formula editor (behind the password dialog for a protected definition); the definition the editor
    // made or changed, or null.
    CFormularContent* OpenEditor(CFormularContent* pFormula, const CString& strName, const CString& strGroup);
    // Exports the ticked definitions under group items to a file the user chooses. False when none is ticked.
    bool ExportTicked(BOOL bSetPassword, const CString& strNewPassword);
    // The ticked definitions under group items, in tree order.
    std::vector<CFormularContent*> CollectTicked() const;
    // Writes the item's text for the view shown, its colour and its data.
    void RewriteItem(HTREEITEM hItem, CFormularContent* pFormula);

    // Frequently used definitions drawn in a pane of their own (marked, not on the main chart).
    int m_nCommonSubCount = 0;

    // The export file: the save dialog in the program folder. FALSE when cancelled.
    virtual BOOL ChooseExportPath(CString& strPath);

private:
    HTREEITEM InsertFormulaItem(CFormularContent* pFormula, HTREEITEM hParent);
    // The stored name of a group item, whose text shows the name in the interface's language.
    CString StoredGroupOf(HTREEITEM hGroup) const;
    void CollectTickedUnder(HTREEITEM hItem, std::vector<CFormularContent*>& out) const;
    LOGFONT TreeFont() const;
    int m_nView = VIEW_GROUPED;
};

// The frequently-used suffix and whether a definition counts into m_nCommonSubCount.
inline bool IsCommonOwnPane(const CFormularContent& f) {
    return f.m_bCommon && !f.m_bMainChart;
}
