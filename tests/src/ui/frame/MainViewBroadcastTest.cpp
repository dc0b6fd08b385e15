#include <gtest/gtest.h>

#include <vector>

#include "FrameTestSupport.h"

namespace {

// A pane that counts the looks it was given.
struct SkinCountingPane : IBusinessWnd {
    int skins = 0;
    void ApplySkin() override {
        ++skins;
        IBusinessWnd::ApplySkin();
    }
};

} // namespace

TEST(MainViewBroadcast, ReskinReachesEveryWindowOfTheTreeOnceAndOnlyUnderTheNode) {
    ViewHost host(900, 600);
    auto* a = host.MakePane<SkinCountingPane>();
    auto* b = host.MakePane<SkinCountingPane>();
    auto* c = host.MakePane<SkinCountingPane>();
    CRect rc(3, 3, 897, 597);
    auto* right = new CSeparateBar(rc, 1, b, c, nullptr, 0, 0.5);
    host.Tree().m_pRoot = new CSeparateBar(rc, 2, a, right, nullptr, 0, 0.3);

    a->skins = b->skins = c->skins = 0; // the windows took their look when they were made

    CMainView::ReskinTree(right);
    EXPECT_EQ(a->skins, 0);
    EXPECT_EQ(b->skins, 1);
    EXPECT_EQ(c->skins, 1);

    CMainView::ReskinTree(host.view.GetRoot());
    EXPECT_EQ(a->skins, 1);
    EXPECT_EQ(b->skins, 2);
    EXPECT_EQ(c->skins, 2);

    CMainView::ReskinTree(nullptr); // an empty view has nothing to reskin
    host.view.ClearLayout();
}
