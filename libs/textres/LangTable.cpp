/*
 * Loads a UTF-8 language file into two tables, texts by number and menus by number, which
 * GetString and GetMenu then look up. Load goes line by line: a heading in brackets selects the
 * section, and the section decides how the following lines are parsed. A malformed line is logged
 * with its number and skipped, so one mistake does not lose the rest of the file. Nested popups
 * are built through a stack of open item lists.
 */
#include "textres/LangTable.h"

#include <fstream>
#include <string>

#include "platform/PlatformLog.h"
#include "platform/Encoding.h"
#include "platform/FileSystem.h"

namespace {

// Undoes the escapes of a text field: \n, \r, \t and \\ (any other backslash stays as it is).
CString Unescape(const std::string& utf8) {
    std::string out;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        // Going byte by byte is fine in UTF-8: the bytes of a multi-byte character are all above
        // the ASCII range and never equal a backslash.
        char c = utf8[i];
        if (c == '\\' && i + 1 < utf8.size()) {
            char n = utf8[i + 1];
            if (n == 'n' || n == 'r' || n == 't' || n == '\\') {
                out += n == 'n' ? '\n' : n == 'r' ? '\r' : n == 't' ? '\t' : '\\';
                // Skips the second character, so that an escaped backslash followed by n gives a
                // backslash and an n, not a line break.
                ++i;
                continue;
            }
        }
        out += c;
    }
    return Utf8ToCString(out);
}

// Keeps empty fields and returns at least one, so callers may read field 0 unchecked; a trailing
// tab adds an empty last field.
std::vector<std::string> SplitTabs(const std::string& s) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    while (true) {
        std::size_t tab = s.find('\t', start);
        fields.push_back(s.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos)
            return fields;
        start = tab + 1;
    }
}

// A decimal number of 1 to 5 digits that fits 16 bits (resource numbers are 16-bit).
bool ParseNumber(const std::string& s, UINT& out) {
    // Five digits keep v at 99999 or less, so it cannot overflow before the range check: "65535"
    // passes, "65536" fails. On failure out is left unchanged.
    if (s.empty() || s.size() > 5)
        return false;
    UINT v = 0;
    for (char c : s) {
        if (c < '0' || c > '9')
            return false;
        v = v * 10 + static_cast<UINT>(c - '0');
    }
    if (v > 0xFFFF)
        return false;
    out = v;
    return true;
}

// Adds the named flags to those already set. Empty words are accepted, so "" succeeds without
// setting one; words are not trimmed, so "checked, grayed" fails on the space.
bool ParseFlags(const std::string& s, UINT& flags) {
    std::size_t start = 0;
    while (start <= s.size()) {
        std::size_t comma = s.find(',', start);
        std::string word = s.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        if (word == "checked")
            flags |= LANGMENU_CHECKED;
        else if (word == "grayed")
            flags |= LANGMENU_GRAYED;
        else if (!word.empty())
            return false;
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    return true;
}

} // namespace

CString CLangTable::FileName(int nLangType) {
    switch (nLangType) {
    case LANG_TYPE_GB:
        return CString(u"lang/langGB.txt");
    case LANG_TYPE_BIG5:
        return CString(u"lang/langBig5.txt");
    case LANG_TYPE_EN:
        return CString(u"lang/langEn.txt");
    default:
        return CString();
    }
}

