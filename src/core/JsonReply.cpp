/*
 * Runs jsoncpp's reader over a reply and folds its three bad outcomes, a false return, an
 * exception and a root that is not an object, into one logged false.
 */
#include "core/JsonReply.h"

#include <json/reader.h>

#include <exception>
#include <memory>
#include <string>

#include "core/LogWriter.h"
#include "platform/Encoding.h"

bool ParseJsonObject(std::string_view text, Json::Value& root, const char16_t* what) {
    Json::CharReaderBuilder builder;
    builder["collectComments"] = false;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string errors;
    bool parsed = false;
    try {
        parsed = reader->parse(text.data(), text.data() + text.size(), &root, &errors);
    } catch (const std::exception& e) {
        errors = e.what();
    }
    if (parsed && root.isObject())
        return true;
    // A failed parse can leave a partly built tree and an array parses without error, so the root
    // is reset for both.
    root = Json::Value();
    WriteLog(1, u"%s: the reply is not a JSON object (%d bytes): %s", what, static_cast<int>(text.size()),
             Utf8ToCString(errors.substr(0, 120)));
    return false;
}
