/*
 * Keeps an XML text as one string beside a table of elements that refer to it by offset and
 * length. ParseText fills the table, whose entries are linked by index; index 0 is the document
 * itself and also means "none" in a link. A cursor of parent, current element and child is moved
 * by the find, enter and leave methods, and the attribute methods work on its current element.
 * Edits splice the string and then correct the offsets and lengths. Two further methods convert
 * between UTF-8 files and UTF-16 text.
 */
#include "core/XmlDocument.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/FileSystem.h"

namespace {

// Must be 1 shifted by kSegmentShift, since At splits an index by shift and mask: 65541 is segment
// 1, slot 5.
constexpr int kSegmentEntries = 65536;
constexpr int kSegmentShift = 16;

bool IsSpace(char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
}

// Characters that end a tag or attribute name.
bool IsNameStop(char16_t c) {
    switch (c) {
    case u' ':
    case u'\t':
    case u'\n':
    case u'\r':
    case u'<':
    case u'>':
    case u'=':
    case u'\\':
    case u'/':
    case u'?':
    case u'!':
        return true;
    default:
        return false;
    }
}

// 123 is '{', so everything from there up counts, which lets in all non-ASCII letters. Digits, '-'
// and '.' cannot start a name.
bool StartsElementName(char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_' || c == u':' || c >= 123;
}

bool IsQuote(char16_t c) {
    return c == u'"' || c == u'\'';
}

std::u16string::size_type FindFrom(const std::u16string& s, const char16_t* what, std::size_t from) {
    return from > s.size() ? std::u16string::npos : s.find(what, from);
}

// The candidate name (len characters at p) matches name when name begins with it and goes on with nothing or
// with one of " =/[]".
bool MatchName(const char16_t* p, int len, const char16_t* name) {
    // Compared by length: the candidate may hold any character, a U+0000 included.
    if (len <= 0 || static_cast<std::size_t>(len) > std::char_traits<char16_t>::length(name))
        return false;
    if (std::char_traits<char16_t>::compare(name, p, static_cast<std::size_t>(len)) != 0)
        return false;
    // The wanted name may carry more text behind it. The candidate "item" matches "item/sub", but
    // not "items", where an 's' follows.
    const char16_t after = name[len];
    return after == 0 || after == u' ' || after == u'=' || after == u'/' || after == u'[' || after == u']';
}

// Call it right after the failing call, because a later library call may change errno.
CString ErrnoText() {
    std::string text = std::strerror(errno);
    const std::size_t cut = text.find_first_of("\r\n");
    if (cut != std::string::npos)
        text.resize(cut);
    return CString(text.c_str());
}

} // namespace

XmlDocument::XmlDocument() {
    // Gives index 0 an entry before any text is parsed, so methods that read At(0) work on a fresh
    // document.
    ResetTable();
}

XmlDocument::~XmlDocument() = default;

// ---- element table -----------------------------------------------------------------------------------------------

XmlElemEntry& XmlDocument::At(int index) {
    // Does no range check. The reference dies when Reserve reallocates the last segment, so take
    // it again after NewEntry.
    return m_segments[static_cast<std::size_t>(index >> kSegmentShift)][index & (kSegmentEntries - 1)];
}

const XmlElemEntry& XmlDocument::At(int index) const {
    return m_segments[static_cast<std::size_t>(index >> kSegmentShift)][index & (kSegmentEntries - 1)];
}

const XmlElemEntry& XmlDocument::Entry(int index) const {
    // An index out of range yields this shared default entry, so a caller can follow links without
    // testing them.
    static const XmlElemEntry kNone;
    return index >= 0 && index < m_nNextEntry ? At(index) : kNone;
}

// Grows the table to hold at least entries (0: one and a half times the entries in use). The last segment is
// reallocated to the new size; a segment that becomes full is a whole 65,536-entry block, the next starts anew.
void XmlDocument::Reserve(int entries) {
    // The added 1 guarantees growth for tiny tables too: with 10 entries in use the new size is
    // 16.
    if (entries == 0)
        entries = m_nNextEntry + m_nNextEntry / 2 + 1;
    while (m_nEntryCapacity < entries) {
        // Only the last segment may be partly filled. At relies on this, as it assumes 65,536
        // slots in every segment before it.
        if (m_segments.empty() || m_segmentSizes.back() == kSegmentEntries) {
            m_segments.emplace_back();
            m_segmentSizes.push_back(0);
        }
        const int segmentBase = static_cast<int>(m_segments.size() - 1) * kSegmentEntries;
        // A request for 70000 entries on an empty table takes two rounds: 65536 for the first
        // segment, then 4464 for the second.
        const int wanted = std::min(kSegmentEntries, entries - segmentBase);
        const int oldSize = m_segmentSizes.back();
        if (wanted <= oldSize)
            break;
        std::unique_ptr<XmlElemEntry[]> grown(new XmlElemEntry[static_cast<std::size_t>(wanted)]);
        for (int i = 0; i < oldSize; ++i)
            grown[i] = m_segments.back()[i];
        // The old block is freed here, so references into it end. Indexes stay valid, which is why
        // the links are indexes.
        m_segments.back() = std::move(grown);
        m_segmentSizes.back() = wanted;
        m_nEntryCapacity = segmentBase + wanted;
    }
}

int XmlDocument::NewEntry() {
    if (m_nNextEntry >= m_nEntryCapacity)
        Reserve(0);
    const int index = m_nNextEntry++;
    // Clears the slot, so a new entry starts without links, flags or lengths.
    At(index) = XmlElemEntry();
    return index;
}

