// libFuzzer target over the URL-scheme start argument. Built and run by fuzz-inputs.sh; not part of the normal
// build or test command.
//
// The first byte chooses the form: the rest as a plain query, or as the hexadecimal text of a ciphertext that
// the argument's decryption must take. The argument is parsed as the command line would hand it over, and the
// log mask is applied to it.

#include <string>

#include "FuzzSupport.h"
#include "core/WebProtocolCommandLineInfo.h"
#include "platform/Encoding.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
    std::string arg = "qdzep4://rgs/?";
    if (data[0] & 1) {
        static const char kHex[] = "0123456789ABCDEF";
        for (unsigned char c : rest) {
            arg += kHex[c >> 4];
            arg += kHex[c & 15];
        }
        if (data[0] & 2)
            arg += 'F'; // an odd length
    } else {
        arg += rest;
    }
    const CString param = Utf8ToCString(arg);
    CWebProtocolCommandLineInfo info;
    info.ParseParam(param.GetString(), FALSE, TRUE);
    MaskSchemeSecrets(param);
    MaskSchemeSecrets(Utf8ToCString(rest));
    IsNumericText(Utf8ToCString(rest));
    return 0;
}
