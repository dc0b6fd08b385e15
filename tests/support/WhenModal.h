#pragma once

// WhenModal: a script run on a modal dialog of a given class as soon as it is the active window, for the tests that
// open the dialog the way a trader does (a menu, a key) and so wait inside its modal loop.

#include <functional>

#include "platform/Dialog.h"
#include "platform/Wnd.h"
#include "support/Pump.h"

// While it lives: each time a dialog of class D becomes the active window, the script runs on it; a dialog the
// script leaves open is cancelled.
template <class D> class WhenModal : public CWnd {
public:
    explicit WhenModal(std::function<void(D&)> script) : m_script(std::move(script)) {
        CreateEx(0, nullptr, u"modal script", WS_POPUP, CRect(0, 0, 4, 4), nullptr, 0);
        SetTimer(1, 30, nullptr);
    }
    ~WhenModal() override {
        if (m_hWnd)
            DestroyWindow();
    }
    int runs = 0;

protected:
    void OnTimer(UINT_PTR) override {
        auto* dialog = dynamic_cast<D*>(CWnd::GetActiveWindow());
        if (m_bRunning || !dialog || !dialog->IsWindowVisible() || dialog->m_hWnd == m_last)
            return;
        m_bRunning = true;
        m_last = dialog->m_hWnd;
        PumpFor(200); // what the dialog fills from posted messages comes first
        m_script(*dialog);
        ++runs;
        if (::IsWindow(m_last) && ::IsWindowVisible(m_last))
            dialog->PostMessage(WM_COMMAND, IDCANCEL, 0);
        m_bRunning = false;
    }

private:
    std::function<void(D&)> m_script;
    HWND m_last = nullptr;
    bool m_bRunning = false;
};