// Empties the table and puts the cursor before the first element. It sizes the table from m_text,
// so the text has to be assigned first.
void XmlDocument::ResetTable() {
    m_segments.clear();
    m_segmentSizes.clear();
    m_nEntryCapacity = 0;
    // Slot 0 is taken by the document entry set up below.
    m_nNextEntry = 1;
    // A first guess of one element per 64 characters plus 8: a text of 6400 characters starts with
    // 108 slots. NewEntry grows the table when that is too few.
    Reserve(static_cast<int>(m_text.size() / 64) + 8);
    At(0) = XmlElemEntry();
    At(0).nLength = static_cast<int>(m_text.size());
    m_nCurParent = m_nCurElem = m_nCurChild = 0;
    m_nCursorKind = 0;
    m_nNodeOffset = m_nNodeLength = 0;
}

// Appends without walking the siblings, because the iPrev of a first child points to the last
// child. The iNext of the last child is 0, so only forward walks end by themselves.
void XmlDocument::LinkLastChild(int parent, int index) {
    XmlElemEntry& e = At(index);
    e.iParent = parent;
    e.iNext = 0;
    const int first = At(parent).iFirstChild;
    if (!first) {
        At(parent).iFirstChild = index;
        // An only child is also the last one, so it points to itself.
        e.iPrev = index;
        e.nFlags |= XMLF_FIRST_CHILD;
        return;
    }
    const int last = At(first).iPrev;
    At(last).iNext = index;
    e.iPrev = last;
    e.nFlags &= ~XMLF_FIRST_CHILD;
    // Keeps the shortcut from the first child to the last one correct.
    At(first).iPrev = index;
}

// Inserts index right behind after, under the same parent. after must already be linked.
void XmlDocument::LinkAfter(int after, int index) {
    XmlElemEntry& e = At(index);
    const int parent = At(after).iParent;
    const int next = At(after).iNext;
    e.iParent = parent;
    e.iPrev = after;
    e.iNext = next;
    e.nFlags &= ~XMLF_FIRST_CHILD;
    At(after).iNext = index;
    // With a next sibling, that one has to point back to the new entry. Without one, the new entry
    // is now the last child, and the first child must record that.
    if (next)
        At(next).iPrev = index;
    else
        At(At(parent).iFirstChild).iPrev = index;
}

void XmlDocument::SetLevelTree(int index, int level) {
    XmlElemEntry& e = At(index);
    // Replaces only the level bits and leaves the other flags alone.
    e.nFlags = (e.nFlags & ~XMLF_LEVEL_MASK) | (static_cast<std::uint32_t>(level) & XMLF_LEVEL_MASK);
    for (int c = e.iFirstChild; c; c = At(c).iNext)
        SetLevelTree(c, level + 1);
}

// An element the parser has to close itself: it keeps only its start tag, and its children follow it as
// siblings under its own parent.
void XmlDocument::CloseUnended(int index) {
    XmlElemEntry& e = At(index);
    // The length shrinks to the start tag, so the text behind it no longer belongs to this
    // element.
    e.nLength = e.nStartTagLen;
    e.nEndTagLen = 0;
    e.nFlags |= XMLF_UNENDED;
    At(e.iParent).nFlags |= XMLF_HAS_UNENDED;
    // Collected before any relinking, because LinkAfter overwrites the iNext that this walk
    // follows.
    std::vector<int> children;
    for (int c = e.iFirstChild; c; c = At(c).iNext)
        children.push_back(c);
    At(index).iFirstChild = 0;
    const int level = At(index).Level();
    // Moving the anchor along keeps the children in order: in "<a><b><c/><d/></a>" the end tag of
    // a closes b, and a then has the children b, c and d.
    int anchor = index;
    for (int c : children) {
        LinkAfter(anchor, c);
        // The children move up one step, so their whole subtrees get new levels.
        SetLevelTree(c, level);
        anchor = c;
    }
}

void XmlDocument::RecordError(const CString& text) {
    // Only the first error keeps its text, since later ones are often its consequences. The flag
    // is set each time.
    if (!(At(0).nFlags & XMLF_DOC_ERRORS))
        m_strParseError = text;
    At(0).nFlags |= XMLF_DOC_ERRORS;
}

// Reads the name from the text at each call instead of storing it in the entry. An empty result
// means that a stop character or the end of the text follows.
std::u16string XmlDocument::NameAt(int offset) const {
    const int len = static_cast<int>(m_text.size());
    int i = offset;
    while (i < len && IsSpace(m_text[static_cast<std::size_t>(i)]))
        ++i;
    int j = i;
    while (j < len && !IsNameStop(m_text[static_cast<std::size_t>(j)]))
        ++j;
    return m_text.substr(static_cast<std::size_t>(i), static_cast<std::size_t>(j - i));
}

bool XmlDocument::NameMatches(int index, const char16_t* name) const {
    // A null or empty name matches every element, which is how FindChildElement picks the first
    // one.
    if (!name || !*name)
        return true;
    const std::u16string candidate = NameAt(At(index).nStart + 1);
    return MatchName(candidate.c_str(), static_cast<int>(candidate.size()), name);
}

CString XmlDocument::GetTagName(int index) const {
    // Index 0 is the document, which has no tag.
    if (index <= 0 || index >= m_nNextEntry)
        return CString();
    return CString(NameAt(At(index).nStart + 1));
}

// ---- parsing -------------------------------------------------------------------------------------------------------

