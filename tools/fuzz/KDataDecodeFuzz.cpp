// libFuzzer target over the history-bar cache cleaner's file reader. Built and run by fuzz-inputs.sh; not part of
// the normal build or test command.
//
// Each input is a cache file "K_fuzz" of the real folder: it is listed and decoded (stale or not).

#include <list>

#include "FuzzSupport.h"
#include "marketdata/KDataDecode.h"
#include "platform/Encoding.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::WriteInput("KData/Real/K_fuzz", data, size);
    KDataDecode decoder;
    decoder.SetDirectory(Utf8ToCString(fuzz::ScratchDir() + "/KData"));
    std::list<CString> names;
    decoder.ListFiles(true, &names);
    fuzz::Check(names.size() == 1 && names.front() == u"K_fuzz", "the cache file is listed");
    decoder.DecodeFile(true, u"K_fuzz");
    return 0;
}
