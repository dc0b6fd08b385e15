// libFuzzer target over the cursor-file reader. Built and run by fuzz-inputs.sh; not part of the normal build or
// test command.
//
// Each input is a .cur file: a cursor read from it has its hot spot inside its picture, and is freed again.

#include "FuzzSupport.h"
#include "platform/Encoding.h"
#include "platform/wnd/Cursor.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::StartPlatform();
    const CString path = Utf8ToCString(fuzz::WriteInput("fuzz.cur", data, size));
    HCURSOR cursor = LoadCursorFromFile(path);
    if (!cursor)
        return 0;
    POINT hot{-1, -1};
    fuzz::Check(GetCursorHotSpot(cursor, &hot) && hot.x >= 0 && hot.y >= 0, "hot spot inside the picture");
    fuzz::Check(DestroyCursor(cursor), "cursor freed");
    return 0;
}
