#pragma once

// CNewComboBox: the drop-down account box of the login window. Its items are drawn by the box itself, each
// with a close mark at its right end; a click on the mark asks the owner to delete the item through the
// delete callback (window and item index). The box's face takes a background bitmap, and with the new skin an
// arrow image and the item's close image. Interface thread only.

#include <memory>

#include "platform/Controls.h"
#include "platform/Gdi.h"
#include "platform/String.h"

class CNewComboBox : public CComboBox {
public:
    // Called with the item index and the box when an item's close mark is clicked.
    typedef void (*DeleteItemCallback)(CWnd* pOwner, int nIndex, CNewComboBox* pBox);
    static constexpr int kCloseMarkWidth = 18;

    CNewComboBox();
    ~CNewComboBox() override;

    void SetBmp(CBitmap* pBitmap) { m_pBackground = pBitmap; }
    void SetDeleteItemCallback(CWnd* pOwner, DeleteItemCallback pfn);
    void SetCustomArrowPng(const CString& strPath) { m_strArrowPng = strPath; }
    void SetItemClosePng(const CString& strPath) { m_strClosePng = strPath; }
    // Removes the item; the text and the selection of the box are left to the caller.
    void DeleteOneItem(int nIndex);
    // A click at x (item coordinates, the item nWidth wide) on item nIndex: on its close mark the delete
    // callback runs and TRUE is returned.
    BOOL OnItemClick(int nIndex, int x, int nWidth);

    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;
    void MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct) override;

    static constexpr int kItemHeight = 24;

private:
    CBitmap* m_pBackground = nullptr; // not owned
    CWnd* m_pDeleteOwner = nullptr;
    DeleteItemCallback m_pfnDelete = nullptr;
    CString m_strArrowPng;
    CString m_strClosePng;
};
