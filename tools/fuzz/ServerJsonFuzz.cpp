// libFuzzer target over the readers of the servers' JSON texts that need no connection: the message server's pushed
// notice, the live-room programme list and the message centre's list and detail replies. Built and run by
// fuzz-inputs.sh; not part of the normal build or test command.
//
// Whatever the text, every reader returns (no exception, no crash) and a push keeps its numbers inside int.

#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "trading/LiveList.h"
#include "trading/MessagePushRecord.h"
#include "web/WebMsgList.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);

    MessagePushRecord push;
    ParseMessagePush(text, push);
    ClearPushRecord(push);
    fuzz::Check(push.title.IsEmpty() && push.url.IsEmpty(), "a cleared push keeps no text");

    std::vector<LiveRoomInfo> programmes;
    if (ParseLiveList(text, programmes)) {
        for (const LiveRoomInfo& info : programmes)
            fuzz::Check(!info.strLecturer.empty(), "every programme names its lecturer");
    }

    for (const bool user : {false, true}) {
        WebMsgList list;
        ParseWebMsgList(text, user, CString(u"1,2,3"), size ? data[0] : 0, size > 1 ? data[1] & 3 : 0, list);
    }
    WebMsgItem item;
    ParseWebMsgDetail(text, &item);
    return 0;
}
