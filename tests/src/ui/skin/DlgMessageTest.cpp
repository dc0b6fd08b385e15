#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "SkinTestSupport.h"
#include "SkinWndSupport.h"
#include "core/UserUsageHabit.h"
#include "platform/Encoding.h"
#include "platform/wnd/Keyboard.h"
#include "support/Snapshot.h"
#include "support/StrayBoxGuard.h"
#include "textres/TextRes.h"
#include "core/ColorManager.h"
#include "ui/skin/DlgMessage.h"
#include "ui/skin/SkinMessages.h"

namespace {

constexpr UINT kRunAction = WM_APP + 77;

// A message box that runs an action once it is up (the test's hand on the keyboard and the mouse).
class ScriptedBox : public CDlgMessage {
public:
    using CDlgMessage::CDlgMessage;
    std::function<void(ScriptedBox&)> action;
    bool answered = false; // a button's click, OK or Cancel reached the box
    BOOL OnInitDialog() override {
        CDlgMessage::OnInitDialog();
        PostMessage(kRunAction);
        return TRUE;
    }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == kRunAction) {
            PumpFor(20); // the posted WM_SIZE places the buttons
            if (action)
                action(*this);
            return 0;
        }
        if (message == WM_MSGBOX_FIRST_BUTTON || message == WM_MSGBOX_SECOND_BUTTON ||
            (message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)))
            answered = true;
        return CDlgMessage::WindowProc(message, wParam, lParam);
    }
};

class DlgMessageTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterResourceImages();
        CTextRes::SetLangDir(CString(TESSERA_APP_DIR) + u"/lang");
    }
    void TearDown() override {
        SetImageResourceSource(nullptr);
        CColorManager::GetInstance()->m_nTheme = 0;
        CUserUsageHabit::GetInstance()->m_nTheme = 0;
    }
    // Runs a box with the text and flags, doing `action` once it is up; returns DoModal's result.
    int Run(const CString& text, UINT flags, std::function<void(ScriptedBox&)> action, LPCTSTR first = nullptr,
            LPCTSTR second = nullptr) {
        ScriptedBox box(nullptr, first, second);
        box.m_strMessage = text;
        box.m_nFlags = flags;
        box.action = std::move(action);
        return static_cast<int>(box.DoModal());
    }
    static void ClickButton(CWnd& button) {
        button.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, PointParam(5, 5));
        button.SendMessage(WM_LBUTTONUP, 0, PointParam(5, 5));
    }
};

TEST_F(DlgMessageTest, ResultsAreOneTwoAndEight) {
    struct Case {
        const char* what;
        UINT flags;
        std::function<void(ScriptedBox&)> action;
        int result;
    };
    const Case cases[] = {
        {"first button", 4, [](ScriptedBox& b) { ClickButton(b.m_btnFirst); }, 1},
        {"second button", 4, [](ScriptedBox& b) { ClickButton(b.m_btnSecond); }, 2},
        {"second button of OK/Cancel", 1, [](ScriptedBox& b) { ClickButton(b.m_btnSecond); }, 2},
        {"lone button", 0, [](ScriptedBox& b) { ClickButton(b.m_btnFirst); }, 1},
        {"enter", 0, [](ScriptedBox& b) { b.PostMessage(WM_KEYDOWN, VK_RETURN, 0); }, 1},
        {"escape", 4, [](ScriptedBox& b) { b.PostMessage(WM_KEYDOWN, VK_ESCAPE, 0); }, 2},
        {"caption close", 4, [](ScriptedBox& b) { b.SendMessage(WM_SYSCOMMAND, SC_CLOSE, 0); }, 8},
        {"caption close of a lone button", 0, [](ScriptedBox& b) { b.SendMessage(WM_SYSCOMMAND, SC_CLOSE, 0); }, 8},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Run(u"问题", c.flags, c.action), c.result) << c.what;
}

