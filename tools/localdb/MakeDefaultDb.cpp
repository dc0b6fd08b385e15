// Builds the default part of the local database (DATA/default.db) from its text sources.
//
//   tessera-make-default-db OUTPUT.db SOURCE.blobs...
//
// A source describes blobs field by field, little-endian, so that the shipped bytes are readable and reviewable:
//
//   # a comment (also after a field line)
//   blob config 3                        a default configuration blob of type 3
//   blob layout 2 "name" 0 0             a default layout blob of type 2 with its name and its two integers
//     i32 -12 0 0x10                     32-bit integers (decimal or 0x hex; negative allowed)
//     u16 1 2                            16-bit integers
//     u8 0 134                           bytes
//     f64 0.25                           IEEE 754 doubles
//     utf16 32 "宋体"                     a text field of 32 UTF-16 units, zero-padded (the text must fit)
//     zero 28                            that many zero bytes
//     size 920                           fails the build unless the blob has exactly that many bytes so far
//   end
//
// The output is written to a temporary file and renamed over OUTPUT, so a failed run leaves no half database.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "localdb/LocalDbFile.h"
#include "platform/Encoding.h"

namespace {

struct Blob {
    bool layout = false;
    int type = 0;
    std::string name;
    int id = 0;
    int extra = 0;
    std::vector<unsigned char> bytes;
};

[[noreturn]] void Fail(const std::string& where, const std::string& what) {
    std::fprintf(stderr, "%s: %s\n", where.c_str(), what.c_str());
    std::exit(1);
}

// Splits a line into words; a word in double quotes may hold blanks ("\"" and "\\" escape inside).
std::vector<std::string> Words(const std::string& line, const std::string& where) {
    std::vector<std::string> out;
    std::size_t i = 0;
    while (i < line.size()) {
        char c = line[i];
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
        } else if (c == '#') {
            break;
        } else if (c == '"') {
            std::string w;
            ++i;
            while (i < line.size() && line[i] != '"') {
                if (line[i] == '\\' && i + 1 < line.size())
                    ++i;
                w += line[i++];
            }
            if (i >= line.size())
                Fail(where, "unterminated text");
            ++i;
            out.push_back(w);
        } else {
            std::size_t j = i;
            while (j < line.size() && line[j] != ' ' && line[j] != '\t' && line[j] != '\r')
                ++j;
            out.push_back(line.substr(i, j - i));
            i = j;
        }
    }
    return out;
}

long long Integer(const std::string& w, const std::string& where) {
    char* end = nullptr;
    long long v = std::strtoll(w.c_str(), &end, 0);
    if (w.empty() || *end != '\0')
        Fail(where, "not an integer: " + w);
    return v;
}

void Put(std::vector<unsigned char>& out, unsigned long long v, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<unsigned char>((v >> (8 * i)) & 0xFF));
}

void ReadSource(const std::string& path, std::vector<Blob>& blobs) {
    std::ifstream in(path);
    if (!in)
        Fail(path, "cannot read");
    std::string line;
    int lineNo = 0;
    Blob* current = nullptr;
    while (std::getline(in, line)) {
        ++lineNo;
        std::string where = path + ":" + std::to_string(lineNo);
        std::vector<std::string> w = Words(line, where);
        if (w.empty())
            continue;
        const std::string& op = w[0];
        if (op == "blob") {
            if (current)
                Fail(where, "blob inside a blob");
            Blob b;
            if (w.size() == 3 && w[1] == "config") {
                b.type = static_cast<int>(Integer(w[2], where));
            } else if (w.size() == 6 && w[1] == "layout") {
                b.layout = true;
                b.type = static_cast<int>(Integer(w[2], where));
                b.name = w[3];
                b.id = static_cast<int>(Integer(w[4], where));
                b.extra = static_cast<int>(Integer(w[5], where));
            } else {
                Fail(where, "expected: blob config TYPE | blob layout TYPE \"NAME\" ID EXTRA");
            }
            blobs.push_back(b);
            current = &blobs.back();
            continue;
        }
        if (!current)
            Fail(where, "field outside a blob");
        std::vector<unsigned char>& out = current->bytes;
        if (op == "end") {
            current = nullptr;
        } else if (op == "i32" || op == "u16" || op == "u8") {
            int bytes = op == "i32" ? 4 : op == "u16" ? 2 : 1;
            for (std::size_t i = 1; i < w.size(); ++i)
                Put(out, static_cast<unsigned long long>(Integer(w[i], where)), bytes);
        } else if (op == "f64") {
            for (std::size_t i = 1; i < w.size(); ++i) {
                char* end = nullptr;
                double d = std::strtod(w[i].c_str(), &end);
                if (*end != '\0')
                    Fail(where, "not a number: " + w[i]);
                std::uint64_t bits;
                std::memcpy(&bits, &d, sizeof(bits));
                Put(out, bits, 8);
            }
        } else if (op == "utf16") {
            if (w.size() != 3)
                Fail(where, "expected: utf16 UNITS \"TEXT\"");
            long long units = Integer(w[1], where);
            std::u16string text = Utf8ToUtf16(w[2]);
            if (units <= 0 || static_cast<long long>(text.size()) > units)
                Fail(where, "text does not fit its field");
            for (long long i = 0; i < units; ++i)
                Put(out, i < static_cast<long long>(text.size()) ? text[i] : 0, 2);
        } else if (op == "zero") {
            for (std::size_t i = 1; i < w.size(); ++i)
                out.insert(out.end(), static_cast<std::size_t>(Integer(w[i], where)), 0);
        } else if (op == "size") {
            if (w.size() != 2 || static_cast<long long>(out.size()) != Integer(w[1], where))
                Fail(where, "blob holds " + std::to_string(out.size()) + " bytes");
        } else {
            Fail(where, "unknown field kind " + op);
        }
    }
    if (current)
        Fail(path, "missing end");
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s OUTPUT.db SOURCE.blobs...\n", argv[0]);
        return 2;
    }
    std::vector<Blob> blobs;
    for (int i = 2; i < argc; ++i)
        ReadSource(argv[i], blobs);

    std::filesystem::path output = argv[1];
    std::filesystem::create_directories(output.parent_path());
    std::string temp = output.string() + ".tmp";
    std::filesystem::remove(temp);
    {
        localdb_detail::CLocalDbFile db;
        if (!db.Open(temp, false))
            Fail(temp, "cannot create");
        for (const Blob& b : blobs) {
            bool ok = b.layout ? db.PutLayoutBlob(b.type, b.name, b.id, b.extra, b.bytes.data(),
                                                  static_cast<int>(b.bytes.size()))
                               : db.PutConfigBlob(b.type, b.bytes.data(), static_cast<int>(b.bytes.size()));
            if (!ok)
                Fail(temp, "cannot write blob of type " + std::to_string(b.type));
        }
    }
    std::filesystem::rename(temp, output);
    return 0;
}
