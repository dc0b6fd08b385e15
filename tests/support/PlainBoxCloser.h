/*
 * A tiny popup window's 20 ms timer looks at the active window and, while a message box is open
 * and that window is no CDialog, ends it with IDOK.
 */
#pragma once

// Ends every plain (system) message box that opens while it lives, keeping its text.

#include <vector>

#include "platform/Dialog.h"
#include "platform/String.h"
#include "platform/Wnd.h"

class PlainBoxCloser : public CWnd {
public:
    PlainBoxCloser() {
        CreateEx(0, nullptr, u"plain box closer", WS_POPUP, CRect(0, 0, 4, 4), nullptr, 0);
        SetTimer(1, 20);
    }
    ~PlainBoxCloser() override {
        if (m_hWnd)
            DestroyWindow();
    }
    std::vector<CString> texts;

protected:
    void OnTimer(UINT_PTR) override {
        CWnd* active = CWnd::GetActiveWindow();
        if (!active || dynamic_cast<CDialog*>(active) || GetOpenMessageBoxCount() == 0)
            return;
        CString text;
        // A box without this label still adds an entry, with an empty text.
        if (CWnd* label = active->GetDlgItem(0xFFFF))
            label->GetWindowText(text);
        texts.push_back(text);
        ::EndDialog(active->m_hWnd, IDOK);
    }
};