bool XmlDocument::ParseText(const CString& text) {
    // Must come before ResetTable, which takes the document length and the first table size from
    // m_text.
    m_text = text.str();
    ResetTable();
    m_strParseError.Empty();

    const std::size_t len = m_text.size();
    // The elements still open, outermost first. Its size is the level of the next start tag, and
    // the names are kept for comparison with end tags.
    std::vector<OpenElem> open;
    open.reserve(6);
    std::size_t pos = 0;
    CString err;

    // Only records the error. The caller has to end the scan itself, by a break or by setting pos
    // to len.
    auto unterminated = [&](const char16_t* what, std::size_t at) {
        err.Format(u"%s at offset %d unterminated", what, static_cast<int>(at));
        RecordError(err);
    };
    auto incorrect = [&](const char16_t* what, std::size_t at) {
        err.Format(u"Incorrect %s at offset %d", what, static_cast<int>(at));
        RecordError(err);
    };
    // Skips a malformed node up to its closing bracket.
    auto skipToClose = [&](std::size_t from) {
        const std::size_t gt = m_text.find(u'>', from);
        return gt == std::u16string::npos ? len : gt + 1;
    };

    // Each round handles the next '<' and skips the text before it. Every branch must either move
    // pos past that '<' or leave the loop, or the scan would not end.
    while (pos < len) {
        const std::size_t lt = m_text.find(u'<', pos);
        if (lt == std::u16string::npos)
            break;
        if (lt + 1 >= len) {
            unterminated(u"tag", lt);
            break;
        }
        const char16_t c = m_text[lt + 1];
        if (StartsElementName(c)) {
            // Start tag: up to the first '>' outside a quoted value; a quote opens a value only after '='.
            std::size_t i = lt + 1;
            // True from '=' until the next character that is not a space. It lets the '>' in
            // b="x>y" pass as part of the value, while a stray quote elsewhere opens nothing.
            bool afterEquals = false;
            std::size_t lastCloseQuote = std::u16string::npos;
            bool ended = false;
            while (i < len) {
                const char16_t ch = m_text[i];
                if (ch == u'>') {
                    ended = true;
                    break;
                }
                if (ch == u'=') {
                    afterEquals = true;
                } else if (IsQuote(ch) && afterEquals) {
                    const std::size_t q = m_text.find(ch, i + 1);
                    if (q == std::u16string::npos) {
                        // A value without a closing quote runs to the end of the text, so the tag
                        // is reported as unterminated below.
                        i = len;
                        break;
                    }
                    lastCloseQuote = q;
                    i = q;
                    afterEquals = false;
                } else if (!IsSpace(ch)) {
                    afterEquals = false;
                }
                ++i;
            }
            if (!ended) {
                unterminated(u"Element tag", lt);
                break;
            }
            const std::size_t gt = i;
            const std::u16string name = NameAt(static_cast<int>(lt) + 1);
            // Correct because the character after '<' is known to start a name, so no spaces were
            // skipped.
            const std::size_t nameEnd = lt + 1 + name.size();
            bool empty = false;
            if (gt > lt + 1 && m_text[gt - 1] == u'/') {
                const std::size_t slash = gt - 1;
                // The slash closes the element only behind the name, a space or a closing quote.
                // In <a b=x/> it belongs to the unquoted value, so the tag counts as a plain start
                // tag; FindAttribute reads the value the same way.
                empty = slash == nameEnd || IsSpace(m_text[slash - 1]) || slash - 1 == lastCloseQuote;
            }
            const int index = NewEntry();
            // Taken after NewEntry, which may move the segment.
            XmlElemEntry& e = At(index);
            e.nStart = static_cast<int>(lt);
            e.nStartTagLen = static_cast<int>(gt - lt + 1);
            // The root has level 0, because nothing is open yet when its tag is read.
            e.nFlags = static_cast<std::uint32_t>(open.size()) & XMLF_LEVEL_MASK;
            LinkLastChild(open.empty() ? 0 : open.back().index, index);
            // An empty element is complete at once. The length of any other is set by its end tag
            // or by CloseUnended.
            if (empty)
                At(index).nLength = At(index).nStartTagLen;
            else
                open.push_back({index, name});
            pos = gt + 1;
            continue;
        }
        // A break inside a case leaves only the switch. Setting pos to len is what ends the scan
        // there.
        switch (c) {
        case u'/': {
            const std::size_t gt = m_text.find(u'>', lt + 2);
            if (gt == std::u16string::npos) {
                unterminated(u"Element end tag", lt);
                pos = len;
                break;
            }
            const std::u16string name = NameAt(static_cast<int>(lt) + 2);
            int match = -1;
            // Searched from the innermost element outwards, so that nested elements of the same
            // name pair up correctly.
            for (int k = static_cast<int>(open.size()) - 1; k >= 0; --k)
                if (open[static_cast<std::size_t>(k)].name == name) {
                    match = k;
                    break;
                }
            // An end tag that fits nothing is recorded and skipped, and the open elements stay
            // open.
            if (match < 0) {
                err.Format(u"No start tag for end tag '%s' at offset %d", CString(name), static_cast<int>(lt));
                RecordError(err);
            } else {
                if (match != static_cast<int>(open.size()) - 1) {
                    const OpenElem& inner = open.back();
                    err.Format(u"End tag '%s' at offset %d does not match start tag '%s' at offset %d", CString(name),
                               static_cast<int>(lt), CString(inner.name), At(inner.index).nStart);
                    RecordError(err);
                    // Closes everything opened inside the matching element, which brings that
                    // element to the top of the stack for the step below.
                    while (static_cast<int>(open.size()) - 1 > match) {
                        CloseUnended(open.back().index);
                        open.pop_back();
                    }
                }
                XmlElemEntry& e = At(open.back().index);
                // Counts from the '<' of the start tag to the '>' of the end tag: "<a>x</a>" gives
                // a length of 8 and an end tag of 4.
                e.nLength = static_cast<int>(gt + 1 - static_cast<std::size_t>(e.nStart));
                e.nEndTagLen = static_cast<int>(gt + 1 - lt);
                open.pop_back();
            }
            pos = gt + 1;
            break;
        }
        case u'?': {
            // Skipped without a table entry, so the XML declaration in front of the root does not
            // count as a sibling of it.
            const std::size_t end = FindFrom(m_text, u"?>", lt + 2);
            if (end == std::u16string::npos) {
                unterminated(u"Processing instruction", lt);
                pos = len;
            } else {
                pos = end + 2;
            }
            break;
        }
        case u'!': {
            // 0 stands for a position past the end and matches none of the cases below.
            const char16_t c2 = lt + 2 < len ? m_text[lt + 2] : 0;
            const char16_t c3 = lt + 3 < len ? m_text[lt + 3] : 0;
            if (c2 == u'-' && c3 == u'-') {
                // Markup inside a comment is passed over, as the scan goes on behind the closing
                // mark.
                const std::size_t end = FindFrom(m_text, u"-->", lt + 4);
                if (end == std::u16string::npos) {
                    unterminated(u"Comment", lt);
                    pos = len;
                } else {
                    pos = end + 3;
                }
            } else if (c2 == u'-') {
                incorrect(u"comment tag", lt);
                pos = skipToClose(lt + 2);
            } else if (c2 == u'[') {
                // Only the letter after the bracket is tested. A '<' or '>' inside the section
                // does not start or end a tag.
                if (c3 == u'C') {
                    const std::size_t end = FindFrom(m_text, u"]]>", lt + 3);
                    if (end == std::u16string::npos) {
                        unterminated(u"CDATA Section", lt);
                        pos = len;
                    } else {
                        pos = end + 3;
                    }
                } else {
                    incorrect(u"tag", lt);
                    pos = skipToClose(lt + 2);
                }
            } else if (c2 == u'D') {
                // Document type, with a bracketed internal subset.
                std::size_t i = lt + 3;
                bool inSubset = false;
                for (; i < len; ++i) {
                    const char16_t ch = m_text[i];
                    // In "<!DOCTYPE a [<!ELEMENT a ANY>]>" the first '>' lies inside the brackets,
                    // so the second one ends the node.
                    if (ch == u'[')
                        inSubset = true;
                    else if (ch == u']')
                        inSubset = false;
                    else if (ch == u'>' && !inSubset)
                        break;
                }
                if (i >= len) {
                    unterminated(u"Doctype", lt);
                    pos = len;
                } else {
                    pos = i + 1;
                }
            } else if (c2 == u'E' || c2 == u'A' || c2 == u'N') {
                // Declarations such as <!ENTITY are told by their first letter alone and skipped
                // without an error.
                const std::size_t gt = m_text.find(u'>', lt + 2);
                if (gt == std::u16string::npos) {
                    unterminated(u"tag", lt);
                    pos = len;
                } else {
                    pos = gt + 1;
                }
            } else {
                incorrect(u"! tag", lt);
                pos = skipToClose(lt + 2);
            }
            break;
        }
        default:
            // Reached by text such as "<3" or "< a". The node is dropped and the scan goes on
            // behind its '>'.
            incorrect(u"tag name character", lt);
            pos = skipToClose(lt + 1);
            break;
        }
    }

    // What is still open at the end of the text is closed from the inside out, so children are
    // settled before their parent is taken apart.
    while (!open.empty()) {
        err.Format(u"Element '%s' at offset %d not ended", CString(open.back().name), At(open.back().index).nStart);
        RecordError(err);
        CloseUnended(open.back().index);
        open.pop_back();
    }

    const int root = At(0).iFirstChild;
    // These messages replace the recorded one. For "<a><b/>" the unended a makes b its sibling, so
    // the text reads "Root element has sibling".
    if (m_text.empty())
        m_strParseError = u"Empty document";
    else if (!root)
        m_strParseError = u"No root element";
    else if (At(root).iNext)
        m_strParseError = u"Root element has sibling";
    // True needs a text without recorded errors and with exactly one root. After false the table
    // still holds the elements that were found.
    return !(At(0).nFlags & XMLF_DOC_ERRORS) && root && !At(root).iNext;
}

