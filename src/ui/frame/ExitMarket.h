#pragma once

// CExitMarket: the exit confirmation (template 322), modal. DoModal answers IDOK for the confirm button and
// IDCANCEL for the cancel button and for the window's close box. This far it asks with the template's two
// buttons over the theme's background; the image buttons of the finished look come with the frame's commands.

#include "platform/Dialog.h"

class CExitMarket : public CDialog {
public:
    static constexpr UINT IDD = 322;

    explicit CExitMarket(CWnd* pParent = nullptr);

    BOOL OnInitDialog() override;

protected:
    void OnPaint() override;
};
