/*
 * Tests the dialog that edits a chart's reference prices: the parsing of one box, the way from
 * list to boxes and back, and the drawn window. The list is set before DoModal, which fills the
 * boxes from it; a script then reads or changes the boxes while the dialog is open and ends it
 * with OK or Cancel. On OK the boxes are parsed and replace the list, on Cancel the list stays.
 * The script has to send one of the two commands, since DoModal returns only once the dialog is
 * closed.
 */
#include "charts/kline/ReferenceLineDlg.h"

#include <gtest/gtest.h>

#include <functional>

#include "src/frame/FrameTestSupport.h"
#include "platform/Encoding.h"
#include "platform/wnd/SyntheticInput.h"
#include "platform/Resources.h"
#include "support/Pump.h"
#include "support/ScriptedDialog.h"
#include "support/Snapshot.h"

namespace {

using ScriptedLineDlg = Scripted<CReferenceLineDlg>;

// Box ids run on from IDC_FIRST_PRICE, so i must lie between 0 and kMaxLines - 1.
CString Box(CReferenceLineDlg& d, int i) {
    CString text;
    d.GetDlgItemText(CReferenceLineDlg::IDC_FIRST_PRICE + i, text);
    return text;
}

} // namespace

// Parsing has two stages. A check of the characters refuses signs, letters, inner blanks and blank
// text; what passes is read as far as it forms a number, so "1.2.3" gives 1.2 and a lone point
// gives 0.
TEST(ReferenceLineDlg, BoxTextsAcceptedAndRefused) {
    struct Case {
        const char16_t* text;
        bool accepted;
        float price;
    } cases[] = {
        {u"1920.5", true, 1920.5f},
        {u" 1920.5 ", true, 1920.5f},
        {u"\t1920.5\t", true, 1920.5f},
        {u"-5", false, 0},
        {u"+5", false, 0},
        {u"1e3", false, 0},
        {u"1.2.3", true, 1.2f}, // passes the check, read as far as it is a number
        {u".", true, 0},
        {u"", false, 0},
        {u"   ", false, 0},
        {u"19 20", false, 0},
        {u"12a", false, 0},
        {u"１２", false, 0}, // full-width digits are not digits here
        {u"0", true, 0},
        {u".5", true, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(CStringToUtf8(CString(c.text)));
        // No accepted text yields -1, so finding it afterwards shows that the price was not
        // written.
        float price = -1;
        EXPECT_EQ(CReferenceLineDlg::ParsePrice(c.text, price), c.accepted);
        if (c.accepted)
            EXPECT_FLOAT_EQ(price, c.price);
        else
            EXPECT_FLOAT_EQ(price, -1); // a refused text leaves the price alone
    }
}

TEST(ReferenceLineDlg, OkKeepsTheBoxesInOrderWithoutGapsAndCancelKeepsTheList) {
    UseProgramTexts();
    RegisterResourceImages();
    // Nine stored prices: the first eight are shown; after OK only the boxes count.
    ScriptedLineDlg dlg;
    dlg.m_nCodeId = 3223601;
    // One price more than there are boxes. The ninth is not shown and, since OK rebuilds the list
    // from the boxes, it is gone afterwards.
    dlg.m_vecPrice = {1.f, 2.f, 3.f, 4.f, 5.f, 6.f, 7.f, 8.f, 9.f};
    std::vector<CString> shown;
    CString title;
    dlg.script = [&](ScriptedLineDlg& d) {
        for (int i = 0; i < CReferenceLineDlg::kMaxLines; ++i)
            shown.push_back(Box(d, i));
        d.GetWindowText(title);
        // Three of the eight texts parse: 1920.5, 1880 and 1.2.3, read as 1.2. The empty boxes,
        // "-5" and "abc" are skipped without leaving a gap, hence the three prices expected below.
        const char16_t* typed[] = {u"1920.5", u"", u"-5", u" 1880 ", u"abc", u"", u"1.2.3", u""};
        for (int i = 0; i < CReferenceLineDlg::kMaxLines; ++i)
            d.SetDlgItemText(CReferenceLineDlg::IDC_FIRST_PRICE + i, typed[i]);
        d.SendMessage(WM_COMMAND, IDOK, 0);
    };
    ASSERT_EQ(dlg.DoModal(), IDOK);
    ASSERT_EQ(shown.size(), 8u);
    // The shown texts are parsed back instead of compared, so the test does not depend on how many
    // decimals the dialog writes.
    for (int i = 0; i < 8; ++i) {
        float value = -1;
        EXPECT_TRUE(CReferenceLineDlg::ParsePrice(shown[i], value)) << CStringToUtf8(shown[i]);
        EXPECT_FLOAT_EQ(value, static_cast<float>(i + 1));
    }
    EXPECT_EQ(title, LoadResText(6130));
    // Two empty texts would also be equal, so this makes sure that the title text was really
    // loaded.
    EXPECT_FALSE(title.IsEmpty());
    ASSERT_EQ(dlg.m_vecPrice.size(), 3u);
    EXPECT_FLOAT_EQ(dlg.m_vecPrice[0], 1920.5f);
    EXPECT_FLOAT_EQ(dlg.m_vecPrice[1], 1880.f);
    EXPECT_FLOAT_EQ(dlg.m_vecPrice[2], 1.2f);

    // All boxes emptied: OK clears the lines. Cancel leaves the list as it was, whatever the boxes hold.
    for (const bool ok : {true, false}) {
        SCOPED_TRACE(ok ? "OK" : "Cancel");
        ScriptedLineDlg again;
        // The 0 tells a stored price of zero from an unused box: shown as an empty text it would
        // be refused by ParsePrice and lost on OK.
        again.m_vecPrice = {1500.25f, 0.f};
        CString zeroBox;
        again.script = [&](ScriptedLineDlg& d) {
            zeroBox = Box(d, 1);
            for (int i = 0; i < CReferenceLineDlg::kMaxLines; ++i)
                d.SetDlgItemText(CReferenceLineDlg::IDC_FIRST_PRICE + i, u"");
            d.SendMessage(WM_COMMAND, ok ? IDOK : IDCANCEL, 0);
        };
        EXPECT_EQ(again.DoModal(), ok ? IDOK : IDCANCEL);
        float zero = -1;
        EXPECT_TRUE(CReferenceLineDlg::ParsePrice(zeroBox, zero)) << "a stored 0 must survive the dialog";
        if (ok)
            EXPECT_TRUE(again.m_vecPrice.empty());
        else
            EXPECT_EQ(again.m_vecPrice, (std::vector<float>{1500.25f, 0.f}));
    }
}

TEST(ReferenceLineDlg, Picture) {
    UseProgramTexts();
    RegisterResourceImages();
    ScriptedLineDlg dlg;
    // Two prices leave the third box empty, which gives the dark pixel count a box without text to
    // compare with.
    dlg.m_vecPrice = {1920.5f, 1880.f};
    std::vector<std::uint32_t> pixels;
    int width = 0, height = 0;
    CRect firstBox, thirdBox, lastBox, ok;
    dlg.script = [&](ScriptedLineDlg& d) {
        // The dialog opened with the first price selected (its focus): a caret instead, so that the price shows dark.
        if (auto* first = dynamic_cast<CEdit*>(d.GetDlgItem(CReferenceLineDlg::IDC_FIRST_PRICE)))
            first->SetSel(0, 0);
        // Lets the pending paint messages run, so that the capture shows the unselected text.
        PumpFor(30);
        CaptureWindowPixels(d.m_hWnd, pixels, width, height);
        SaveSnapshot("reference-line-dialog", width, height, pixels.data(), width * 4);
        // The rectangles are taken while the dialog is still open, as its controls are gone after
        // DoModal. They arrive in screen coordinates and are converted below to match the captured
        // pixels.
        d.GetDlgItem(CReferenceLineDlg::IDC_FIRST_PRICE)->GetWindowRect(&firstBox);
        d.GetDlgItem(CReferenceLineDlg::IDC_FIRST_PRICE + 2)->GetWindowRect(&thirdBox);
        d.GetDlgItem(CReferenceLineDlg::IDC_FIRST_PRICE + 7)->GetWindowRect(&lastBox);
        d.GetDlgItem(IDOK)->GetWindowRect(&ok);
        d.ScreenToClient(&firstBox);
        d.ScreenToClient(&thirdBox);
        d.ScreenToClient(&lastBox);
        d.ScreenToClient(&ok);
        d.SendMessage(WM_COMMAND, IDCANCEL, 0);
    };
    dlg.DoModal();
    ASSERT_GT(width, 0);
    // Eight boxes stacked top to bottom with the buttons below the last one.
    EXPECT_GT(lastBox.top, firstBox.bottom + 6 * firstBox.Height());
    // The check above needs room for the six boxes between the first and the last: with boxes 20
    // high and the first ending at 30, the last must start below 150.
    EXPECT_EQ(lastBox.left, firstBox.left);
    EXPECT_GE(ok.top, lastBox.bottom);
    EXPECT_LE(ok.bottom, height);
    // Dark text in the first box (its price), none in the empty third one.
    auto darkIn = [&](CRect rc) {
        // Leaves out the box's border, which could otherwise count as dark text.
        rc.DeflateRect(3, 3);
        int n = 0;
        for (int y = rc.top; y < rc.bottom && y < height; ++y)
            for (int x = rc.left; x < rc.right && x < width; ++x) {
                const std::uint32_t p = pixels[static_cast<std::size_t>(y) * width + x];
                // A pixel counts as dark when red, green and blue are all below 100; the true or
                // false result adds 1 or 0.
                n += ((p >> 16) & 0xFF) < 100 && ((p >> 8) & 0xFF) < 100 && (p & 0xFF) < 100;
            }
        return n;
    };
    EXPECT_GT(darkIn(firstBox), 20);
    EXPECT_EQ(darkIn(thirdBox), 0);
}