// ---- navigation ----------------------------------------------------------------------------------------------------

int XmlDocument::FindSiblingFrom(int parent, int after, const char16_t* name) const {
    // after = 0 starts at the first child of parent, any other value right behind that element. A
    // result of 0 means that nothing was found.
    if (parent < 0 || parent >= m_nNextEntry || after < 0 || after >= m_nNextEntry)
        return 0;
    for (int i = after ? At(after).iNext : At(parent).iFirstChild; i; i = At(i).iNext)
        if (NameMatches(i, name))
            return i;
    return 0;
}

bool XmlDocument::FindElement(const char16_t* name) {
    if (m_nNextEntry <= 1)
        return false;
    // The search starts behind the current element, so repeated calls visit the matches one after
    // another. A failed call leaves the cursor where it was.
    const int found = FindSiblingFrom(m_nCurParent, m_nCurElem, name);
    if (!found)
        return false;
    m_nCurElem = found;
    // The child position belonged to the former element and would point into the wrong list.
    m_nCurChild = 0;
    m_nCursorKind = 1;
    m_nNodeOffset = m_nNodeLength = 0;
    return true;
}

bool XmlDocument::FindChildElement(const char16_t* name) {
    if (m_nNextEntry <= 1)
        return false;
    // Without a current element the first one at this level is selected, and it stays selected
    // even when no child is found.
    if (!m_nCurElem && !FindElement(nullptr))
        return false;
    // Goes on behind the last child found, so a loop over this method visits each match once.
    const int found = FindSiblingFrom(m_nCurElem, m_nCurChild, name);
    if (!found)
        return false;
    m_nCurChild = found;
    return true;
}