BOOL CLangTable::Load(const CString& strPath) {
    // Emptied before the file is opened, so a failed load leaves an empty table rather than the
    // previous language.
    m_bLoaded = FALSE;
    m_mapStrings.clear();
    m_mapMenus.clear();
    std::string path = ResolvePathNative(strPath);
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        PlatformLogAt(1, "textres: cannot read %s", path.c_str());
        return FALSE;
    }
    enum { None, Strings, Menu } section = None;
    std::vector<LangMenuItem>* menu = nullptr;
    std::vector<std::vector<LangMenuItem>*> open; // the item lists of the popups being filled, innermost last
    std::string line;
    int lineNo = 0;
    auto bad = [&](const char* why) { PlatformLogAt(1, "textres: %s:%d: %s; line skipped", path.c_str(), lineNo, why); };

    while (std::getline(in, line)) {
        ++lineNo;
        // Accepts CRLF files as well; the carriage return would otherwise end up in the texts and
        // break the heading comparison.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // Drops a UTF-8 byte order mark, which would keep a heading on the first line from being
        // recognised.
        if (lineNo == 1 && line.rfind("\xEF\xBB\xBF", 0) == 0)
            line.erase(0, 3);
        std::size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == '#')
            continue;
        if (line[first] == '[') {
            // The items read so far stay in the menu; the unclosed popup is only logged.
            if (section == Menu && open.size() > 1)
                bad("menu ends inside a popup");
            open.clear();
            menu = nullptr;
            UINT id = 0;
            // Headings are compared from the line's start, so an indented one is rejected. For
            // "[menu 12]", 9 characters long, the number is the 9 - 7 = 2 characters from position
            // 6.
            if (line == "[strings]") {
                section = Strings;
            } else if (line.rfind("[menu ", 0) == 0 && line.back() == ']' &&
                       ParseNumber(line.substr(6, line.size() - 7), id) && !m_mapMenus.count(id)) {
                section = Menu;
                menu = &m_mapMenus[id];
                open.push_back(menu);
            } else {
                // Lines below a rejected heading are then skipped too, instead of landing in the
                // section before it.
                section = None;
                bad("unknown or repeated section");
            }
            continue;
        }
        if (section == Strings) {
            // Only the first tab separates; later ones belong to the text. The number must start
            // the line, without indentation.
            std::size_t tab = line.find('\t');
            UINT id = 0;
            if (tab == std::string::npos || !ParseNumber(line.substr(0, tab), id)) {
                bad("expected: number<TAB>text");
                continue;
            }
            // The first text given for a number wins.
            if (m_mapStrings.count(id)) {
                bad("text number given twice");
                continue;
            }
            CString text = Unescape(line.substr(tab + 1));
            // Cut after unescaping, so an escape such as \n counts as one character.
            if (text.GetLength() > LANG_TEXT_MAX_CHARS)
                text = text.Left(LANG_TEXT_MAX_CHARS);
            m_mapStrings.emplace(id, text);
        } else if (section == Menu) {
            // Leading blanks are dropped here, so the items of a popup may be indented.
            std::vector<std::string> f = SplitTabs(line.substr(first));
            LangMenuItem item;
            const std::string& kind = f[0];
            if (open.empty()) {
                bad("item after the menu's end");
            } else if (kind == "END" && f.size() == 1) {
                // The menu's own list stays at the bottom of the stack; END closes popups only.
                if (open.size() > 1)
                    open.pop_back();
                else
                    bad("END without POPUP");
            } else if (kind == "SEPARATOR" && f.size() == 1) {
                item.nFlags = LANGMENU_SEPARATOR;
                open.back()->push_back(item);
            } else if (kind == "POPUP" && (f.size() == 2 || f.size() == 3) &&
                       ParseFlags(f.size() == 3 ? f[2] : "", item.nFlags)) {
                item.strText = Unescape(f[1]);
                item.nFlags |= LANGMENU_POPUP;
                open.back()->push_back(item);
                // Points into the copy just stored, not the local item. The pointer stays valid
                // because, while a popup is open, only the innermost list grows, so the lists
                // holding its parents do not reallocate.
                open.push_back(&open.back()->back().vecSubItems);
            } else if (kind == "ITEM" && (f.size() == 3 || f.size() == 4) && ParseNumber(f[1], item.nID) &&
                       ParseFlags(f.size() == 4 ? f[3] : "", item.nFlags)) {
                item.strText = Unescape(f[2]);
                open.back()->push_back(item);
            } else {
                bad("expected: POPUP<TAB>text, ITEM<TAB>id<TAB>text, SEPARATOR or END");
            }
        } else {
            bad("line outside a section");
        }
    }
    if (section == Menu && open.size() > 1)
        PlatformLogAt(1, "textres: %s: the last menu ends inside a popup", path.c_str());
    // Skipped lines do not fail the load; only a file that cannot be opened does.
    m_bLoaded = TRUE;
    return TRUE;
}

// An unknown number gives an empty text, the same as an entry whose text is empty.
CString CLangTable::GetString(UINT nID) const {
    auto it = m_mapStrings.find(nID);
    return it == m_mapStrings.end() ? CString() : it->second;
}

// Null for an unknown number. The pointer leads into the table itself and is invalid after the
// next Load, which clears it.
const std::vector<LangMenuItem>* CLangTable::GetMenu(UINT nID) const {
    auto it = m_mapMenus.find(nID);
    return it == m_mapMenus.end() ? nullptr : &it->second;
}