// The keys on the box's buttons, pressed through the platform's key path: the first (default) button has the focus
// as the box opens and shows it (the second under flag 0x100), Tab moves it between the buttons, Space presses the
// focused one, Enter the default one and Escape the second.
TEST_F(DlgMessageTest, TheButtonsTakeTheKeysAsADesktopBoxsDo) {
    auto press = [](UINT vk) {
        SimulateKeyInput(vk, TRUE);
        SimulateKeyInput(vk, FALSE);
        PumpFor(10);
    };
    struct Case {
        const char* what;
        UINT flags;
        std::vector<UINT> keys;
        int result;
    };
    const Case cases[] = {
        {"Space at once", 4, {VK_SPACE}, 1},
        {"Space on a lone button", 0, {VK_SPACE}, 1},
        {"Tab, Space", 1, {VK_TAB, VK_SPACE}, 2},
        {"Tab, Tab, Space", 4, {VK_TAB, VK_TAB, VK_SPACE}, 1},
        {"Tab, Enter", 4, {VK_TAB, VK_RETURN}, 1},
        {"Enter", 4, {VK_RETURN}, 1},
        {"Escape", 4, {VK_ESCAPE}, 2},
        // The second button the default (flag 0x100): it has the focus, Enter and Space answer it.
        {"Enter, the second the default", 0x121, {VK_RETURN}, 2},
        {"Space, the second the default", 0x121, {VK_SPACE}, 2},
        {"Tab, Space, the second the default", 0x121, {VK_TAB, VK_SPACE}, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Run(u"问题", c.flags,
                      [&](ScriptedBox& b) {
                          EXPECT_EQ(CWnd::GetFocus(), (c.flags & 0x100) ? &b.m_btnSecond : &b.m_btnFirst) << c.what;
                          for (UINT vk : c.keys)
                              press(vk);
                          PumpFor(50);
                          if (!b.answered)
                              b.EndDialog(99); // the keys did not close the box
                      }),
                  c.result)
            << c.what;

    // The focus mark: a frame inside the focused button's edge, in both themes, legible on the face.
    SnapshotSheet sheet(2);
    for (int theme = 0; theme < 2; ++theme) {
        CColorManager::GetInstance()->m_nTheme = theme;
        CUserUsageHabit::GetInstance()->m_nTheme = theme;
        Run(u"确定要平仓吗？", 4, [&](ScriptedBox& b) {
            auto markAt = [](CWnd& button) {
                CRect rc;
                button.GetClientRect(&rc);
                return WindowPixel(button, 2, rc.Height() / 2);
            };
            auto faceAt = [](CWnd& button) {
                CRect rc;
                button.GetClientRect(&rc);
                return WindowPixel(button, 4, rc.Height() / 2);
            };
            b.Invalidate();
            PumpFor(20);
            sheet.Add(b);
            EXPECT_NE(markAt(b.m_btnFirst), markAt(b.m_btnSecond)) << "theme " << theme << ": no mark on 确定";
            EXPECT_GE(ContrastRatio(markAt(b.m_btnFirst), faceAt(b.m_btnFirst)), 3.0) << "theme " << theme;
            const COLORREF unmarked = markAt(b.m_btnSecond);
            press(VK_TAB);
            PumpFor(20);
            EXPECT_EQ(CWnd::GetFocus(), &b.m_btnSecond) << "theme " << theme;
            EXPECT_NE(markAt(b.m_btnSecond), unmarked) << "theme " << theme << ": no mark on 取消";
            EXPECT_EQ(markAt(b.m_btnFirst), unmarked) << "theme " << theme << ": 确定 kept its mark";
            b.EndDialog(1);
        });
    }
    EXPECT_FALSE(sheet.Save("skin_message_box_focus").empty());
}

TEST_F(DlgMessageTest, ButtonLayouts) {
    Run(u"one button", 0, [](ScriptedBox& b) {
        CRect rc;
        b.GetClientRect(&rc);
        CRect first;
        b.m_btnFirst.GetWindowRect(&first);
        b.ScreenToClient(&first);
        EXPECT_EQ(first.left, rc.Width() / 2 - 37);
        EXPECT_EQ(first.top, rc.bottom - 32);
        EXPECT_EQ(first.Width(), 73);
        EXPECT_EQ(first.Height(), 22);
        CString text;
        b.m_btnFirst.GetWindowText(text);
        EXPECT_EQ(text, CTextRes::GetInstance()->LoadStringW(23711));
        EXPECT_FALSE(text.IsEmpty());
        EXPECT_TRUE(b.m_btnFirst.IsWindowVisible());
        EXPECT_FALSE(b.m_btnSecond.IsWindowVisible());
        b.EndDialog(1);
    });
    Run(u"yes or no", 4, [](ScriptedBox& b) {
        CRect rc;
        b.GetClientRect(&rc);
        CRect first, second;
        b.m_btnFirst.GetWindowRect(&first);
        b.ScreenToClient(&first);
        b.m_btnSecond.GetWindowRect(&second);
        b.ScreenToClient(&second);
        EXPECT_EQ(first.left, rc.Width() / 2 - 78);
        EXPECT_EQ(second.left, rc.Width() / 2 + 5);
        EXPECT_TRUE(b.m_btnSecond.IsWindowVisible());
        CString t1, t2;
        b.m_btnFirst.GetWindowText(t1);
        b.m_btnSecond.GetWindowText(t2);
        EXPECT_EQ(t1, CString(u"是"));
        EXPECT_EQ(t2, CString(u"否"));
        EXPECT_EQ(b.m_btnFirst.GetDlgCtrlID(), 1);
        EXPECT_EQ(b.m_btnSecond.GetDlgCtrlID(), 2011);
        b.EndDialog(1);
    });
    Run(
        u"custom", 4,
        [](ScriptedBox& b) {
            CString t1;
            b.m_btnFirst.GetWindowText(t1);
            EXPECT_EQ(t1, CString(u"登录"));
            b.EndDialog(1);
        },
        u"登录", u"退出");
    // Only one text of the caller's: both defaults stay, and Yes/No reads "是" and "否".
    Run(
        u"one custom text", 4,
        [](ScriptedBox& b) {
            EXPECT_FALSE(b.m_bCustomTexts);
            CString t1, t2;
            b.m_btnFirst.GetWindowText(t1);
            b.m_btnSecond.GetWindowText(t2);
            EXPECT_EQ(t1, CString(u"是"));
            EXPECT_EQ(t2, CString(u"否"));
            b.EndDialog(1);
        },
        u"登录", nullptr);
}

// The Yes/No layout's words are the interface language's: "是" and "否" in both Chinese scripts, Yes and No in
// English ("The new page is not saved. Save it?" asks in English and answers in English).
TEST_F(DlgMessageTest, YesAndNoInTheInterfaceLanguage) {
    const struct {
        int lang;
        const char16_t* yes;
        const char16_t* no;
    } cases[] = {{0, u"是", u"否"}, {1, u"是", u"否"}, {2, u"Yes", u"No"}};
    SnapshotSheet sheet(3);
    for (const int theme : {0, 1}) {
        CColorManager::GetInstance()->m_nTheme = theme;
        CUserUsageHabit::GetInstance()->m_nTheme = theme;
        for (const auto& c : cases) {
            SCOPED_TRACE(c.lang);
            CTextRes::GetInstance()->SetLangType(c.lang);
            CString t1, t2;
            Run(CTextRes::GetInstance()->LoadStringW(4964), 0x24, [&](ScriptedBox& b) {
                b.m_btnFirst.GetWindowText(t1);
                b.m_btnSecond.GetWindowText(t2);
                b.Invalidate();
                sheet.Add(b);
                b.EndDialog(1);
            });
            EXPECT_EQ(t1, CString(c.yes));
            EXPECT_EQ(t2, CString(c.no));
        }
    }
    CTextRes::GetInstance()->SetLangType(0);
    EXPECT_FALSE(sheet.Save("skin_message_box_yes_no").empty());
}

TEST_F(DlgMessageTest, TextLayoutSizesTheWindow) {
    CDlgMessage box;
    box.m_strMessage = u"一\n二\n\n三";
    box.LayoutText();
    EXPECT_EQ(box.m_arrLines.size(), 3u); // the doubled break counts once
    EXPECT_EQ(box.m_nWidth, 400);
    EXPECT_EQ(box.m_nHeight, 160);
    box.m_strMessage = u"one line";
    box.LayoutText();
    EXPECT_EQ(box.m_nHeight, 120);
    box.m_nFlags = 0x30;
    box.LayoutText();
    EXPECT_EQ(box.m_nHeight, 140);
    EXPECT_NE(box.GetIcon(), nullptr);
    box.m_nFlags = 0x40; // the information bit shows no icon
    EXPECT_EQ(box.GetIcon(), nullptr);

    // A long line widens the box to the line in the box's own type, so none of it is cut.
    const CString longLine(u'W', 120);
    Run(longLine, 0, [&](ScriptedBox& b) {
        CClientDC dc(&b);
        dc.SelectObject(&b.m_fontMessage);
        const int expected = static_cast<int>(dc.GetTextExtent(longLine).cx) + 30;
        ASSERT_GT(expected, 400);
        CRect rc;
        b.GetWindowRect(&rc);
        EXPECT_EQ(rc.Width(), expected);
        EXPECT_EQ(b.m_nWidth, expected);
        b.EndDialog(1);
    });
    // Several lines: one wider than the box wraps (a run with no place to break is cut where it must be), and the box
    // widens to its widest piece, never past the wrap width and its margin.
    CString manyLong = longLine + u"\n" + longLine;
    Run(manyLong, 0, [&](ScriptedBox& b) {
        ASSERT_GE(b.m_arrLines.size(), 4u);
        CString joined;
        for (const CString& line : b.m_arrLines)
            joined += line;
        EXPECT_EQ(joined, longLine + longLine);
        EXPECT_GT(b.m_nWidth, 400);
        EXPECT_LE(b.m_nWidth, 480 + 30);
        b.EndDialog(1);
    });
}

// The account switch's answer when no phone leads to the real account (texts 26057 and 65304), in each language: the
// long sentence wraps inside the box, at blanks or between Chinese characters and never before a closing mark, so the
// trader reads every word of why and of what to do; no ink beside the text block, none under the buttons' top.
TEST_F(DlgMessageTest, ALongSentenceOfSeveralLinesWrapsInsideTheBox) {
    CTextRes* texts = CTextRes::GetInstance();
    for (const int language : {LANG_TYPE_GB, LANG_TYPE_BIG5, LANG_TYPE_EN}) {
        SCOPED_TRACE(language);
        texts->SetLangType(language);
        const CString text = texts->LoadStringW(26057) + u"\n" + texts->LoadStringW(65304);
        Run(text, 0, [&](ScriptedBox& b) {
            b.Invalidate();
            PumpFor(20);
            ASSERT_GE(b.m_arrLines.size(), 3u) << "the sentence did not wrap";
            CClientDC dc(&b);
            CFont* old = dc.SelectObject(&b.m_fontMessage);
            CRect client;
            b.GetClientRect(&client);
            const auto unspaced = [](const CString& t) {
                CString out;
                for (int i = 0; i < t.GetLength(); ++i)
                    if (t[i] != u' ' && t[i] != u'\n')
                        out += t[i];
                return out;
            };
            CString shown;
            for (const CString& line : b.m_arrLines) {
                EXPECT_LE(static_cast<int>(dc.GetTextExtent(line).cx) + 30, client.Width()) << CStringToUtf8(line);
                EXPECT_NE(CString(u"，。、；：！？,.;:!?").Find(line[0]), 0) << "a line starts with a closing mark";
                shown += line;
            }
            dc.SelectObject(old);
            // Every word, in order: the lines joined hold the text (the blanks at the breaks aside).
            EXPECT_EQ(CStringToUtf8(unspaced(shown)), CStringToUtf8(unspaced(text)));

            std::vector<std::uint32_t> pixels;
            int width = 0, height = 0;
            ASSERT_TRUE(CaptureWindowPixels(b.m_hWnd, pixels, width, height));
            SaveSnapshot("skin_message_box_long_sentence_lang" + std::to_string(language), width, height,
                         pixels.data(), width * 4);
            CRect button;
            b.m_btnFirst.GetWindowRect(&button);
            b.ScreenToClient(&button);
            const std::uint32_t face = pixels[static_cast<std::size_t>(height / 2) * width + 4] & 0xFFFFFFu;
            int left = width, right = 0, bottom = 0;
            for (int y = 25; y < button.top; ++y) // the text's rows, under the box's top edge
                for (int x = 1; x < width - 1; ++x)
                    if ((pixels[static_cast<std::size_t>(y) * width + x] & 0xFFFFFFu) != face) {
                        left = std::min(left, x);
                        right = std::max(right, x);
                        bottom = std::max(bottom, y);
                    }
            EXPECT_GE(left, 5) << "text at the box's left edge";
            EXPECT_LE(right, width - 6) << "text at the box's right edge";
            EXPECT_LT(bottom, button.top) << "text down to the buttons";
            b.EndDialog(1);
        });
    }
    texts->SetLangType(LANG_TYPE_GB);
}

// The show functions: a caption of the caller's, or the default one; closed from the caption they answer 8.
TEST_F(DlgMessageTest, ShowFunctions) {
    struct Closer : public CWnd {
        CString caption;
        int boxes = 0;
        void OnTimer(UINT_PTR) override {
            if (auto* box = dynamic_cast<CDlgMessage*>(CWnd::GetActiveWindow())) {
                box->GetWindowText(caption);
                ++boxes;
                box->SendMessage(WM_SYSCOMMAND, SC_CLOSE, 0);
            }
        }
    } closer;
    ASSERT_TRUE(closer.CreateEx(0, nullptr, u"closer", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
    closer.SetTimer(1, 30);
    EXPECT_EQ(ShowMessageBox(u"文本", 4, CString(u"标题")), 8);
    EXPECT_EQ(closer.caption, CString(u"标题"));
    EXPECT_EQ(ShowMessageBox(u"文本"), 8);
    EXPECT_EQ(closer.caption, CTextRes::GetInstance()->LoadStringW(43126));
    EXPECT_EQ(ShowMessageBoxEx(u"文本", u"另一个", 1), 8);
    EXPECT_EQ(closer.caption, CString(u"另一个"));
    EXPECT_EQ(ShowConfirmBox(u"文本", u"确认", 0, nullptr, u"登录", u"退出"), 8);
    EXPECT_EQ(closer.caption, CString(u"确认"));
    EXPECT_EQ(closer.boxes, 4);
    closer.KillTimer(1);
    closer.DestroyWindow();
}

// The box in both themes: one button, Yes/No with each icon, several lines.
// The icon stands left of the text with clear space between: down the icon's rows, the columns holding ink form
// the icon's run, then at least four empty columns, then the text.
TEST_F(DlgMessageTest, TheIconStandsClearOfItsText) {
    for (UINT flags : {0x10u, 0x20u, 0x30u}) {
        SCOPED_TRACE(flags);
        std::vector<std::uint32_t> pixels;
        int width = 0, height = 0;
        Run(u"保证金不足。", flags, [&](ScriptedBox& b) {
            b.Invalidate();
            PumpFor(20);
            CaptureWindowPixels(b.m_hWnd, pixels, width, height);
            b.EndDialog(1);
        });
        ASSERT_GT(width, 0);
        const std::uint32_t background = pixels[static_cast<std::size_t>(height / 2) * width + 4] & 0xFFFFFFu;
        // The icon's rows: a band around the single line, clear of the caption and the buttons; inside the box's
        // frame.
        std::vector<bool> inked(static_cast<std::size_t>(width), false);
        for (int y = 30; y < 75; ++y)
            for (int x = 1; x < width - 1; ++x)
                if ((pixels[static_cast<std::size_t>(y) * width + x] & 0xFFFFFFu) != background)
                    inked[static_cast<std::size_t>(x)] = true;
        int x = 1;
        while (x < width && !inked[static_cast<std::size_t>(x)])
            ++x;
        const int iconLeft = x;
        while (x < width && inked[static_cast<std::size_t>(x)])
            ++x;
        const int iconRight = x;
        while (x < width && !inked[static_cast<std::size_t>(x)])
            ++x;
        EXPECT_GE(iconRight - iconLeft, 20); // the icon's ink
        EXPECT_LT(x, width);                 // the text follows it
        EXPECT_GE(x - iconRight, 4) << "icon ink ends at " << iconRight << ", text starts at " << x;
    }
}

TEST_F(DlgMessageTest, Snapshot) {
    struct Look {
        const char16_t* text;
        UINT flags;
    };
    const Look looks[] = {
        {u"委托已提交。", 0},
        {u"确定要平仓吗？", 0x24},
        {u"连接已断开，请重新登录。", 0x10},
        {u"保证金不足。", 0x31},
        {u"第一行\n第二行较长一些\n第三行", 1},
    };
    SnapshotSheet sheet(5);
    COLORREF corner[2] = {};
    for (int theme = 0; theme < 2; ++theme) {
        CColorManager::GetInstance()->m_nTheme = theme;
        CUserUsageHabit::GetInstance()->m_nTheme = theme;
        for (const Look& look : looks) {
            Run(look.text, look.flags, [&](ScriptedBox& b) {
                b.Invalidate();
                sheet.Add(b);
                // One button for OK alone, two for OK/Cancel and Yes/No; the face follows the theme.
                const bool two = (look.flags & 0xF) != 0;
                EXPECT_TRUE(b.m_btnFirst.IsWindowVisible()) << look.flags;
                EXPECT_EQ(b.m_btnSecond.GetSafeHwnd() && b.m_btnSecond.IsWindowVisible(), two) << look.flags;
                CRect rc;
                b.GetClientRect(&rc);
                const COLORREF face = WindowPixel(b, rc.right - 4, rc.bottom / 2);
                if (&look == &looks[0])
                    corner[theme] = face;
                EXPECT_EQ(face, corner[theme]) << "theme " << theme << " flags " << look.flags;
                b.EndDialog(1);
            });
        }
    }
    EXPECT_NE(corner[0], corner[1]); // dark and light faces
    EXPECT_FALSE(sheet.Save("skin_message_box").empty());
}

// The tests' guard against a box nobody answers: it fails the running test with the box's words and closes the
// box, so the test goes on instead of waiting in the box's loop.
TEST_F(DlgMessageTest, AStrayBoxGuardFailsTheTestWithTheBoxsWordsAndClosesIt) {
    EXPECT_NONFATAL_FAILURE(
        {
            StrayBoxGuard guard(std::chrono::milliseconds(300));
            ShowMessageBox(u"words of a stray box");
        },
        "words of a stray box");
}

} // namespace
