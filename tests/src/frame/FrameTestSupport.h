#pragma once

// A main view shown as a top-level window, and helpers to build and inspect its layout tree.

#include <vector>

#include "charts/host/KLineView.h"
#include "core/LangPublic.h"
#include "quotes/ReportView.h"
#include "src/ui/skin/SkinWndSupport.h"
#include "support/ProgramFiles.h"
#include "ui/pane/BusinessWnd.h"
#include "frame/MainView.h"
#include "ui/skin/SeparateBar.h"

// The language tables of the program folder, loaded once.
inline void UseProgramTexts() {
    ShareProgramFolder("lang");
    CLangPublic* lang = CLangPublic::GetInstance();
    if (lang->m_nLangType == LANG_NONE)
        lang->Init();
}

struct ViewHost {
    CMainView& view; // deletes itself with its window, as views do

    explicit ViewHost(int width = 800, int height = 600) : view(*new CMainView) {
        UseProgramTexts(); // the view loads the main menu of the interface language
        view.CreateEx(0, nullptr, u"main view", WS_POPUP | WS_VISIBLE, CRect(0, 0, width, height), nullptr, 0);
    }
    ~ViewHost() {
        if (view.m_hWnd)
            view.DestroyWindow();
    }
    ViewHost(const ViewHost&) = delete;
    ViewHost& operator=(const ViewHost&) = delete;
    CBusinessWndTree& Tree() { return view.GetTree(); }
    // A new pane of the given class as a child of the view.
    template <class T = IBusinessWnd> T* MakePane() {
        auto* pane = new T(); // owned by the tree once placed
        pane->CreatePane(&view, CRect(0, 0, 10, 10), 100);
        return pane;
    }
    // The child windows of the view but its pane manager (which lives as long as the view).
    std::vector<CWnd*> Children() {
        std::vector<CWnd*> out;
        for (CWnd* w = view.GetWindow(GW_CHILD); w; w = w->GetWindow(GW_HWNDNEXT))
            if (w->m_hWnd != view.GetPaneManager().m_hWnd)
                out.push_back(w);
        return out;
    }
};

// The business windows of a tree in pre-order.
inline void Leaves(ITreeNode* node, std::vector<IBusinessWnd*>& out) {
    if (!node)
        return;
    if (node->IsLeaf()) {
        out.push_back(dynamic_cast<IBusinessWnd*>(node));
        return;
    }
    auto* bar = static_cast<CSeparateBar*>(node);
    Leaves(bar->m_pFirst, out);
    Leaves(bar->m_pSecond, out);
}