bool XmlDocument::EnterElem() {
    if (m_nCursorKind != 1 || !m_nCurElem)
        return false;
    // Steps down one level: the current element becomes the parent and the child found last
    // becomes the current one. Without such a child there is no current element, and the next
    // FindElement starts at the first child.
    m_nCurParent = m_nCurElem;
    m_nCurElem = m_nCurChild;
    m_nCurChild = 0;
    m_nCursorKind = m_nCurElem ? 1 : 0;
    return true;
}

bool XmlDocument::LeaveElem() {
    // Parent 0 is the document, so the cursor is already at the top level.
    if (!m_nCurParent)
        return false;
    // The element being left becomes the child position, so the next FindChildElement goes on
    // behind it.
    m_nCurChild = m_nCurElem;
    m_nCurElem = m_nCurParent;
    m_nCurParent = At(m_nCurParent).iParent;
    m_nCursorKind = 1;
    return true;
}

// ---- attributes ----------------------------------------------------------------------------------------------------

// Walks the attributes of the element's start tag; with a name, stops at the first that matches it. lastEnd
// receives the end of the last name or value passed (the end of the tag name when there is none).
bool XmlDocument::FindAttribute(int index, const char16_t* name, AttrPos& out, int* lastEnd) const {
    // The walk stays inside the start tag, so attributes of child elements are out of reach.
    const XmlElemEntry& e = At(index);
    const int end = e.nStart + e.nStartTagLen;
    const std::u16string& t = m_text;
    auto ch = [&](int i) { return t[static_cast<std::size_t>(i)]; };
    int i = e.nStart + 1;
    while (i < end && IsSpace(ch(i)))
        ++i;
    while (i < end && !IsNameStop(ch(i)))
        ++i;
    if (lastEnd)
        *lastEnd = i;
    for (;;) {
        while (i < end && IsSpace(ch(i)))
            ++i;
        if (i >= end || ch(i) == u'/' || ch(i) == u'>' || ch(i) == u'?')
            return false;
        AttrPos a;
        a.nNameStart = i;
        // Quoted text where a name should stand is taken as one token, so words inside the quotes
        // are not read as attributes.
        if (IsQuote(ch(i))) {
            int q = i + 1;
            while (q < end && ch(q) != ch(i))
                ++q;
            i = q < end ? q + 1 : end;
        } else {
            while (i < end && !IsSpace(ch(i)) && ch(i) != u'=' && ch(i) != u'>' && ch(i) != u'/' && ch(i) != u'?')
                ++i;
        }
        a.nNameEnd = i;
        if (a.nNameEnd == a.nNameStart) { // a stray '='
            // Without this step the loop would stand on the '=' for ever.
            ++i;
            continue;
        }
        if (lastEnd)
            *lastEnd = i;
        int j = i;
        while (j < end && IsSpace(ch(j)))
            ++j;
        if (j < end && ch(j) == u'=') {
            ++j;
            while (j < end && IsSpace(ch(j)))
                ++j;
            // The value range includes the quotes: GetAttribute strips them and SetAttribute
            // replaces them along with the value.
            a.nValueStart = j;
            if (j < end && IsQuote(ch(j))) {
                int q = j + 1;
                while (q < end && ch(q) != ch(j))
                    ++q;
                j = q < end ? q + 1 : end;
            } else {
                // An unquoted value ends at a space or '>', so a slash in it, as in href=a/b, is
                // kept.
                while (j < end && !IsSpace(ch(j)) && ch(j) != u'>')
                    ++j;
            }
            a.nValueEnd = j;
            i = j;
            if (lastEnd)
                *lastEnd = j;
        }
        // With a null name nothing matches and the walk runs to the end of the tag, as
        // EndOfLastToken needs.
        if (name && MatchName(t.c_str() + a.nNameStart, a.nNameEnd - a.nNameStart, name)) {
            out = a;
            return true;
        }
    }
}

// End of the last name or value of the start tag (the tag name when it has no attributes).
int XmlDocument::EndOfLastToken(int index) const {
    AttrPos unused;
    int last = 0;
    FindAttribute(index, nullptr, unused, &last);
    return last;
}

CString XmlDocument::GetAttribute(const char16_t* name) const {
    // The empty result covers several cases: no current element, no such attribute, one without a
    // value, and an empty value.
    if (m_nCursorKind != 1 || !m_nCurElem || !name || !*name)
        return CString();
    AttrPos a;
    if (!FindAttribute(m_nCurElem, name, a) || a.nValueStart < 0)
        return CString();
    int start = a.nValueStart;
    int end = a.nValueEnd;
    if (end > start && IsQuote(m_text[static_cast<std::size_t>(start)])) {
        const char16_t q = m_text[static_cast<std::size_t>(start)];
        ++start;
        if (end > start && m_text[static_cast<std::size_t>(end - 1)] == q)
            --end;
    }
    return DecodeText(CString(m_text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start))));
}

