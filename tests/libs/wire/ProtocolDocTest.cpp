#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "wire/Codec.h"

using namespace wire;

namespace {

std::string Hex(std::uint16_t code) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%04X", code);
    return text;
}

std::string Rows(const std::vector<FieldInfo>& fields) {
    std::string out = "| field | type | bound |\n|---|---|---|\n";
    for (const auto& f : fields)
        out += "| " + f.name + " | " + f.type + " | " + (f.bound ? std::to_string(f.bound) : std::string()) + " |\n";
    return out;
}

// The field-list sections of docs/protocol.md: heading ("message quote_push 0x6108", "record quote") -> its table.
std::map<std::string, std::string> DocSections() {
    std::ifstream in(std::string(TESSERA_SOURCE_DIR) + "/docs/protocol.md");
    std::map<std::string, std::string> sections;
    std::string line, current;
    while (std::getline(in, line)) {
        if (line.rfind("#### ", 0) == 0) {
            current = line.substr(5);
            sections[current];
        } else if (!current.empty() && line.rfind("|", 0) == 0) {
            sections[current] += line + "\n";
        } else if (!current.empty() && !line.empty()) {
            current.clear(); // prose after the table ends the section
        }
    }
    return sections;
}

} // namespace

// docs/protocol.md shows every message and record with the field list the encoder and decoder use, and nothing
// else under those headings.
TEST(ProtocolDoc, FieldTablesMatchTheFieldLists) {
    std::map<std::string, std::string> expected;
    for (const auto& m : DescribeMessages())
        expected["message " + m.name + " " + Hex(m.wCode)] = Rows(m.fields);
    for (const auto& r : DescribeRecords())
        expected["record " + r.name] = Rows(r.fields);

    const auto documented = DocSections();
    for (const auto& [heading, table] : expected) {
        const auto it = documented.find(heading);
        if (it == documented.end()) {
            ADD_FAILURE() << "docs/protocol.md lacks:\n#### " << heading << "\n\n" << table;
            continue;
        }
        EXPECT_EQ(it->second, table) << "#### " << heading;
    }
    for (const auto& [heading, table] : documented)
        EXPECT_TRUE(expected.count(heading)) << "docs/protocol.md documents an unknown " << heading;
}
