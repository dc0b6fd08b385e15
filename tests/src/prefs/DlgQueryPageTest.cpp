/*
 * Drives the page bar of the query page with window messages and checks which page it asks for,
 * where its parts lie and which colours it paints. A popup host embeds the bar, sets its page
 * state directly and notes the current page when WM_PAGE_CHANGED arrives with wParam 1. The same
 * message with wParam 0 goes the other way, to the bar, as the go command. Mouse positions come
 * from the rectangles the bar itself holds, so the click tests don't depend on the layout numbers.
 */
#include "prefs/DlgQueryPage.h"

#include <gtest/gtest.h>

#include <vector>

#include "PrefsTestSupport.h"

namespace {

// The query page that embeds the bar: it records the page the bar asks for.
struct QueryHost : public CWnd {
    CDlgQueryPage bar;
    std::vector<int> asked;
    // The host window must exist before the bar, which is created as its child. The width of 600
    // is the base from which the layout test counts its coordinates.
    QueryHost() {
        CreateEx(0, nullptr, u"query host", WS_POPUP, CRect(0, 0, 600, 60), nullptr, 0);
        bar.Create(CDlgQueryPage::IDD, this);
        bar.MoveWindow(0, 0, 600, 46);
        bar.ShowWindow(SW_SHOW);
        ShowWindow(SW_SHOW);
        PumpFor(20);
    }
    // Both windows go while the two objects are still whole: once this body ends, the WindowProc
    // override below no longer applies.
    ~QueryHost() override {
        if (bar.m_hWnd)
            bar.DestroyWindow();
        if (m_hWnd)
            DestroyWindow();
    }
    // Reads the page from the bar, not from the message, so the bar has to update m_nCurPage
    // before it notifies.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == CDlgQueryPage::WM_PAGE_CHANGED && wParam == 1) {
            asked.push_back(bar.m_nCurPage);
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
    // Clears the record too, so asked holds just what follows this call.
    void SetPages(int current, int count, BOOL busy = FALSE) {
        bar.m_nCurPage = current;
        bar.m_nPageCount = count;
        bar.m_bBusy = busy;
        asked.clear();
    }
    // The point is in the bar's client coordinates, as mouse messages expect. A place of 450, 6,
    // 510, 24 gives 480, 15.
    CPoint Centre(int place) const { return CRect(bar.m_rcLinks[place]).CenterPoint(); }
    void Hover(int place) {
        const CPoint p = Centre(place);
        bar.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(p.x, p.y));
    }
    // Moves first, as a real mouse would, then presses and releases on the same spot. The tests
    // read asked straight afterwards without pumping, so the request must reach the host before
    // SendMessage returns.
    void Click(int place) {
        const CPoint p = Centre(place);
        Hover(place);
        bar.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
        bar.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
    }
    void Go(const char16_t* typed) {
        bar.GetDlgItem(CDlgQueryPage::IDC_PAGE_EDIT)->SetWindowText(typed);
        bar.SendMessage(CDlgQueryPage::WM_PAGE_CHANGED, 0, 0); // what the go button posts
    }
};

} // namespace