// Replaces removeLen characters at pos by text. Elements starting at or behind pos move; owner and its ancestors
// (up to the document entry) grow by the change.
void XmlDocument::InsertText(int pos, const std::u16string& text, int owner) {
    // Only inserts. A caller that replaces text removes the old part beforehand and corrects the
    // offsets for that itself.
    m_text.insert(static_cast<std::size_t>(pos), text);
    const int delta = static_cast<int>(text.size());
    // The owner must start before pos, or it would be moved as well. Entry 0 is left out because
    // the document starts at 0.
    for (int i = 1; i < m_nNextEntry; ++i)
        if (At(i).nStart >= pos)
            At(i).nStart += delta;
    for (int a = owner;; a = At(a).iParent) {
        At(a).nLength += delta;
        if (a == 0)
            break;
    }
}

bool XmlDocument::SetAttribute(const char16_t* name, const CString& value) {
    if (m_nCursorKind != 1 || !m_nCurElem || !name || !*name)
        return false;
    // The attribute flag also escapes quotes, so a quote in the value cannot end it early.
    const std::u16string quoted = u"\"" + EncodeText(value, XML_ENCODE_ATTRIBUTE).str() + u"\"";
    const int index = m_nCurElem;
    AttrPos a;
    int pos;
    std::u16string insert;
    int removeLen = 0;
    // Setting b to 2 covers three cases: in <a b='1'> the old value and its quotes are replaced,
    // in <a b> the equals sign and value are added behind the name, and in <a> the whole attribute
    // goes behind the last token. Each ends as <a b="2">.
    if (FindAttribute(index, name, a)) {
        if (a.nValueStart >= 0) {
            pos = a.nValueStart;
            removeLen = a.nValueEnd - a.nValueStart;
            insert = quoted;
        } else {
            pos = a.nNameEnd;
            insert = u"=" + quoted;
        }
    } else {
        pos = EndOfLastToken(index);
        insert = u" " + std::u16string(name) + u"=" + quoted;
    }
    if (removeLen) {
        m_text.erase(static_cast<std::size_t>(pos), static_cast<std::size_t>(removeLen));
        for (int i = 1; i < m_nNextEntry; ++i)
            if (At(i).nStart > pos)
                At(i).nStart -= removeLen;
        // The removed characters also leave the length of each ancestor, up to the document.
        for (int p = index;; p = At(p).iParent) {
            At(p).nLength -= removeLen;
            if (p == 0)
                break;
        }
    }
    InsertText(pos, insert, index);
    // InsertText corrects only nLength, so the start tag is adjusted here by the net change: "1"
    // replaced by "20" adds one character.
    At(index).nStartTagLen += static_cast<int>(insert.size()) - removeLen;
    return true;
}

bool XmlDocument::AppendElement(const char16_t* name, const CString& value) {
    if (!name || !*name)
        return false;
    const std::u16string tagName(name);
    std::u16string element;
    int startTagLen, endTagLen;
    // Without a value the element is written as an empty tag, and its missing end tag has length
    // 0.
    if (value.IsEmpty()) {
        element = u"<" + tagName + u"/>";
        startTagLen = static_cast<int>(element.size());
        endTagLen = 0;
    } else {
        const std::u16string start = u"<" + tagName + u">";
        const std::u16string end = u"</" + tagName + u">";
        element = start + EncodeText(value).str() + end;
        startTagLen = static_cast<int>(start.size());
        endTagLen = static_cast<int>(end.size());
    }

    const int parent = m_nCurParent;
    // Needed only when no element is current, as after EnterElem on an element without children.
    if (!m_nCurElem && parent) {
        XmlElemEntry& p = At(parent);
        const int tagEnd = p.nStart + p.nStartTagLen;
        // An unended element has no end tag either, so the slash before '>' is tested too.
        if (p.nEndTagLen == 0 && p.nStartTagLen >= 2 && m_text[static_cast<std::size_t>(tagEnd - 2)] == u'/') {
            // An empty parent gets a start tag, a line break and an end tag.
            int slash = tagEnd - 2;
            const int nameEnd = p.nStart + 1 + static_cast<int>(NameAt(p.nStart + 1).size());
            // Takes in the spaces before the slash: for "<a />" at offset 0, slash goes from 3 to
            // 2 and three characters are removed.
            while (slash - 1 >= nameEnd && IsSpace(m_text[static_cast<std::size_t>(slash - 1)]))
                --slash;
            const int removeLen = tagEnd - slash;
            const std::u16string endTag = u"</" + NameAt(p.nStart + 1) + u">";
            m_text.erase(static_cast<std::size_t>(slash), static_cast<std::size_t>(removeLen));
            for (int i = 1; i < m_nNextEntry; ++i)
                if (At(i).nStart > slash)
                    At(i).nStart -= removeLen;
            for (int a = parent;; a = At(a).iParent) {
                At(a).nLength -= removeLen;
                if (a == 0)
                    break;
            }
            // "<a />" is now "<a>", a line break and "</a>", with a start tag of 3 characters and
            // an end tag of 4.
            InsertText(slash, u">\r\n" + endTag, parent);
            At(parent).nStartTagLen = slash + 1 - At(parent).nStart;
            At(parent).nEndTagLen = static_cast<int>(endTag.size());
        }
    }

    const int len = static_cast<int>(m_text.size());
    int pos;
    int anchor = m_nCurElem;
    if (!anchor) {
        const int first = At(parent).iFirstChild;
        // The iPrev of the first child is the last child, so without a current element the new one
        // goes to the end of the list.
        anchor = first ? At(first).iPrev : 0;
    }
    if (anchor)
        pos = At(anchor).nStart + At(anchor).nLength;
    else if (parent)
        pos = At(parent).nStart + At(parent).nLength - At(parent).nEndTagLen;
    else
        pos = len;
    // Skips the line break behind the previous element, so the new one starts on its own line.
    while (pos < len && IsSpace(m_text[static_cast<std::size_t>(pos)]))
        ++pos;

    // Done before the entry exists, because InsertText moves every entry that starts at pos. The
    // parent grows by the line break too, while the new element's own length leaves it out.
    InsertText(pos, element + u"\r\n", parent);
    const int index = NewEntry();
    XmlElemEntry& e = At(index);
    e.nStart = pos;
    e.nLength = static_cast<int>(element.size());
    e.nStartTagLen = startTagLen;
    e.nEndTagLen = endTagLen;
    e.nFlags = static_cast<std::uint32_t>(parent ? At(parent).Level() + 1 : 0) & XMLF_LEVEL_MASK;
    // The link must follow the place chosen in the text, so that table order and text order agree.
    if (m_nCurElem)
        LinkAfter(m_nCurElem, index);
    else
        LinkLastChild(parent, index);
    // The new element becomes current, so SetAttribute applies to it and the next append goes
    // behind it.
    m_nCurElem = index;
    m_nCurChild = 0;
    m_nCursorKind = 1;
    return true;
}

