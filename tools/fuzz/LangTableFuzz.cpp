// libFuzzer target over the language-table reader. Built and run by fuzz-inputs.sh; not part of the normal build
// or test command.
//
// Each input is a table file: it is loaded, then every text and every menu is read.

#include "FuzzSupport.h"
#include "platform/Encoding.h"
#include "textres/LangTable.h"

namespace {

int CountItems(const std::vector<LangMenuItem>& items, int depth) {
    fuzz::Check(depth < 64, "menu nesting bounded");
    int n = 0;
    for (const LangMenuItem& item : items)
        n += 1 + CountItems(item.vecSubItems, depth + 1);
    return n;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const CString path = Utf8ToCString(fuzz::WriteInput("lang.txt", data, size));
    CLangTable table;
    if (!table.Load(path))
        return 0;
    for (const auto& [id, text] : table.Strings()) {
        fuzz::Check(table.GetString(id).GetLength() <= LANG_TEXT_MAX_CHARS, "text length bounded");
        (void)text;
    }
    for (const auto& [id, items] : table.Menus()) {
        fuzz::Check(table.GetMenu(id) != nullptr, "listed menu found");
        CountItems(items, 0);
    }
    return 0;
}
