#pragma once

// CDlgMiniProduct: the modal dialog in which the user chooses the products of the watch list that the mini
// window's quote grid shows (dialog resource 633). This far it is the dialog the report view runs modally with
// itself as parent; the block tabs, the two product lists and their buttons come with the account panes.

#include "platform/Dialog.h"

class CDlgMiniProduct : public CDialog {
public:
    static constexpr UINT IDD = 633;
    explicit CDlgMiniProduct(CWnd* pParent);
    BOOL OnInitDialog() override;
};
