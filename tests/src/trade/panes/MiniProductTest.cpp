// The custom-product chooser: its block tabs from [SELECTBLOCK], the two lists, the 20-product limit, moves, and OK's
// back-office calls (planned, stopped at the first failure, run on a worker) with the block stored either way; end
// to end against the demo platform's back office, also one that answers too late.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../../../support/DemoServer.h"
#include "../../../support/ProgramFiles.h"
#include "../../../support/Pump.h"
#include "../../../support/ScriptedDialog.h"
#include "../../../support/Snapshot.h"
#include "../../core/ProgramFolderFixture.h"
#include "../../trading/SessionTestSupport.h"
#include "../../trading/TradeTestSupport.h"
#include "core/Config.h"
#include "core/HttpRequest.h"
#include "core/LangPublic.h"
#include "textres/TextRes.h"
#include "login/BackOfficeApi.h"
#include "marketdata/Data.h"
#include "platform/Resources.h"
#include "platform/wnd/SyntheticInput.h"
#include "trade/panes/DlgMiniProduct.h"
#include "core/ColorManager.h"

namespace {

using Chooser = Scripted<CDlgMiniProduct>;

// The block name the tests seed and read back in m_zixuan. It has to equal the name the chooser
// stores under, or StoredBlock would look at a different block.
const char16_t* kCustomBlock = u"自选板块";

class MiniProductTest : public ProgramFolderFixture {
protected:
    // The base fixture goes first because the shared folders and every file written later need its
    // program folder. The custom block store is initialised last, so each test starts from it and
    // adds its own codes.
    void SetUp() override {
        ProgramFolderFixture::SetUp();
        ResetTradeSide();
        RegisterResourceImages();
        ShareProgramFolder("lang");
        ShareProgramFolder("img");
        CLangPublic* lang = CLangPublic::GetInstance();
        // The language object is a singleton that outlives a test, so Init runs only while no
        // language has been set.
        if (lang->m_nLangType == LANG_NONE)
            lang->Init();
        UseProgramTexts();
        CData::GetInstance()->m_zixuan.Init();
    }
    void TearDown() override {
        // These three stores belong to the CData singleton. Without the clearing, block members,
        // quotes and chosen codes of one test would turn up in the lists of the next.
        CData::GetInstance()->m_zixuan.Clear();
        CData::GetInstance()->m_fenlei.Clear();
        CData::GetInstance()->m_market.Clear();
        ResetTradeSide();
        ProgramFolderFixture::TearDown();
    }
    // The client config with the [SELECTBLOCK] lines given.
    void WriteSelectBlocks(const std::string& lines) {
        // The company mode of 1 written here is what the mask given to Member is measured against.
        // Call this before the chooser is run, since the tabs come from these lines.
        WriteFile("config/qdclt.ini", "[CONFIGVALUE]\ncompany-mode=1\n[SELECTBLOCK]\n" + lines);
    }
    // A product offered in a block: dictionary entry (mask 1 meets the company mode; 2 does not), interface product
    // of type 1, membership at a position.
    static int Member(int block, int position, const std::string& code, std::uint64_t mask = 1, int type = 1) {
        // The id is derived from the code text, so a test has to give its products different codes
        // to get different ids. The id is returned because the lists, the store and the calls all
        // work with ids.
        const int id = CodeIdOf(code);
        const CString text(code.c_str());
        AddDictSymbol(id, text.GetString(), 2, mask, text.GetString());
        ZEP4_DATA_SYMBOL s = MakeSymbol(static_cast<std::uint32_t>(id), text.GetString(), text.GetString(), 2);
        s.type = static_cast<std::uint8_t>(type);
        AddProduct(s);
        wire::FeedQuote quote;
        quote.nCodeId = id;
        quote.fBuy = quote.fSell = quote.fPrice = 10.0f;
        CData::GetInstance()->m_market.SaveOneMarket(id, quote, 1);
        char pos[8];
        // Padding to three digits keeps text order equal to number order: 2 becomes "002", which
        // sorts before "010". The highest position used here, 102, still fits.
        std::snprintf(pos, sizeof pos, "%03d", position);
        CData::GetInstance()->m_fenlei.SaveOneStock(block, CString(pos), id);
        return id;
    }
    // Reads the store and not the dialog, so after DoModal it shows what OK or Cancel really left
    // behind.
    static std::vector<int> StoredBlock() {
        std::vector<int> codes;
        CData::GetInstance()->m_zixuan.GetBlockCodes(CString(kCustomBlock), codes);
        return codes;
    }
    static std::vector<int> Column(const CGridCtrl& grid) {
        std::vector<int> codes;
        // Row 0 is the heading, so products start at row 1. The product id is kept as the item
        // data of column 0, which makes the result independent of the text shown. A grid with only
        // a heading gives an empty vector.
        for (int row = 1; row < grid.GetRowCount(); ++row)
            codes.push_back(static_cast<int>(grid.GetItemData(row, 0)));
        return codes;
    }
};

TEST_F(MiniProductTest, TabsFromTheConfiguredBlocks) {
    // Blocks 1..4 have tradable members; 5 only untradable ones; 525057 and 525058 none at all.
    for (int block = 1; block <= 12; ++block)
        Member(block, 0, "T" + std::to_string(block));
    // Block 50 has a member, but one that does not meet the company mode. It must therefore be
    // treated like a block with nothing to offer.
    Member(50, 0, "U50", 2);
    struct Case {
        const char* name;
        std::string lines;
        std::vector<std::uint32_t> tabs;
    };
    // In the first case block 2 drops out through blockshow2=0 and block 50 through its untradable
    // member. The tabs left keep the order of the config lines, so 3 comes last although its
    // number is small. In the third case block 3 is valid, but it stands after the line that does
    // not parse and is not reached.
    const Case cases[] = {
        {"hidden and untradable blocks give no tab; the fixed two always",
         "blockid1=1\nblockid2=2\nblockshow2=0\nblockid3=50\nblockid4=525057\nblockid5=525058\nblockid6=3\n",
         {1, 525057, 525058, 3}},
        {"twelve qualifying: eleven tabs",
         "blockid1=1\nblockid2=2\nblockid3=3\nblockid4=4\nblockid5=5\nblockid6=6\nblockid7=7\nblockid8=8\n"
         "blockid9=9\nblockid10=10\nblockid11=11\nblockid12=12\n",
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
        {"a value that does not parse ends the tabs", "blockid1=1\nblockid2=abc\nblockid3=3\n", {1}},
        {"no section", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteSelectBlocks(c.lines);
        Chooser dlg(nullptr);
        std::vector<std::uint32_t> tabs;
        std::size_t tabCount = 0;
        // The script runs inside DoModal, while the windows exist. What is to be checked is copied
        // into locals, and EndDialog then lets DoModal return.
        dlg.script = [&](Chooser& d) {
            tabs = d.m_blockIds;
            // The count of visible tabs is compared as well as the ids, because the two must run
            // parallel for a tab to lead to its own block.
            tabCount = d.m_tabBlocks.GetTabs().size();
            d.EndDialog(IDCANCEL);
        };
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
        EXPECT_EQ(tabs, c.tabs);
        EXPECT_EQ(tabCount, c.tabs.size());
    }
}

TEST_F(MiniProductTest, ListsLimitAndMoves) {
    WriteSelectBlocks("blockid1=7\n");
    std::vector<int> codes;
    for (int i = 0; i < 101; ++i) // positions 0..100: only the first hundred are offered
        codes.push_back(Member(7, i, "M" + std::to_string(i)));
    Member(7, 101, "X1", 2);    // outside the company mode
    Member(7, 102, "X2", 1, 2); // a dated product: not offered
    // Stored before the chooser opens, so it starts with two chosen products, and these must be
    // missing from the offered list.
    CData::GetInstance()->m_zixuan.AddCodes(CString(kCustomBlock), {codes[0], codes[1]});
    Chooser dlg(nullptr);
    dlg.script = [&](Chooser& d) {
        PumpFor(30); // the first tab's list
        EXPECT_EQ(Column(d.m_gridChosen), (std::vector<int>{codes[0], codes[1]}));
        // The left list: positions 2..99 (the chosen two are not offered, nor position 100 and the two outsiders).
        const std::vector<int> offered = Column(d.m_gridAll);
        // A hundred offered positions less the two already chosen give 98. The size is asserted
        // first because front and back on an empty vector are undefined.
        ASSERT_EQ(offered.size(), 98u);
        EXPECT_EQ(offered.front(), codes[2]);
        EXPECT_EQ(offered.back(), codes[99]);
        // Adding up to 20; a duplicate is ignored silently.
        EXPECT_FALSE(d.AddToChosen(codes[0]));
        // Two are chosen already, so 18 rounds reach 20. Row 1 is focused each time because an
        // added product leaves the left list and the next one moves up into its place.
        for (int i = 2; i < 20; ++i) {
            d.m_gridAll.SetFocusCell(1, 0);
            // The script drives the dialog by its command messages: WM_USER + 111 is OK, 112
            // Cancel, 113 add, 114 remove, 115 up and 116 down. The last four act on the focused
            // row of their grid.
            d.SendMessage(WM_USER + 113, 0, 0);
        }
        EXPECT_EQ(d.ChosenCodes().size(), 20u);
        // The dialog keeps the chosen ids twice, in the right grid and in m_listChosen. Both must
        // hold the same ids in the same order after every step.
        EXPECT_EQ(d.m_listChosen, d.ChosenCodes());
        {
            BoxCloser closer; // the 21st: the message, by the button and by a double-click
            d.m_gridAll.SetFocusCell(1, 0);
            d.SendMessage(WM_USER + 113, 0, 0);
            // A double-click is imitated by the notification the grid would send to its parent.
            // The sender, the control id, the code and the row are filled in; the rest stays zero.
            NM_GRIDVIEW dbl{};
            dbl.hdr.hwndFrom = d.m_gridAll.m_hWnd;
            dbl.hdr.idFrom = 4081;
            dbl.hdr.code = static_cast<UINT>(NM_DBLCLK);
            dbl.iRow = 1;
            d.SendMessage(WM_NOTIFY, 4081, reinterpret_cast<LPARAM>(&dbl));
            // Two equal texts are expected, one for the button and one for the double-click. A
            // missing or an extra box would change the length.
            EXPECT_EQ(closer.texts, (std::vector<CString>(2, CString(u"自选股最多只能添加20个，数量超出"))));
        }
        for (const auto& [lang, text] : {std::pair{LANG_TYPE_BIG5, u"自選股最多只能新增20個，數量超出"},
                                         std::pair{LANG_TYPE_EN, u"The watch list holds at most 20 products; no more can be added"}}) {
            CTextRes::GetInstance()->SetLangType(lang);
            BoxCloser closer; // the same message in the interface language
            d.m_gridAll.SetFocusCell(1, 0);
            d.SendMessage(WM_USER + 113, 0, 0);
            EXPECT_EQ(closer.texts, (std::vector<CString>{CString(text)}));
        }
        // The text object is a singleton too, so the language is set back before anything else
        // reads texts from it.
        CTextRes::GetInstance()->SetLangType(LANG_TYPE_GB);
        // None of the four refused attempts may have changed the list: two in the first language
        // and one in each of the others.
        EXPECT_EQ(d.ChosenCodes().size(), 20u);
        // Moves: the first up and the last down do nothing; others swap both lists alike.
        const std::vector<int> before = d.ChosenCodes();
        d.m_gridChosen.SetFocusCell(1, 0);
        d.SendMessage(WM_USER + 115, 0, 0);
        d.m_gridChosen.SetFocusCell(20, 0);
        d.SendMessage(WM_USER + 116, 0, 0);
        EXPECT_EQ(d.ChosenCodes(), before);
        // Moving row 2 up swaps the first two products, so before[1] has to come first and
        // before[0] second.
        d.m_gridChosen.SetFocusCell(2, 0);
        d.SendMessage(WM_USER + 115, 0, 0);
        EXPECT_EQ(d.ChosenCodes()[0], before[1]);
        EXPECT_EQ(d.ChosenCodes()[1], before[0]);
        EXPECT_EQ(d.m_listChosen, d.ChosenCodes());
        // Removing puts the product back on the left.
        d.m_gridChosen.SetFocusCell(1, 0);
        d.SendMessage(WM_USER + 114, 0, 0);
        EXPECT_EQ(d.ChosenCodes().size(), 19u);
        EXPECT_EQ(Column(d.m_gridAll).size(), 81u); // 98 offered, 18 taken, one back
        std::vector<std::uint32_t> pixels;
        int w = 0, h = 0;
        d.Invalidate();
        // UpdateWindow paints at once, so the capture that follows shows the lists as they are
        // after the moves and the removal.
        d.UpdateWindow();
        PumpFor(20);
        CaptureWindowPixels(d.m_hWnd, pixels, w, h);
        SaveSnapshot("mini-product-chooser", w, h, pixels.data(), w * 4);
        // The frames round both lists in theme colour 166.
        CRect frame = d.m_rcAll;
        // The frame lies one pixel outside the list, so the rectangle is grown by one to land on
        // it.
        frame.InflateRect(1, 1);
        CRect client;
        d.GetClientRect(&client);
        CRect window;
        d.GetWindowRect(&window);
        CPoint origin(0, 0);
        d.ClientToScreen(&origin);
        // The capture covers the whole window including its border and caption, while the frame is
        // in client coordinates, so the client origin is added. With an origin 8 right and 30 down
        // and a frame at 9, 39, the pixel is at 17, 119. The extra 50 takes it down the left edge,
        // away from the corner.
        const int x = origin.x - window.left + frame.left, y = origin.y - window.top + frame.top + 50;
        const std::uint32_t p = pixels[static_cast<std::size_t>(y) * w + x];
        // The captured pixel holds red in its high byte, whereas a COLORREF holds it in the low
        // one, so the three parts are taken out and put together again by RGB.
        EXPECT_EQ(RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF), CColorManager::GetInstance()->GetColor(166));
        d.SendMessage(WM_USER + 112, 0, 0); // Cancel: nothing stored
    };
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    // The dialog held 19 products when it was cancelled, yet the store still has the two from the
    // start.
    EXPECT_EQ(StoredBlock(), (std::vector<int>{codes[0], codes[1]}));
}

// The trade server sends 0 as the kind of a plain product: such products are offered with 1 and 3; a dated contract
// (2) and an unknown kind are not. Both lists show the code under the code heading and the name under the name one.
TEST_F(MiniProductTest, PlainProductsAreOfferedAndTheCodeColumnHoldsCodes) {
    WriteSelectBlocks("blockid1=7\n");
    struct Case {
        const char* code;
        int type;
        bool offered;
    } cases[] = {{"K0", 0, true}, {"K1", 1, true}, {"K2", 2, false}, {"K3", 3, true}, {"K4", 4, false}};
    std::vector<int> offeredCodes;
    for (int i = 0; i < static_cast<int>(std::size(cases)); ++i) {
        const int id = Member(7, i, cases[i].code, 1, cases[i].type);
        // This has to come after Member, which enters the code itself as the name. With equal
        // texts a mix-up of the two columns would go unnoticed.
        AddDictSymbol(id, CString(cases[i].code).GetString(), 2, 1, u"名字"); // a name unlike the code
        SetWide(CData::GetInstance()->m_dict.m_mapSymbols[id]->szNameBig5, u"名字"); // the name in every Chinese script
        if (cases[i].offered)
            offeredCodes.push_back(id);
    }
    Chooser dlg(nullptr);
    dlg.script = [&](Chooser& d) {
        PumpFor(30);
        EXPECT_EQ(Column(d.m_gridAll), offeredCodes);
        // Called directly, AddToChosen leaves the left grid as it was, so K0 can be looked up in
        // row 1 of both grids below.
        d.AddToChosen(offeredCodes[0]);
        for (CGridCtrl* grid : {&d.m_gridAll, &d.m_gridChosen}) {
            SCOPED_TRACE(grid == &d.m_gridAll ? "offered" : "chosen");
            ASSERT_GE(grid->GetRowCount(), 2);
            EXPECT_EQ(grid->GetItemText(1, 0), CString(u"K0"));
            // Only a difference from the code is asked for, so the check holds whichever language
            // supplies the name.
            EXPECT_NE(grid->GetItemText(1, 1), CString(u"K0"));
        }
        d.SendMessage(WM_USER + 112, 0, 0);
    };
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
}

TEST_F(MiniProductTest, PlannedCallsAndTheFirstFailureEndsThem) {
    // Against the old list 1, 2, 3 the new one brings 4 and 5 and lacks 2. Additions stay a list
    // because each becomes its own call, while deletions and the order are joined by commas for
    // one call each.
    const WatchListChange change = PlanWatchListChange({1, 2, 3}, {3, 4, 1, 5}, {3, 4, 1, 5});
    EXPECT_EQ(change.added, (std::vector<int>{4, 5}));
    EXPECT_EQ(change.deleted, "2");
    EXPECT_EQ(change.order, "3,4,1,5");
    const WatchListChange same = PlanWatchListChange({1, 2}, {1, 2}, {1, 2});
    EXPECT_TRUE(same.added.empty());
    EXPECT_TRUE(same.deleted.empty());
    // Emptying the list gives an empty order text, without a stray comma.
    EXPECT_EQ(PlanWatchListChange({1}, {}, {}).order, "");

    struct Case {
        const char* name;
        int failAt; // the call that fails (1-based), 0 none
        std::vector<std::string> calls;
        bool sent;
    };
    const Case cases[] = {
        {"all succeed", 0, {"add 4", "add 5", "delete 2", "sort 3,4,1,5"}, true},
        {"the first add fails", 1, {"add 4"}, false},
        {"the delete fails", 3, {"add 4", "add 5", "delete 2"}, false},
        {"the sort fails", 4, {"add 4", "add 5", "delete 2", "sort 3,4,1,5"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> log;
        auto step = [&](const std::string& what) {
            log.push_back(what);
            // One log serves all three callbacks, so its length after the push is the number of
            // the current call. With failAt 3 the two adds return true, "delete 2" returns false,
            // and the sort must not appear.
            return static_cast<int>(log.size()) != c.failAt;
        };
        const WatchListCalls calls{[&](int code) { return step("add " + std::to_string(code)); },
                                   [&](const std::string& ids) { return step("delete " + ids); },
                                   [&](const std::string& ids) { return step("sort " + ids); }};
        EXPECT_EQ(SendWatchListChange(change, calls), c.sent);
        EXPECT_EQ(log, c.calls);
    }
}

TEST_F(MiniProductTest, OkStoresTheBlockAndTellsWhenTheServerCopyFailed) {
    WriteSelectBlocks("blockid1=7\n");
    const int a = Member(7, 0, "AAA"), b = Member(7, 1, "BBB");
    CData::GetInstance()->m_zixuan.AddCodes(CString(kCustomBlock), {a});
    // The second round starts from the block the first one stored. The first replaces a by b, the
    // second b by a, which is why the two swap places in the script and in the checks.
    for (bool fail : {false, true}) {
        SCOPED_TRACE(fail ? "the server refuses" : "the server takes it");
        std::vector<std::string> calls;
        std::vector<CString> messages;
        Chooser dlg(nullptr);
        // Replaces the dialog's back-office calls, so this test needs no server. Only the add can
        // fail, and being first in the plan it shows that neither delete nor sort follows.
        dlg.m_calls = WatchListCalls{[&](int code) {
                                         calls.push_back("add " + std::to_string(code));
                                         return !fail;
                                     },
                                     [&](const std::string& ids) {
                                         calls.push_back("delete " + ids);
                                         return true;
                                     },
                                     [&](const std::string& ids) {
                                         calls.push_back("sort " + ids);
                                         return true;
                                     }};
        dlg.script = [&](Chooser& d) {
            PumpFor(30);
            d.RemoveFromChosen(fail ? b : a);
            d.AddToChosen(fail ? a : b);
            // The products were moved by direct calls and not by the buttons, so the script brings
            // m_listChosen in line with the grid before OK reads the choice.
            d.m_listChosen = d.ChosenCodes();
            BoxCloser closer;
            d.SendMessage(WM_USER + 111, 0, 0);
            // The calls run on a worker and the SendMessage for OK does not wait for them.
            // Messages have to be pumped until the dialog is no longer busy, with the closer still
            // alive to catch a failure message.
            PumpUntil([&] { return !d.IsBusy(); }, 3000);
            messages = closer.texts;
        };
        // The result is IDOK even when the server refuses: the block is stored locally in both
        // rounds, and only the message tells of the failed copy.
        EXPECT_EQ(dlg.DoModal(), IDOK);
        EXPECT_EQ(StoredBlock(), (std::vector<int>{fail ? a : b}));
        if (fail) {
            EXPECT_EQ(calls, (std::vector<std::string>{"add " + std::to_string(a)}));
            ASSERT_EQ(messages.size(), 1u);
            EXPECT_EQ(messages[0], CTextRes::GetInstance()->LoadStringW(64106));
        } else {
            EXPECT_EQ(calls, (std::vector<std::string>{"add " + std::to_string(b), "delete " + std::to_string(a),
                                                       "sort " + std::to_string(b)}));
            EXPECT_TRUE(messages.empty());
        }
    }
}

// ---- end to end -----------------------------------------------------------------------------------------------

class MiniProductServerTest : public MiniProductTest {
protected:
    // The order matters: the server must run before its ports can be written to the config, the
    // addresses are loaded from that config, and the login needs the addresses. The block lines
    // are appended so that the copied settings stay in place.
    void SetUp() override {
        MiniProductTest::SetUp();
        std::string error;
        ASSERT_TRUE(server.Start(&error)) << error;
        WriteConfigCopies(Path(""), server.Ports());
        std::ofstream(Path("config/qdclt.ini"), std::ios::app) << "\n[SELECTBLOCK]\nblockid1=7\n";
        CConfig::GetInstance()->m_bDemo = 1;
        CBackOfficeApi* bo = CBackOfficeApi::GetInstance();
        bo->LoadAddresses();
        bo->Login("31000001", "demo0001", 1);
        ASSERT_FALSE(bo->GetToken().empty());
        saved = GetHttpTimeouts();
    }
    // The time-outs and the demo flag are process-wide, so they are put back here even if a test
    // has ended early.
    void TearDown() override {
        SetHttpTimeouts(saved);
        CConfig::GetInstance()->m_bDemo = 0;
        server.Stop();
        MiniProductTest::TearDown();
    }
    // Asks the back office afresh each time, so the answer is the server's own list and not a
    // local copy.
    std::vector<int> ServerList() {
        std::vector<int> codes;
        CBackOfficeApi::GetInstance()->ListSelfChoose(codes);
        return codes;
    }
    DemoServer server;
    HttpTimeouts saved;
};

TEST_F(MiniProductServerTest, OkLeavesTheServersWatchListAsChosen) {
    const int a = Member(7, 0, "AAA"), b = Member(7, 1, "BBB"), c = Member(7, 2, "CCC");
    CData::GetInstance()->m_zixuan.AddCodes(CString(kCustomBlock), {a, b});
    // The server gets the same two products as the local block. The change is planned from the
    // difference to the old list, so both sides have to start alike to end alike.
    CBackOfficeApi::GetInstance()->AddSelfChoose(a);
    CBackOfficeApi::GetInstance()->AddSelfChoose(b);
    Chooser dlg(nullptr);
    dlg.script = [&](Chooser& d) {
        PumpFor(30);
        d.RemoveFromChosen(a);
        ASSERT_TRUE(d.AddToChosen(c));
        d.m_listChosen.push_back(c);
        d.m_gridChosen.SetFocusCell(2, 0);
        // The choice goes from a, b to b, then b, c, and moving row 2 up makes it c, b. The server
        // can only match this if the add, the delete and the sort all reach it.
        d.SendMessage(WM_USER + 115, 0, 0); // c before b
        d.SendMessage(WM_USER + 111, 0, 0);
        PumpUntil([&] { return !d.IsBusy(); }, 5000);
    };
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(StoredBlock(), (std::vector<int>{c, b}));
    EXPECT_EQ(ServerList(), (std::vector<int>{c, b}));
}

TEST_F(MiniProductServerTest, ABackOfficeTooSlowEndsTheDialogWithinTheTimeOut) {
    const int a = Member(7, 0, "AAA");
    // Starts from the saved values, so only the two limits that matter here are shortened.
    HttpTimeouts shortWait = saved;
    shortWait.nRequestSeconds = 1;
    shortWait.nLowSpeedSeconds = 1;
    SetHttpTimeouts(shortWait);
    Json::Value fault(Json::objectValue);
    fault["path"] = "/bo-demo/v2/customer/addSelfChoose";
    fault["fault"] = "delay";
    fault["delay_ms"] = 3000; // well beyond the one-second time-out
    // Asserted because without the fault in place the add would simply succeed and the test would
    // say nothing about time-outs.
    ASSERT_TRUE(server.Hook("web_fault", fault)["ok"].asBool());
    std::vector<CString> messages;
    bool stayedModal = false;
    Chooser dlg(nullptr);
    dlg.script = [&](Chooser& d) {
        PumpFor(30);
        ASSERT_TRUE(d.AddToChosen(a));
        d.m_listChosen.push_back(a);
        BoxCloser closer;
        d.SendMessage(WM_USER + 111, 0, 0);
        // While the call waits the dialog is up, its buttons off, and Cancel does nothing.
        stayedModal = d.IsBusy() && !d.m_buttonOK.IsWindowEnabled() && !d.m_buttonCancel.IsWindowEnabled();
        d.SendMessage(WM_USER + 112, 0, 0);
        PumpUntil([&] { return !d.IsBusy(); }, 6000);
        messages = closer.texts;
    };
    // Had the Cancel above taken effect, this would be IDCANCEL.
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_TRUE(stayedModal);
    // The add timed out, but the product is in the local block all the same, and one message
    // reports the failure.
    EXPECT_EQ(StoredBlock(), (std::vector<int>{a}));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], CTextRes::GetInstance()->LoadStringW(64106));
}

} // namespace
