// The one-click panel's windowless button on a screen of its own: the click rule with double clicks and a mouse
// that leaves, the face row by state, and the plain, disabled and price captions as pictures.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Resources.h"
#include "src/ui/widgets/WidgetTestSupport.h"
#include "support/Snapshot.h"
#include "trade/tickets/PriceButtonEx.h"

namespace {

class Recorder : public CPriceButtonExEventHandler {
public:
    void OnPriceButtonClick(int nID) override { events.push_back("click " + std::to_string(nID)); }
    void OnPriceButtonDblClick(int nID) override { events.push_back("double " + std::to_string(nID)); }
    std::vector<std::string> events;
};

TEST(PriceButtonExTest, ClicksDoubleClicksAndAMouseThatLeaves) {
    struct Case {
        const char* name;
        const char* steps; // e enter, l leave, d down, u up, 2 double click
        std::vector<std::string> events;
    } cases[] = {
        {"click", "edu", {"click 6501"}},
        {"double click", "edudu", {"click 6501", "click 6501"}}, // two slow clicks are two clicks
        {"double click as the system reports it", "edu2u", {"click 6501", "double 6501"}},
        {"up after leaving", "edlu", {}},
        {"double click then a click", "edu2udu", {"click 6501", "double 6501", "click 6501"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPriceButtonEx button;
        Recorder recorder;
        button.m_nID = 6501;
        button.m_pHandler = &recorder;
        button.OnCreate(nullptr, 100, 40);
        for (const char* s = c.steps; *s; ++s) {
            switch (*s) {
            case 'e':
                button.OnMouseEnter();
                break;
            case 'l':
                button.OnMouseLeave();
                break;
            case 'd':
                button.OnLButtonDown(5, 5);
                break;
            case 'u':
                button.OnLButtonUp(5, 5);
                break;
            case '2':
                button.OnLButtonDblClk(5, 5);
                break;
            }
        }
        EXPECT_EQ(recorder.events, c.events);
        EXPECT_FALSE(button.m_bPressed);
    }
}

TEST(PriceButtonExTest, FaceRowByState) {
    struct Case {
        int states;
        BOOL enabled, hover, pressed;
        int row;
    } cases[] = {
        {2, TRUE, FALSE, FALSE, 0}, {2, TRUE, TRUE, FALSE, 0}, {3, TRUE, TRUE, FALSE, 1},
        {3, TRUE, FALSE, TRUE, 1},  {3, FALSE, TRUE, TRUE, 2}, {3, TRUE, FALSE, FALSE, 0},
    };
    for (const Case& c : cases) {
        CPriceButtonEx button;
        button.m_nImageStates = c.states;
        button.m_bEnabled = c.enabled;
        button.m_bHover = c.hover;
        button.m_bPressed = c.pressed;
        EXPECT_EQ(button.ImageRow(), c.row) << c.states << c.enabled << c.hover << c.pressed;
    }
}

// Ink of a colour in a box of the screen's layer 0.
bool LayerHas(HostedScreen& host, const CRect& box, COLORREF colour) {
    for (int y = box.top; y < box.bottom; ++y)
        for (int x = box.left; x < box.right; ++x)
            if (host.LayerPixel(0, x, y) == colour)
                return true;
    return false;
}

TEST(PriceButtonExTest, CaptionsAndPricesAsPictures) {
    RegisterResourceImages();
    HostedScreen host(560, 60);
    CPriceButtonEx plain, disabled, sell, buy;
    plain.m_strCaption = u"---";
    plain.m_bPriceMode = TRUE; // "---" stays a plain centred caption
    disabled.m_strCaption = u"0.5";
    disabled.m_bEnabled = FALSE;
    sell.m_strCaption = u"S 1930.00";
    sell.m_bPriceMode = TRUE;
    buy.m_strCaption = u"B 1930.40";
    buy.m_bPriceMode = TRUE;
    buy.m_bLabelRight = TRUE;
    host.screen.AddWnd(&plain, nullptr, TRUE, CRect(0, 0, 100, 60));
    host.screen.AddWnd(&disabled, nullptr, TRUE, CRect(100, 0, 200, 60));
    host.screen.AddWnd(&sell, nullptr, TRUE, CRect(200, 0, 380, 60));
    host.screen.AddWnd(&buy, nullptr, TRUE, CRect(380, 0, 560, 60));
    host.screen.InvalidateWnd(0, nullptr, nullptr);
    host.Paint();
    ASSERT_FALSE(SaveWindow(host.parent, "price-buttons").empty());
    const COLORREF white = RGB(255, 255, 255);
    EXPECT_TRUE(LayerHas(host, CRect(30, 20, 70, 40), white)); // "---" in the middle
    EXPECT_FALSE(LayerHas(host, CRect(0, 0, 25, 60), white));  // nothing at its edges
    EXPECT_TRUE(LayerHas(host, CRect(130, 20, 170, 40), CPriceButtonEx::kDisabledText));
    EXPECT_FALSE(LayerHas(host, CRect(100, 0, 200, 60), white)); // a disabled caption is grey only
    EXPECT_TRUE(LayerHas(host, CRect(205, 2, 245, 57), white));  // sell: label at the left
    EXPECT_FALSE(LayerHas(host, CRect(371, 0, 380, 60), white)); // the price ends 10 px from the right
    EXPECT_TRUE(LayerHas(host, CRect(530, 2, 555, 57), white));  // buy: label at the right
    EXPECT_FALSE(LayerHas(host, CRect(555, 0, 560, 60), white)); // 5 px from the right edge
}

} // namespace