// ---- escaping ------------------------------------------------------------------------------------------------------

CString EscapeMarkup(const CString& text, bool quotes, const char16_t* apos) {
    std::u16string out;
    out.reserve(text.str().size());
    // Each input character is handled once, so an '&' produced here is not escaped again: "a<b&c"
    // gives "a&lt;b&amp;c".
    for (char16_t c : text.str()) {
        switch (c) {
        case u'<':
            out += u"&lt;";
            break;
        case u'&':
            out += u"&amp;";
            break;
        case u'>':
            out += u"&gt;";
            break;
        case u'\'':
            // The caller picks the replacement for the apostrophe. It has no effect while quotes
            // is false.
            out += quotes ? apos : u"'";
            break;
        case u'"':
            out += quotes ? u"&quot;" : u"\"";
            break;
        default:
            out += c;
        }
    }
    return CString(std::move(out));
}

CString XmlDocument::EncodeText(const CString& text, int flags) {
    return EscapeMarkup(text, (flags & XML_ENCODE_ATTRIBUTE) != 0);
}

CString XmlDocument::DecodeText(const CString& text, int nLength) {
    const std::u16string& s = text.str();
    // A negative length means the whole text, and a length beyond the end is cut to it.
    const std::size_t n = nLength < 0 ? s.size() : std::min(s.size(), static_cast<std::size_t>(nLength));
    static const struct {
        const char16_t* ref;
        char16_t ch;
    } kNamed[] = {{u"&lt;", u'<'}, {u"&amp;", u'&'}, {u"&gt;", u'>'}, {u"&apos;", u'\''}, {u"&quot;", u'"'}};
    constexpr std::size_t kMaxNumericRef = 7; // characters after "&#" up to the semicolon
    std::u16string out;
    out.reserve(n);
    // Decoded in a single pass, so "&amp;lt;" becomes "&lt;" and not '<'.
    for (std::size_t i = 0; i < n;) {
        if (s[i] != u'&') {
            out += s[i++];
            continue;
        }
        bool done = false;
        for (const auto& r : kNamed) {
            const std::size_t rl = std::char_traits<char16_t>::length(r.ref);
            if (i + rl <= n && s.compare(i, rl, r.ref) == 0) {
                out += r.ch;
                i += rl;
                done = true;
                break;
            }
        }
        if (!done && i + 1 < n && s[i + 1] == u'#') {
            std::size_t j = i + 2;
            // Only the lower-case x marks a hexadecimal number, so "&#X41;" stays as written.
            const bool hex = j < n && (s[j] == u'x');
            if (hex)
                ++j;
            const std::size_t digitsStart = j;
            std::uint32_t value = 0;
            // The digits and the semicolon must fit into the 7 characters behind "&#": "&#65;"
            // gives 'A', while "&#1234567;" is too long and stays as it is.
            while (j < n && j < i + 2 + kMaxNumericRef) {
                const char16_t d = s[j];
                int v = -1;
                if (d >= u'0' && d <= u'9')
                    v = d - u'0';
                else if (hex && d >= u'a' && d <= u'f')
                    v = d - u'a' + 10;
                else if (hex && d >= u'A' && d <= u'F')
                    v = d - u'A' + 10;
                if (v < 0)
                    break;
                value = value * (hex ? 16 : 10) + static_cast<std::uint32_t>(v);
                ++j;
            }
            // At least one digit and a semicolon are required, and a result of U+0000 is refused,
            // so "&#0;" is kept as text.
            if (j > digitsStart && j < n && j < i + 2 + kMaxNumericRef && s[j] == u';' &&
                static_cast<char16_t>(value) != 0) {
                out += static_cast<char16_t>(value);
                i = j + 1;
                done = true;
            }
        }
        // An '&' that begins no known reference is copied as it stands, and the scan goes on
        // behind it.
        if (!done)
            out += s[i++];
    }
    return CString(std::move(out));
}

// ---- files ---------------------------------------------------------------------------------------------------------

