#pragma once

// While it lives: every skinned message box that comes is answered with a click on its first button, delivered as
// the desktop delivers a person's click (or as a subclass answers it); the boxes' texts are kept in the order they
// came.

#include <vector>

#include "platform/String.h"
#include "platform/Wnd.h"
#include "platform/wnd/SyntheticInput.h"
#include "ui/skin/DlgMessage.h"

class SkinnedBoxClicker : public CWnd {
public:
    SkinnedBoxClicker() {
        CreateEx(0, nullptr, u"skinned box clicker", WS_POPUP, CRect(0, 0, 4, 4), nullptr, 0);
        SetTimer(1, 30);
    }
    ~SkinnedBoxClicker() override {
        if (m_hWnd)
            DestroyWindow();
    }
    std::vector<CString> texts;

protected:
    void OnTimer(UINT_PTR) override {
        auto* box = dynamic_cast<CDlgMessage*>(CWnd::GetActiveWindow());
        if (!box || !box->m_btnFirst.IsWindowVisible() || box == m_pLast)
            return;
        m_pLast = box;
        texts.push_back(box->m_strMessage);
        Look(*box);
        Answer(*box);
    }

    // What a test does with a box before it is answered (its picture, say).
    virtual void Look(CDlgMessage&) {}
    // How the box is answered: a click on its first button.
    virtual void Answer(CDlgMessage& box) {
        CRect rc;
        box.m_btnFirst.GetWindowRect(&rc);
        const CPoint at = rc.CenterPoint();
        SimulateMouseInput(WM_MOUSEMOVE, at);
        SimulateMouseInput(WM_LBUTTONDOWN, at);
        SimulateMouseInput(WM_LBUTTONUP, at);
    }

private:
    CDlgMessage* m_pLast = nullptr;
};
