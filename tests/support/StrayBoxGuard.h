#pragma once

// Ends a skinned message box that nothing has answered for a while, as a failure of the running test naming the
// box's words: a test that meets a box it does not expect fails with what the box said instead of waiting in the
// box's loop until the run's time-out (and holding the program folder's lock the while). Its timer runs on the real
// clock when it is made before a test turns the test clock on.

#include <gtest/gtest.h>

#include <chrono>

#include "platform/Encoding.h"
#include "platform/Wnd.h"
#include "ui/skin/DlgMessage.h"

class StrayBoxGuard : public CWnd {
public:
    explicit StrayBoxGuard(std::chrono::milliseconds patience = std::chrono::seconds(30)) : m_patience(patience) {
        CreateEx(0, nullptr, u"stray box guard", WS_POPUP, CRect(0, 0, 4, 4), nullptr, 0);
        SetTimer(1, 100);
    }
    ~StrayBoxGuard() override {
        if (m_hWnd)
            DestroyWindow();
    }

protected:
    void OnTimer(UINT_PTR) override {
        auto* box = dynamic_cast<CDlgMessage*>(CWnd::GetActiveWindow());
        const auto now = std::chrono::steady_clock::now();
        if (!box || box->m_hWnd != m_box) {
            m_box = box ? box->m_hWnd : nullptr;
            m_since = now;
            return;
        }
        if (now - m_since < m_patience)
            return;
        ADD_FAILURE() << "a message box nobody answered: \"" << CStringToUtf8(box->m_strMessage) << "\"";
        m_box = nullptr;
        box->SendMessage(WM_SYSCOMMAND, SC_CLOSE, 0);
    }

private:
    std::chrono::milliseconds m_patience;
    HWND m_box = nullptr;
    std::chrono::steady_clock::time_point m_since;
};
