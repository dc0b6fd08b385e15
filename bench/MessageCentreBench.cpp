// The message centre's list replies: a user-message reply and a notice reply with 1,000 messages between them
// (typical titles and HTML content, 300 of them new, 2,000 ids already read), from reading the two reply files to
// the list text handed to the page: parse, read-id test and render (a listing writes no read id: only opening a
// message does). Beside it, the time from handing that list to a shown page until the page holds it (the engine's
// script call).

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "core/AppDir.h"
#include "platform/Encoding.h"
#include "platform/HtmlView.h"
#include "platform/Messages.h"
#include "platform/Wnd.h"
#include "support/BenchMain.h"
#include "web/WebMsgList.h"

namespace {

constexpr int kUserMessages = 200;
constexpr int kNotices = 800;
constexpr int kNew = 300;
constexpr int kReadBefore = 2000;

std::string Entry(long long id, int subcolumn) {
    return "{\"dataid\":" + std::to_string(id) +
           ",\"updatetimestamp\":1772438400000,\"title\":\"演示平台关于调整白银合约交易时间的通知 " +
           std::to_string(id) +
           "\",\"content\":\"<p>尊敬的客户：</p><p>演示平台将于本周六上午八点至十二点进行例行系统维护，维护期间暂停交易"
           "与出入金服务。</p><p>由此带来的不便，敬请谅解。</p>\",\"url\":\"\",\"isvalid\":true,\"deleted\":false,"
           "\"type\":{\"column\":\"4\",\"subcolumn\":\"" +
           std::to_string(subcolumn) + "\"}}";
}

// Ids 1 .. count; the last kNew of all 1,000 are new.
std::string Reply(long long firstId, int count) {
    std::string text = "{\"code\":\"success\",\"data\":[";
    for (int i = 0; i < count; ++i) {
        if (i)
            text += ',';
        text += Entry(firstId + i, 1 + i % 9);
    }
    return text + "]}";
}

CString ReadIdsBefore() {
    // 700 of the 1,000 listed ids and 1,300 ids no list brings any more.
    std::vector<CString> ids;
    for (int i = 0; i < kReadBefore - (kUserMessages + kNotices - kNew); ++i)
        ids.push_back(ReadIdText(900000 + i));
    for (int i = 1; i <= kUserMessages + kNotices - kNew; ++i)
        ids.push_back(ReadIdText(i));
    CString text;
    AppendReadIds(text, ids);
    return text;
}

void BM_ListRepliesToPage(benchmark::State& state) {
    const std::filesystem::path dir = CStringToUtf8(GetAppDir()) + "config";
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "webmsg-user.txt", std::ios::binary) << Reply(1, kUserMessages);
    std::ofstream(dir / "webmsg-notice.txt", std::ios::binary) << Reply(1 + kUserMessages, kNotices);
    const CString readBefore = ReadIdsBefore();
    int rows = 0;
    for (auto _ : state) {
        WebMsgList mine, notices;
        std::string text;
        ReadWebReplyFile(u"config/webmsg-user.txt", text);
        ParseWebMsgList(text, true, readBefore, 0, 2, mine);
        ReadWebReplyFile(u"config/webmsg-notice.txt", text);
        ParseWebMsgList(text, false, readBefore, 0, 3, notices);
        const CString html = RenderWebMsgRows(mine, &notices, u"zh", &rows);
        benchmark::DoNotOptimize(html.GetLength());
        int unread = 0;
        for (const WebMsgList* list : {&mine, &notices})
            for (const WebMsgItem& item : list->records)
                unread += item.unread;
        if (unread != kNew)
            state.SkipWithError("unexpected count of new messages");
    }
    state.counters["rows"] = rows;
    std::filesystem::remove(dir / "webmsg-user.txt");
    std::filesystem::remove(dir / "webmsg-notice.txt");
}
BENCHMARK(BM_ListRepliesToPage)->Unit(benchmark::kMillisecond);

// Runs the message loop until done() (at most 60 s).
bool Pump(const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done() && std::chrono::steady_clock::now() < end)
        AfxPumpMessages(1);
    return done();
}

void BM_ListHandedToShownPage(benchmark::State& state) {
    const std::filesystem::path dir = CStringToUtf8(GetAppDir()) + "bench-pages";
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "list.html", std::ios::binary) << "<html><body><div id=\"content-i3\"></div></body></html>";
    WebMsgList mine, notices;
    ParseWebMsgList(Reply(1, kUserMessages), true, CString(), 0, 2, mine);
    ParseWebMsgList(Reply(1 + kUserMessages, kNotices), false, CString(), 0, 3, notices);
    int rows = 0;
    const CString html = RenderWebMsgRows(mine, &notices, u"zh", &rows);

    CWnd host;
    CHtmlView view;
    host.CreateEx(0, nullptr, u"bench", WS_POPUP | WS_VISIBLE, CRect(0, 0, 850, 560), nullptr, 0);
    view.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 850, 560), &host, 100);
    view.Navigate2(Utf8ToCString((dir / "list.html").string()));
    if (!Pump([&] { return view.IsDocumentComplete() != FALSE; }))
        state.SkipWithError("the page did not load");
    for (auto _ : state) {
        view.SetElementHtml(u"content-i3", u"");
        view.SetElementHtml(u"content-i3", html);
        CString count;
        view.ExecScript(u"String(document.querySelectorAll('#content-i3 li').length)",
                        [&](const CString& r) { count = r.IsEmpty() ? u"0" : r; });
        if (!Pump([&] { return !count.IsEmpty(); }) || count == u"0")
            state.SkipWithError("the page did not take the list");
    }
    state.counters["rows"] = rows;
    view.DestroyWindow();
    host.DestroyWindow();
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_ListHandedToShownPage)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    return RunPlatformBenchmarks(argc, argv);
}