TEST(DlgQueryPageTest, LinksGoOnlyWhereTheyLead) {
    UsePrefsTexts();
    QueryHost host;
    using P = CDlgQueryPage;
    // Links towards an end that is already reached ask for nothing: on page 1 of 5 first and
    // previous are dead, while next asks for 2 and last for 5.
    const struct {
        int current, count, link;
        std::vector<int> asked;
    } cases[] = {
        {1, 1, P::LINK_FIRST, {}},    {1, 1, P::LINK_PREVIOUS, {}}, {1, 1, P::LINK_NEXT, {}},
        {1, 1, P::LINK_LAST, {}},     {1, 5, P::LINK_FIRST, {}},    {1, 5, P::LINK_PREVIOUS, {}},
        {1, 5, P::LINK_NEXT, {2}},    {1, 5, P::LINK_LAST, {5}},    {5, 5, P::LINK_NEXT, {}},
        {5, 5, P::LINK_LAST, {}},     {5, 5, P::LINK_PREVIOUS, {4}}, {3, 5, P::LINK_FIRST, {1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.current << "/" << c.count << " link " << c.link);
        host.SetPages(c.current, c.count);
        host.Click(c.link);
        EXPECT_EQ(host.asked, c.asked);
        EXPECT_EQ(host.bar.m_nCurPage, c.asked.empty() ? c.current : c.asked.back());
        EXPECT_FALSE(host.bar.m_bPressed) << "the pressed look ends with the release";
    }

    // While the host's query runs every command is dropped, and the pressed look still ends.
    host.SetPages(2, 5, TRUE);
    // From page 2 of 5 these links would lead to 1, 3 and 5 when idle, so an empty record can only
    // come from the busy flag.
    for (int link : {P::LINK_FIRST, P::LINK_NEXT, P::LINK_LAST}) {
        host.Click(link);
        EXPECT_FALSE(host.bar.m_bPressed);
    }
    host.Go(u"4");
    // The record was not cleared between the clicks and the typed page, so this one check covers
    // them all.
    EXPECT_TRUE(host.asked.empty());
    EXPECT_EQ(host.bar.m_nCurPage, 2);
}

TEST(DlgQueryPageTest, ThePageBoxTakesOnlyPagesThatExist) {
    UsePrefsTexts();
    QueryHost host;
    // Accepted numbers run from 1 to the page count, both included. Typing the current page, 2 of
    // 5, still asks for it, unlike a link that leads nowhere.
    const struct {
        int current, count;
        const char16_t* typed;
        std::vector<int> asked;
    } cases[] = {
        {1, 1, u"1", {1}}, // one page: only 1, which is asked for again
        {1, 1, u"2", {}},   {2, 5, u"0", {}}, {2, 5, u"-3", {}}, {2, 5, u"6", {}},
        {2, 5, u"5", {5}},  {2, 5, u"2", {2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(CStringToUtf8(CString(c.typed)));
        host.SetPages(c.current, c.count);
        host.Go(c.typed);
        EXPECT_EQ(host.asked, c.asked);
        EXPECT_EQ(host.bar.m_nCurPage, c.asked.empty() ? c.current : c.asked.back());
    }
}

TEST(DlgQueryPageTest, LayoutFromTheRightAndWiderInEnglish) {
    UsePrefsTexts();
    CLangPublic* lang = CLangPublic::GetInstance();
    const int saved = lang->m_nLangType;
    using P = CDlgQueryPage;
    for (int english : {0, 1}) {
        // Set before the host is built, because the bar takes its layout from the language while
        // it is created and sized.
        lang->m_nLangType = english ? 2 : 0;
        QueryHost host;
        // Each part is 20 wider in English, and the shift adds up leftwards: the label starts at
        // 570 or 550, the box at 520 or 480, the go button at 450 or 390.
        const int e = english ? 20 : 0;
        const auto& r = host.bar.m_rcLinks;
        EXPECT_EQ(CRect(r[P::PLACE_LABEL]), CRect(600 - 30 - e, 6, 590, 26));
        EXPECT_EQ(CRect(r[P::PLACE_BOX]), CRect(600 - 80 - 2 * e, 4, 600 - 40 - e, 26));
        EXPECT_EQ(CRect(r[P::PLACE_GO]), CRect(600 - 150 - 3 * e, 6, 600 - 90 - 2 * e, 24));
        EXPECT_EQ(r[P::LINK_LAST].right, r[P::PLACE_GO].left - 6);
        for (int link : {P::LINK_PREVIOUS, P::LINK_NEXT, P::LINK_LAST})
            EXPECT_EQ(CRect(r[link]).Width(), 50 + e);
        // The first link doubles its width instead of growing by 20.
        EXPECT_EQ(CRect(r[P::LINK_FIRST]).Width(), english ? 80 : 40);
        EXPECT_EQ(r[P::PLACE_COUNTER].right, r[P::LINK_FIRST].left - 10);
        // The info text gets whatever is left between the left margin and the counter.
        EXPECT_EQ(r[P::PLACE_INFO].left, 10);
        EXPECT_EQ(r[P::PLACE_INFO].right, r[P::PLACE_COUNTER].left - 10);
        // The page box and the go button sit on their places.
        EXPECT_EQ(ItemRect(host.bar, P::IDC_PAGE_EDIT), CRect(r[P::PLACE_BOX]));
        EXPECT_EQ(ItemRect(host.bar, P::IDC_GO), CRect(r[P::PLACE_GO]));
    }
    // The language object is shared by the whole process. The checks above are EXPECTs, which
    // don't return early, so this line is reached after a failed one as well.
    lang->m_nLangType = saved;
}

TEST(DlgQueryPageTest, HoverIsGreenPressIsBlueWithTheHandCursor) {
    UsePrefsTexts();
    QueryHost host;
    using P = CDlgQueryPage;
    host.SetPages(2, 7);
    host.bar.m_strInfo = u"共 130 条";
    host.bar.Invalidate(); // as the host does once it has written its text
    host.Hover(P::LINK_NEXT);
    // A sent mouse move doesn't make the system ask for a cursor, so the request is sent by hand.
    // TRUE means the bar has set one itself.
    EXPECT_TRUE(host.bar.SendMessage(WM_SETCURSOR, reinterpret_cast<WPARAM>(host.bar.m_hWnd), HTCLIENT));
    EXPECT_EQ(GetCursor(), LoadCursor(nullptr, IDC_HAND));
    // Paints the pending area at once, so that the picture shows the new state.
    host.bar.UpdateWindow();
    Picture hover;
    ASSERT_TRUE(hover.Take(host.bar.m_hWnd, "query_page_hover"));
    EXPECT_EQ(hover.At(2, 2), P::kBackground);
    EXPECT_GT(hover.Count(CRect(host.bar.m_rcLinks[P::LINK_NEXT]), P::kLinkHover), 0);
    for (int other : {P::LINK_FIRST, P::LINK_PREVIOUS, P::LINK_LAST}) {
        EXPECT_EQ(hover.Count(CRect(host.bar.m_rcLinks[other]), P::kLinkHover), 0) << other;
        EXPECT_GT(hover.Count(CRect(host.bar.m_rcLinks[other]), Dark{}), 0) << "the other links are black";
    }
    EXPECT_GT(hover.Count(CRect(host.bar.m_rcLinks[P::PLACE_COUNTER]), Dark{}), 0) << "2/7";
    EXPECT_GT(hover.Count(CRect(host.bar.m_rcLinks[P::PLACE_INFO]), Dark{}), 0) << "the host's text";

    const CPoint p = host.Centre(P::LINK_NEXT);
    host.bar.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
    host.bar.UpdateWindow();
    Picture pressed;
    ASSERT_TRUE(pressed.Take(host.bar.m_hWnd, "query_page_pressed"));
    EXPECT_GT(pressed.Count(CRect(host.bar.m_rcLinks[P::LINK_NEXT]), P::kLinkPressed), 0);
    // The pressed colour replaces the hover colour although the mouse is still over the link.
    EXPECT_EQ(pressed.Count(CRect(host.bar.m_rcLinks[P::LINK_NEXT]), P::kLinkHover), 0);

    // Away from the links: black again, the default cursor.
    host.bar.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
    host.bar.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(2, 2));
    // One press and release on next from page 2 asks once, for page 3.
    EXPECT_EQ(host.asked, std::vector<int>{3});
    host.bar.UpdateWindow();
    Picture away;
    ASSERT_TRUE(away.Take(host.bar.m_hWnd, "query_page_plain"));
    EXPECT_EQ(away.Count(CRect(host.bar.m_rcLinks[P::LINK_NEXT]), P::kLinkHover), 0);
}
