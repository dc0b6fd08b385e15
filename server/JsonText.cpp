/*
 * Parses a text with a fresh reader and turns a parser exception into an ordinary false, so
 * callers never see a half-filled root.
 */
#include "JsonText.h"

#include <exception>
#include <memory>

bool ParseJsonText(const Json::CharReaderBuilder& builder, std::string_view text, Json::Value& root,
                   std::string& errors) {
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    try {
        if (reader->parse(text.data(), text.data() + text.size(), &root, &errors))
            return true;
    } catch (const std::exception& e) {
        errors = e.what();
    }
    root = Json::Value();
    return false;
}
