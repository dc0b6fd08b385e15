#pragma once

// The web services' replies. The terminal reads several of them by prefix or substring ({"code":"success" as the
// first 17 characters, "token":" up to the next quote), so they are written in a fixed member order, on one line,
// with no blanks, by this small writer instead of jsoncpp (which orders members alphabetically). Every string is
// escaped, so a value can never close its quotes early.

#include <cstdint>
#include <string>

class OrderedJson {
public:
    // Starts an object ("{"); End closes it.
    OrderedJson() : m_text("{") {}

    OrderedJson& Str(const char* key, const std::string& value) {
        Key(key);
        AppendEscaped(m_text, value);
        return *this;
    }
    OrderedJson& Int(const char* key, std::int64_t value) {
        Key(key);
        m_text += std::to_string(value);
        return *this;
    }
    OrderedJson& Bool(const char* key, bool value) {
        Key(key);
        m_text += value ? "true" : "false";
        return *this;
    }
    // A value that is already JSON text (a nested object or an array written by another OrderedJson or Array).
    OrderedJson& Raw(const char* key, const std::string& json) {
        Key(key);
        m_text += json;
        return *this;
    }
    std::string End() const { return m_text + "}"; }

    // Writes text as a JSON string: quotes, backslashes and control characters escaped; other bytes unchanged.
    static void AppendEscaped(std::string& out, const std::string& text);
    static std::string Escaped(const std::string& text) {
        std::string out;
        AppendEscaped(out, text);
        return out;
    }

private:
    void Key(const char* key) {
        if (m_text.size() > 1)
            m_text += ',';
        AppendEscaped(m_text, key);
        m_text += ':';
    }
    std::string m_text;
};

// A JSON array of values that are already JSON text.
class JsonArray {
public:
    JsonArray& Add(const std::string& json) {
        m_text += m_text.size() > 1 ? "," : "";
        m_text += json;
        return *this;
    }
    std::string End() const { return m_text + "]"; }

private:
    std::string m_text = "[";
};
