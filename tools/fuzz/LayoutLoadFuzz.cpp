// libFuzzer target over the main view's layout-page reader. Built and run by fuzz-layout.sh; not part of the
// normal build or test command.
//
// Each input is a layout blob handed to CMainView::LoadLayout on a main view on Qt's offscreen platform. A
// page that loads is saved again (BuildLayoutBlob) and must load again; one that fails must leave the view
// without a tree and without child windows other than its pane manager, which lives as long as the view. Any
// crash, sanitizer report or hang is a finding.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/Application.h"
#include "platform/Messages.h"
#include "platform/Wnd.h"
#include "frame/MainView.h"

namespace {

CMainView* View() {
    static CMainView* view = [] {
        static int argc = 1;
        static char name[] = "layout-fuzz";
        static char* argv[] = {name, nullptr};
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        PlatformInitApplication(argc, argv);
        auto* v = new CMainView(); // lives as long as the process
        v->CreateEx(0, nullptr, u"fuzz", WS_POPUP | WS_VISIBLE, CRect(0, 0, 640, 480), nullptr, 0);
        return v;
    }();
    return view;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    CMainView* view = View();
    if (size > (1u << 16))
        return 0;
    if (view->LoadLayout(data, static_cast<int>(size))) {
        const std::vector<BYTE> again = view->BuildLayoutBlob();
        if (again.empty() || !view->LoadLayout(again.data(), static_cast<int>(again.size())))
            std::abort();
    } else if (view->GetRoot()) {
        std::abort();
    } else {
        for (CWnd* child = view->GetWindow(GW_CHILD); child; child = child->GetWindow(GW_HWNDNEXT))
            if (child != &view->GetPaneManager())
                std::abort();
    }
    view->ClearLayout();
    AfxPumpMessages(0); // what the windows posted
    // The page's windows are destroyed, but their parts are freed only on the way back to a message loop, which
    // this target never runs: without this every round kept about 50 of them (0.8 MB under the sanitizers).
    PlatformRunDeferredDeletions();
    return 0;
}