bool XmlDocument::LoadFileText(const CString& path, CString& text, CString& status) {
    // Opened in binary mode, so the byte count in the status is that of the file.
    FILE* f = std::fopen(ResolvePathNative(path).c_str(), "rb");
    if (!f) {
        status = ErrnoText();
        return false;
    }
    std::string bytes;
    char buffer[65536];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof(buffer), f)) > 0;)
        bytes.append(buffer, got);
    std::fclose(f);

    // Strict UTF-8: a continuation byte or a byte that is never a lead, an overlong form, a surrogate or a code
    // point past U+10FFFF becomes U+FFFD, so no invalid sequence can turn into U+0000 or a markup character.
    std::u16string out;
    out.reserve(bytes.size());
    const std::size_t n = bytes.size();
    for (std::size_t i = 0; i < n;) {
        const unsigned char b = static_cast<unsigned char>(bytes[i]);
        // A zero byte ends the text, and whatever follows it is ignored.
        if (b == 0)
            break;
        if (b < 0x80) {
            out += static_cast<char16_t>(b);
            ++i;
            continue;
        }
        int extra;
        std::uint32_t cp;
        unsigned char lo = 0x80, hi = 0xBF; // the range of the first continuation byte
        if (b >= 0xC2 && b <= 0xDF) {
            extra = 1;
            cp = b & 0x1F;
        } else if (b >= 0xE0 && b <= 0xEF) {
            extra = 2;
            cp = b & 0x0F;
            // After E0 a smaller byte would be an overlong form, and after ED a larger one would
            // give a surrogate.
            lo = b == 0xE0 ? 0xA0 : 0x80;
            hi = b == 0xED ? 0x9F : 0xBF;
        } else if (b >= 0xF0 && b <= 0xF4) {
            extra = 3;
            cp = b & 0x07;
            // After F0 the lower bound shuts out overlong forms, and after F4 the upper bound
            // stops at U+10FFFF.
            lo = b == 0xF0 ? 0x90 : 0x80;
            hi = b == 0xF4 ? 0x8F : 0xBF;
        } else {
            out += u'\uFFFD';
            ++i;
            continue;
        }
        ++i;
        bool bad = false;
        for (int k = 0; k < extra; ++k) {
            const unsigned char c = i < n ? static_cast<unsigned char>(bytes[i]) : 0;
            if (i >= n || c < (k == 0 ? lo : 0x80) || c > (k == 0 ? hi : 0xBF)) {
                bad = true; // the byte that does not continue the sequence is read again as the next lead
                break;
            }
            // Each continuation byte adds six bits: E2 82 AC goes from 2 to 0x82 and then to
            // 0x20AC.
            cp = (cp << 6) | (c & 0x3F);
            ++i;
        }
        // One U+FFFD stands for the whole broken sequence: E2 82 41 gives U+FFFD and then 'A'.
        if (bad) {
            out += u'\uFFFD';
        } else if (cp > 0xFFFF) {
            // Above U+FFFF a surrogate pair is needed: U+1F600 leaves 0xF600, which splits into
            // D83D and DE00.
            cp -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (cp >> 10));
            out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        } else {
            out += static_cast<char16_t>(cp);
        }
    }
    // Has to come before the move below, which takes the contents of out.
    status.Format(u"%s%d bytes to %d wide chars", CString(), static_cast<int>(n), static_cast<int>(out.size()));
    text = CString(std::move(out));
    return true;
}

bool XmlDocument::SaveFileText(const CString& path, const CString& text, CString& status) {
    const std::u16string& s = text.str();
    std::string bytes;
    bytes.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        std::uint32_t cp = s[i];
        if (cp >= 0xD800 && cp <= 0xDFFF) {
            // A high surrogate followed by a low one is joined: D83D DE00 gives U+1F600. A
            // surrogate without its partner has no UTF-8 form and is written as '?'.
            if (cp <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
                cp = 0x10000 + ((cp - 0xD800) << 10) + (s[i + 1] - 0xDC00);
                ++i;
            } else {
                bytes += '?';
                continue;
            }
        }
        if (cp < 0x80) {
            bytes += static_cast<char>(cp);
        } else if (cp < 0x800) {
            bytes += static_cast<char>(0xC0 | (cp >> 6));
            bytes += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            bytes += static_cast<char>(0xE0 | (cp >> 12));
            bytes += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            bytes += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            bytes += static_cast<char>(0xF0 | (cp >> 18));
            bytes += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            bytes += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            bytes += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    // Written beside the file and renamed over it, so that a failed write leaves the old file whole.
    const std::string target = ResolvePathNative(path);
    const std::string temporary = target + ".tmp";
    FILE* f = std::fopen(temporary.c_str(), "wb");
    if (!f) {
        status = ErrnoText();
        return false;
    }
    bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fflush stands first so that it runs even after a short write.
    written = std::fflush(f) == 0 && written;
    // The file is closed whatever happened before, and a failure here counts as a failed save.
    bool closed = std::fclose(f) == 0;
    // The old file is replaced only once every byte is written and the temporary file is closed.
    if (written && closed && std::rename(temporary.c_str(), target.c_str()) != 0) {
        status = ErrnoText();
        closed = false;
    }
    // Leaves no partial temporary file beside the target.
    if (!(written && closed)) {
        std::remove(temporary.c_str());
        return false;
    }
    status.Format(u"%d wide chars to %s%d bytes", static_cast<int>(s.size()), CString(),
                  static_cast<int>(bytes.size()));
    return written && closed;
}
