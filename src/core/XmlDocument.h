#pragma once

// XmlDocument: the program's own lenient XML reader and editor. One object holds a whole document as UTF-16
// text with an index of its elements, and a cursor (parent, element, child) that walks and edits it. Parsing
// never stops at an error: the first error is kept as text, the elements found stay indexed, so files with
// several top-level elements (the drawn-object files) or with unended elements are still readable. Edits change
// the text in one move and shift the index, without re-parsing. Files are UTF-8 on disk.
//
// One document belongs to one thread at a time.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/String.h"

// One element of the index. Positions are character offsets into the document text.
struct XmlElemEntry {
    int nStart = 0;           // offset of the opening angle bracket
    int nLength = 0;          // up to the end of the end tag (or of the empty-element tag)
    int nStartTagLen = 0;     // length of the start tag
    int nEndTagLen = 0;       // length of the end tag, 0 for an empty-element tag
    std::uint32_t nFlags = 0; // bits 0-15 the nesting level, plus the XMLF_ flags
    int iParent = 0;
    int iFirstChild = 0; // 0: no children
    int iNext = 0;       // 0: last sibling
    int iPrev = 0;       // the first child's previous index names the last sibling

    int Level() const { return static_cast<int>(nFlags & 0xFFFF); }
};

constexpr std::uint32_t XMLF_LEVEL_MASK = 0xFFFF;
constexpr std::uint32_t XMLF_FIRST_CHILD = 1u << 19;
constexpr std::uint32_t XMLF_UNENDED = 1u << 20;
constexpr std::uint32_t XMLF_HAS_UNENDED = 1u << 21;
constexpr std::uint32_t XMLF_DOC_ERRORS = 1u << 23; // on entry 0 only

// EncodeText flag: escape the attribute set (also the apostrophe and the double quote).
constexpr int XML_ENCODE_ATTRIBUTE = 256;

// Text with the markup characters escaped: &, < and > always; with quotes also " (as &quot;) and ' (as apos:
// XML's "&apos;", or "&#39;" for HTML, which has no &apos;). XML's encoder and the web pages share it.
CString EscapeMarkup(const CString& text, bool quotes, const char16_t* apos = u"&apos;");

class XmlDocument {
public:
    XmlDocument();
    ~XmlDocument();
    XmlDocument(const XmlDocument&) = delete;
    XmlDocument& operator=(const XmlDocument&) = delete;

    // Replaces the document and indexes it. True when it is well formed with exactly one top-level element.
    // The cursor is reset in every case.
    bool ParseText(const CString& text);
    CString GetText() const { return CString(m_text); }
    const CString& GetParseError() const { return m_strParseError; }

    // Cursor moves.
    bool FindElement(const char16_t* name = nullptr);
    bool FindChildElement(const char16_t* name = nullptr);
    bool EnterElem();
    bool LeaveElem();
    // The first element under parent after the element after (from the parent's first child when after is 0)
    // whose tag name matches name (any element for an empty or absent name); 0 when none.
    int FindSiblingFrom(int parent, int after, const char16_t* name) const;

    // Attributes of the current element.
    CString GetAttribute(const char16_t* name) const;
    bool SetAttribute(const char16_t* name, const CString& value);
    // Inserts a new element after the current one (or as the last child of the current parent) and makes it
    // current.
    bool AppendElement(const char16_t* name, const CString& value);

    // Cursor and index, for readers that walk the table.
    int GetCurParent() const { return m_nCurParent; }
    int GetCurElem() const { return m_nCurElem; }
    int GetCurChild() const { return m_nCurChild; }
    // Name of the element at that index; empty for 0 or an index outside the table.
    CString GetTagName(int index) const;
    const XmlElemEntry& Entry(int index) const;
    int GetEntryCount() const { return m_nNextEntry; }

    static bool LoadFileText(const CString& path, CString& text, CString& status);
    // Writes the text as UTF-8 to a temporary file beside the path and renames it over the path: a failed write
    // leaves the old file as it was.
    static bool SaveFileText(const CString& path, const CString& text, CString& status);
    static CString EncodeText(const CString& text, int flags = 0);
    // Decodes the first nLength characters (all of them when nLength is negative).
    static CString DecodeText(const CString& text, int nLength = -1);

private:
    struct OpenElem {
        int index;
        std::u16string name;
    };
    struct AttrPos {
        int nNameStart = -1, nNameEnd = -1;   // attribute name token
        int nValueStart = -1, nValueEnd = -1; // value token with its quotes; -1 when the name has no value
    };

    XmlElemEntry& At(int index);
    const XmlElemEntry& At(int index) const;
    void Reserve(int entries);
    int NewEntry();
    void LinkLastChild(int parent, int index);
    void LinkAfter(int after, int index);
    void ResetTable();
    void RecordError(const CString& text);
    void CloseUnended(int index);
    void SetLevelTree(int index, int level);
    std::u16string NameAt(int offset) const;
    bool NameMatches(int offset, const char16_t* name) const;
    bool FindAttribute(int index, const char16_t* name, AttrPos& pos, int* lastEnd = nullptr) const;
    int EndOfLastToken(int index) const;
    void InsertText(int pos, const std::u16string& text, int owner);

    std::u16string m_text; // the document (m_strText of the index's description)
    CString m_strParseError = u"Empty document";

    int m_nCurParent = 0;
    int m_nCurElem = 0;
    int m_nCurChild = 0;
    int m_nCursorKind = 0; // 1: on an element
    int m_nNodeOffset = 0; // non-element node (unused here, kept 0)
    int m_nNodeLength = 0;

    // The element table in segments of 65,536 entries (index bits 16 and up select the segment).
    std::vector<std::unique_ptr<XmlElemEntry[]>> m_segments;
    std::vector<int> m_segmentSizes;
    int m_nEntryCapacity = 0;
    int m_nNextEntry = 1;
};
