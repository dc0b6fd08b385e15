// The indicator store: archive primitives of the store and export files, one definition's two layouts, the
// store file with its backup, the group table, import and export.

#include "formula/FormulaStore.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/LangPublic.h"
#include "core/LogWriter.h"
#include "formula/FormulaText.h"
#include "platform/Encoding.h"
#include "platform/FileSystem.h"
#include "platform/SystemTime.h"

namespace {

// Written after the numeric block. ReadCurrentLayout steps over its four bytes without comparing
// them, so the value has no effect on reading here, but dropping the field would shift everything
// behind it.
constexpr int kLayoutMarker = 62332442;
// Stands in the place where the old layout has its definition count. A real count is not negative,
// so ReadStoreFile can tell the two layouts apart by this one word.
constexpr std::int32_t kCurrentLayoutMark = -1;
// The first object in a file carries the new-class tag, the schema and the class name; later ones
// carry only the reference tag. A null tag stands for an object with no data behind it.
constexpr std::uint16_t kNewClassTag = 0xFFFF;
constexpr std::uint16_t kClassRefTag = 0x8001;
constexpr std::uint16_t kNullTag = 0x0000;
constexpr std::uint16_t kSchema = 1;
// Compared byte for byte on reading, without the terminating null: sizeof gives 17, so the length
// in the file is 16. Renaming the C++ class must not change this text, or existing files stop
// loading.
constexpr char kClassName[] = "CFormularContent";
// Store and export files are small; anything larger is not one of ours and is not read into memory.
constexpr std::uintmax_t kMaxFileSize = 64u * 1024u * 1024u;
constexpr UINT kFlagsYesNoQuestion = 0x00000004 | 0x00000020;
constexpr int kAnswerFirstButton = 1; // the skinned box's first button
constexpr int kAnswerYes = 6;         // a plain box's "yes"

// Set while a file of the current layout is read or written; old store files use the old layout.
bool g_bCurrentLayout = false;
// Stays 0 until CheckFormulaFileVersion sets it to 2. LoadSaveFormulas writes it as the first word
// of a saved store file.
int g_nFileVersion = 0;
std::vector<CString> g_groups[FORMULA_GROUP_LISTS];

// The all-indicators group that starts the indicator group list, in the form the definitions store their groups
// in: in the interface's language it would stand beside the stored form as a second group of the same shown name.
CString AllGroupStoredName() {
    return StoredStoreWord(FormulaResText(FORMULA_TEXT_ALL_GROUPS));
}

// The first fault of a damaged archive.
struct ArchiveError {};

// Owns the file's bytes and a read position. Every read goes through Take, so the bounds check
// there covers all of them, and a file that ends too early surfaces as ArchiveError.
class CArchiveReader {
public:
    explicit CArchiveReader(std::vector<unsigned char> data) : m_data(std::move(data)) {}

    std::size_t Left() const { return m_data.size() - m_pos; }
    const unsigned char* Take(std::size_t n) {
        // Comparing with what is left, rather than adding n to the position, cannot overflow. The
        // throw comes before the position moves. The returned pointer stays valid as long as the
        // reader, because the bytes are never changed.
        if (n > Left())
            throw ArchiveError{};
        const unsigned char* p = m_data.data() + m_pos;
        m_pos += n;
        return p;
    }
    BYTE Byte() { return *Take(1); }
    std::uint16_t Word() {
        const unsigned char* p = Take(2);
        // Low byte first whatever the host's byte order: the bytes 34 12 give 0x1234.
        return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
    }
    std::uint32_t DWord() {
        const unsigned char* p = Take(4);
        // Each byte is widened to unsigned before the shift; as a plain int, a top byte of 0x80 or
        // more would be shifted into the sign bit.
        return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
               (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
    }
    // Goes through a signed 32-bit value, so the bytes FF FF FF FF come back as -1, which is how
    // the layout mark is recognised.
    int Int() { return static_cast<std::int32_t>(DWord()); }
    float Float() { return std::bit_cast<float>(DWord()); }
    void Bytes(BYTE* out, std::size_t n) { std::copy_n(Take(n), n, out); }

    // Reads a length prefix that grows by escape values, then the characters. A length below 0xFF
    // takes one byte; 0xFF announces a word, and 0xFFFF in that word a double word. The word
    // 0xFFFE instead marks UTF-16 text, and the length starts again after it. FF FE FF 03 is
    // therefore followed by three UTF-16 units in six bytes, while FF 2C 01 is followed by 300
    // single bytes.
    CString Text() {
        std::uint32_t len = Byte();
        bool bWide = false;
        if (len == 0xFF) {
            len = Word();
            if (len == 0xFFFE) {
                bWide = true;
                len = Byte();
                if (len == 0xFF) {
                    len = Word();
                    if (len == 0xFFFF)
                        len = DWord();
                }
            } else if (len == 0xFFFF) {
                len = DWord();
            }
        }
        if (bWide) {
            // Halving what is left avoids doubling an unchecked length: with a 32-bit size_t,
            // 0x80000001 units would wrap to 2 bytes and pass the check in Take.
            if (len > Left() / 2)
                throw ArchiveError{};
            const unsigned char* p = Take(static_cast<std::size_t>(len) * 2);
            std::u16string text(len, u'\0');
            for (std::uint32_t i = 0; i < len; ++i)
                text[i] = static_cast<char16_t>(p[2 * i] | (p[2 * i + 1] << 8));
            return CString(text);
        }
        // Text without the wide mark is in the ANSI code page and is converted here.
        // CArchiveWriter::Text writes only the wide form, so this branch serves files from other
        // writers.
        const unsigned char* p = Take(len);
        return CString(AnsiToUtf16(std::string_view(reinterpret_cast<const char*>(p), len)));
    }

    // The tag before a definition: false for a null object.
    bool ObjectTag() {
        const std::uint16_t tag = Word();
        if (tag == kNullTag)
            return false;
        // A reference tag counts only after the full class description has been read once. Before
        // that it falls through to the next test and is treated as damage.
        if (tag == kClassRefTag && m_bClassSeen)
            return true;
        if (tag != kNewClassTag)
            throw ArchiveError{};
        if (Word() != kSchema)
            throw ArchiveError{};
        const std::uint16_t nameLen = Word();
        // The length is compared first, so that the comparison below cannot run past the end of
        // kClassName.
        if (nameLen != sizeof kClassName - 1)
            throw ArchiveError{};
        if (!std::equal(kClassName, kClassName + nameLen, Take(nameLen)))
            throw ArchiveError{};
        m_bClassSeen = true;
        return true;
    }

private:
    std::vector<unsigned char> m_data;
    std::size_t m_pos = 0;
    bool m_bClassSeen = false;
};

// Collects the whole file in memory in the byte order CArchiveReader expects. Nothing reaches the
// disk until the caller hands Data() to WriteWholeFile, so an error while building leaves no
// partial file.
class CArchiveWriter {
public:
    void Byte(BYTE v) { m_data.push_back(v); }
    void Word(std::uint16_t v) {
        Byte(static_cast<BYTE>(v & 0xFF));
        Byte(static_cast<BYTE>(v >> 8));
    }
    void DWord(std::uint32_t v) {
        Word(static_cast<std::uint16_t>(v & 0xFFFF));
        Word(static_cast<std::uint16_t>(v >> 16));
    }
    void Int(int v) { DWord(static_cast<std::uint32_t>(v)); }
    void Float(float v) { DWord(std::bit_cast<std::uint32_t>(v)); }
    void Bytes(const BYTE* p, std::size_t n) { m_data.insert(m_data.end(), p, p + n); }
    // Mirrors the wide branch of CArchiveReader::Text. The length counts UTF-16 units, not
    // characters. An empty text becomes FF FE FF 00, and 300 units start with FF FE FF FF 2C 01.
    void Text(const CString& text) {
        const std::u16string& s = text.str();
        const std::size_t len = s.size();
        Byte(0xFF);
        Word(0xFFFE);
        if (len < 0xFF) {
            Byte(static_cast<BYTE>(len));
        } else if (len < 0xFFFE) {
            Byte(0xFF);
            Word(static_cast<std::uint16_t>(len));
        } else {
            Byte(0xFF);
            Word(0xFFFF);
            DWord(static_cast<std::uint32_t>(len));
        }
        for (char16_t ch : s)
            Word(static_cast<std::uint16_t>(ch));
    }
    void ObjectTag() {
        // The flag belongs to the writer, so each file needs a writer of its own: the full class
        // description must come before the first reference tag in the same file.
        if (m_bClassWritten) {
            Word(kClassRefTag);
            return;
        }
        Word(kNewClassTag);
        Word(kSchema);
        Word(static_cast<std::uint16_t>(sizeof kClassName - 1));
        Bytes(reinterpret_cast<const BYTE*>(kClassName), sizeof kClassName - 1);
        m_bClassWritten = true;
    }
    const std::vector<unsigned char>& Data() const { return m_data; }

private:
    std::vector<unsigned char> m_data;
    bool m_bClassWritten = false;
};

// The element count comes from the field's declaration, so changing the length of such an array in
// CFormularContent changes the file layout and makes existing files unreadable.
template <std::size_t N> void ReadFloats(CArchiveReader& ar, float (&out)[N]) {
    for (float& f : out)
        f = ar.Float();
}
template <std::size_t N> void WriteFloats(CArchiveWriter& ar, const float (&in)[N]) {
    for (float f : in)
        ar.Float(f);
}

// The fields have no names or lengths in the file; their order and widths are the format. Any
// change must be made in WriteNumericBlock in the same place, or every later field is read from
// the wrong offset.
void ReadNumericBlock(CArchiveReader& ar, CFormularContent& d) {
    ReadFloats(ar, d.m_fMax);
    ReadFloats(ar, d.m_fMin);
    ReadFloats(ar, d.m_fDefault);
    ReadFloats(ar, d.m_fParamExtra);
    ReadFloats(ar, d.m_fHorizLine);
    for (int& w : d.m_nReserved1)
        w = ar.Int();
    ar.Bytes(d.m_byPeriods, sizeof d.m_byPeriods);
    d.m_bSystem = ar.Int();
    d.m_bCommon = ar.Int();
    d.m_bPassword = ar.Int();
    // One byte from here on, where the three flags before it take four bytes each.
    d.m_bMainChart = ar.Byte();
    d.m_byParamCount = ar.Byte();
    d.m_byExtra = ar.Byte();
    d.m_byStyle = ar.Byte();
    d.m_bInStrip = ar.Byte();
    ar.Bytes(d.m_byReserved2, sizeof d.m_byReserved2);
    d.m_byUseCurrentValue = ar.Byte();
    d.m_byDeploy = ar.Byte();
    ar.Bytes(d.m_byReserved3, sizeof d.m_byReserved3);
    d.m_nSaveMark = ar.Int();
    ar.Bytes(d.m_byReserved4, sizeof d.m_byReserved4);
}

// The password flag is a parameter rather than taken from d, so that an export can mark the
// written copy as protected while the definition stays const and unchanged.
void WriteNumericBlock(CArchiveWriter& ar, const CFormularContent& d, int bPassword) {
    WriteFloats(ar, d.m_fMax);
    WriteFloats(ar, d.m_fMin);
    WriteFloats(ar, d.m_fDefault);
    WriteFloats(ar, d.m_fParamExtra);
    WriteFloats(ar, d.m_fHorizLine);
    for (int w : d.m_nReserved1)
        ar.Int(w);
    ar.Bytes(d.m_byPeriods, sizeof d.m_byPeriods);
    ar.Int(d.m_bSystem);
    ar.Int(d.m_bCommon);
    ar.Int(bPassword);
    ar.Byte(d.m_bMainChart);
    ar.Byte(d.m_byParamCount);
    ar.Byte(d.m_byExtra);
    ar.Byte(d.m_byStyle);
    ar.Byte(d.m_bInStrip);
    ar.Bytes(d.m_byReserved2, sizeof d.m_byReserved2);
    ar.Byte(d.m_byUseCurrentValue);
    ar.Byte(d.m_byDeploy);
    ar.Bytes(d.m_byReserved3, sizeof d.m_byReserved3);
    ar.Int(d.m_nSaveMark);
    ar.Bytes(d.m_byReserved4, sizeof d.m_byReserved4);
}

// Must match WriteDrawStyle field by field. The block has no length of its own, so a mismatch
// would move the start of the period rows that follow it.
void ReadDrawStyle(CArchiveReader& ar, FormulaDrawStyle& s) {
    for (int& v : s.nStyle)
        v = ar.Int();
    for (COLORREF& c : s.clr)
        c = ar.DWord();
    for (int& v : s.nExtra)
        v = ar.Int();
    ReadFloats(ar, s.fValue);
    ar.Bytes(s.byTail, sizeof s.byTail);
}

void WriteDrawStyle(CArchiveWriter& ar, const FormulaDrawStyle& s) {
    for (int v : s.nStyle)
        ar.Int(v);
    for (COLORREF c : s.clr)
        ar.DWord(c);
    for (int v : s.nExtra)
        ar.Int(v);
    WriteFloats(ar, s.fValue);
    ar.Bytes(s.byTail, sizeof s.byTail);
}

// Called as soon as the count is known and before it serves as a loop bound over the parameter
// arrays. A larger count is treated as damage, not cut down.
void CheckParamCount(const CFormularContent& d) {
    if (d.m_byParamCount > FORMULA_MAX_PARAMS)
        throw ArchiveError{};
}

void ReadCurrentLayout(CArchiveReader& ar, CFormularContent& d) {
    ReadNumericBlock(ar, d);
    CheckParamCount(d);
    ar.Int(); // layout marker, not checked
    // Only the value 1 means that a draw style follows. Without one, m_pDrawStyle keeps what
    // CreateObject gave it.
    if (ar.Byte() == 1) {
        d.m_pDrawStyle = std::make_unique<FormulaDrawStyle>();
        ReadDrawStyle(ar, *d.m_pDrawStyle);
    }
    const int n = ar.Byte();
    // One byte allows up to 255 rows. Their full size is checked against the remaining bytes
    // before the list is resized for them.
    if (static_cast<std::size_t>(n) * sizeof(FLOAT11::fValue) > ar.Left())
        throw ArchiveError{};
    d.m_arrPeriodValue.resize(static_cast<std::size_t>(n));
    for (FLOAT11& row : d.m_arrPeriodValue)
        ReadFloats(ar, row.fValue);
    // The rows in the file are consumed even when their number does not fit, so that the texts
    // start at the right offset. A file with 0 rows for 3 parameters, which WriteCurrentLayout
    // produces when its table does not match, ends up here.
    if (n != d.m_byParamCount)
        d.ResetPeriodValues();
    // The current values are not part of the file. One that lies outside the range just read falls
    // back to the default: with minimum 1, maximum 100 and default 12, a current value of 0
    // becomes 12. Both limits themselves are allowed.
    for (int i = 0; i < d.m_byParamCount; ++i)
        if (d.m_fCurrentValue[i] > d.m_fMax[i] || d.m_fCurrentValue[i] < d.m_fMin[i])
            d.m_fCurrentValue[i] = d.m_fDefault[i];
    d.m_strName = ar.Text();
    d.m_strPassword = ar.Text();
    d.m_strDescription = ar.Text();
    d.m_strNotes = ar.Text();
    for (CString& name : d.m_strParamName)
        name = ar.Text();
    d.m_strFormula = ar.Text();
    d.m_strExplain = ar.Text();
    d.m_strLock1 = ar.Text();
    d.m_strLock2 = ar.Text();
    d.m_strExtra1 = ar.Text();
    d.m_strExtra2 = ar.Text();
    d.m_strGroup = ar.Text();
    d.m_strTerm = ar.Text();
    d.m_strLast = ar.Text();
    // The system flag and the periods are in the file twice, first in the numeric block. This
    // later copy wins.
    d.m_bSystem = ar.Int();
    ar.Bytes(d.m_byPeriods, sizeof d.m_byPeriods);
    // The number of languages is part of the format, since the file does not state it. Raising
    // FORMULA_LANGUAGES would make the reader run into the next definition.
    for (int k = 0; k < FORMULA_LANGUAGES; ++k) {
        d.m_strDescriptionLang[k] = ar.Text();
        d.m_strNotesLang[k] = ar.Text();
        d.m_strExplainLang[k] = ar.Text();
        d.m_strGroupLang[k] = ar.Text();
    }
}

// pPassword: the password the written copy carries in place of the definition's own (export with a password).
void WriteCurrentLayout(CArchiveWriter& ar, const CFormularContent& d, const CString* pPassword) {
    // A given password also forces the flag to 1, so that flag and password text agree in the
    // written copy.
    WriteNumericBlock(ar, d, pPassword ? 1 : d.m_bPassword);
    ar.Int(kLayoutMarker);
    ar.Byte(d.m_pDrawStyle ? 1 : 0);
    if (d.m_pDrawStyle)
        WriteDrawStyle(ar, *d.m_pDrawStyle);
    // A period table whose row count differs from the parameter count is not written. The row
    // count becomes 0, and the reader then resets the table.
    const bool bRows = d.m_arrPeriodValue.size() == d.m_byParamCount;
    ar.Byte(bRows ? d.m_byParamCount : 0);
    if (bRows)
        for (const FLOAT11& row : d.m_arrPeriodValue)
            WriteFloats(ar, row.fValue);
    ar.Text(d.m_strName);
    ar.Text(pPassword ? *pPassword : d.m_strPassword);
    ar.Text(d.m_strDescription);
    ar.Text(d.m_strNotes);
    for (const CString& name : d.m_strParamName)
        ar.Text(name);
    ar.Text(d.m_strFormula);
    ar.Text(d.m_strExplain);
    ar.Text(d.m_strLock1);
    ar.Text(d.m_strLock2);
    ar.Text(d.m_strExtra1);
    ar.Text(d.m_strExtra2);
    ar.Text(d.m_strGroup);
    ar.Text(d.m_strTerm);
    ar.Text(d.m_strLast);
    ar.Int(d.m_bSystem);
    ar.Bytes(d.m_byPeriods, sizeof d.m_byPeriods);
    for (int k = 0; k < FORMULA_LANGUAGES; ++k) {
        ar.Text(d.m_strDescriptionLang[k]);
        ar.Text(d.m_strNotesLang[k]);
        ar.Text(d.m_strExplainLang[k]);
        ar.Text(d.m_strGroupLang[k]);
    }
}

// Only read, never written: WriteFormulaFile uses the current layout, so a store loaded from this
// form is converted by the next save. Fields that this layout lacks keep the values from
// CreateObject.
void ReadOldLayout(CArchiveReader& ar, CFormularContent& d) {
    d.m_strLock1 = ar.Text();
    // Each parameter array has four slots in this layout, whatever m_byParamCount says, so all
    // four must be read to stay aligned.
    for (int i = 0; i < 4; ++i)
        d.m_fDefault[i] = ar.Float();
    d.m_strDescription = ar.Text();
    d.m_strFormula = ar.Text();
    d.m_strExplain = ar.Text();
    d.m_bMainChart = ar.Byte();
    d.m_bCommon = ar.Int();
    d.m_bPassword = ar.Int();
    d.m_bSystem = ar.Int();
    for (int i = 0; i < 4; ++i)
        d.m_fMax[i] = ar.Float();
    for (int i = 0; i < 4; ++i)
        d.m_fMin[i] = ar.Float();
    d.m_strName = ar.Text();
    for (int i = 0; i < 4; ++i)
        d.m_strParamName[i] = ar.Text();
    d.m_byParamCount = ar.Byte();
    CheckParamCount(d);
    d.m_strPassword = ar.Text();
    d.m_byExtra = ar.Byte();
    ReadFloats(ar, d.m_fHorizLine);
    d.m_strLock2 = ar.Text();
    for (int i = 0; i < 4; ++i)
        d.m_fParamExtra[i] = ar.Float();
}

// One object: null for a null object; throws ArchiveError on damage (the definition is dropped).
std::unique_ptr<CFormularContent> ReadObject(CArchiveReader& ar) {
    if (!ar.ObjectTag())
        return nullptr;
    // The definition is owned from the start, so an ArchiveError halfway through deletes it
    // instead of leaking it or letting it into a list.
    std::unique_ptr<CFormularContent> d(CFormularContent::CreateObject());
    // The object itself does not say which layout it has. The caller must set g_bCurrentLayout
    // from the file header before the first call.
    if (g_bCurrentLayout)
        ReadCurrentLayout(ar, *d);
    else
        ReadOldLayout(ar, *d);
    return d;
}

// The whole file, or false when it cannot be read (missing, unreadable, too large).
bool ReadWholeFile(const CString& strPath, std::vector<unsigned char>& data) {
    const std::string native = ResolvePathNative(strPath);
    std::error_code ec;
    // The size is asked for before any byte is read, and through the error_code form, so a missing
    // file gives false instead of an exception. An empty file passes and shows up as damage at the
    // first read.
    const std::uintmax_t size = std::filesystem::file_size(native, ec);
    if (ec || size > kMaxFileSize)
        return false;
    std::ifstream in(native, std::ios::binary);
    if (!in)
        return false;
    data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

bool WriteWholeFile(const CString& strPath, const std::vector<unsigned char>& data) {
    std::ofstream out(ResolvePathNative(strPath), std::ios::binary | std::ios::trunc);
    if (!out)
        return false;
    out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    // Closing flushes the buffer, so the check after it also catches errors that appear only then,
    // such as a full disk.
    out.close();
    return !out.fail();
}

bool HasFileExtension(const CString& strPath) {
    const std::u16string& s = strPath.str();
    // Only the part after the last slash counts: "a.b/export" has no extension and
    // "a.b/export.txt" has one.
    const std::size_t slash = s.find_last_of(u"/\\");
    return s.find(u'.', slash == std::u16string::npos ? 0 : slash + 1) != std::u16string::npos;
}

bool IsLocked(const CFormularContent& d) {
    return !d.m_strLock1.IsEmpty() || !d.m_strLock2.IsEmpty();
}

// The user name becomes a folder in the store path, so a name that is not a plain folder name must
// be refused before any path is built from it.
bool UserNameUsable(const FormulaStorePaths& paths) {
    return IsSafeFolderName(paths.strUser);
}

// Reads the objects of a store file after its header into the list; false on damage.
bool ReadStoreObjects(CArchiveReader& ar, int count, CFormulaList& list) {
    try {
        // A count larger than the data really holds ends in ArchiveError at the first missing tag.
        // Definitions added before that stay in the list.
        for (int i = 0; i < count; ++i) {
            std::unique_ptr<CFormularContent> d = ReadObject(ar);
            if (!d)
                continue;
            // Copied first, because the list takes the definition over in the next line and d is
            // null afterwards.
            const CString group = d->m_strGroup;
            list.PutFormula(d.release());
            AddFormulaToGroup(group, 0);
        }
    } catch (const ArchiveError&) {
        return false;
    }
    return true;
}

} // namespace

// ---- the formula list -------------------------------------------------------------------------------------------

CFormularContent* CFormulaList::GetAt(int i) const {
    return i >= 0 && i < GetCount() ? m_items[static_cast<std::size_t>(i)].get() : nullptr;
}

// The pointer still belongs to the list and becomes invalid once that definition is replaced or
// removed.
CFormularContent* CFormulaList::FindFormula(const CString& strName) const {
    for (const auto& p : m_items)
        if (p->m_strName == strName)
            return p.get();
    return nullptr;
}

void CFormulaList::AddFormula(CFormularContent* pDefinition) {
    // This test must come before ownership is taken. Otherwise two owners would hold the same
    // object, and the removal by name below would delete it while it is being added.
    if (!pDefinition || std::any_of(m_items.begin(), m_items.end(),
                                    [&](const std::unique_ptr<CFormularContent>& p) { return p.get() == pDefinition; }))
        return; // a definition the list already holds stays where it is
    std::unique_ptr<CFormularContent> owned(pDefinition);
    std::erase_if(m_items,
                  [&](const std::unique_ptr<CFormularContent>& p) { return p->m_strName == pDefinition->m_strName; });
    // A replacement goes to the end instead of taking the old place: adding a new A to A, B, C
    // gives B, C, A.
    m_items.push_back(std::move(owned));
}

void CFormulaList::TransferTo(CFormulaList& target) {
    // AddFormula keeps names unique in the target. The released slots are left null here until the
    // clear below removes them.
    for (auto& p : m_items)
        target.AddFormula(p.release());
    m_items.clear();
}

// Matches by name, not by address, so a definition from another list can be passed. If it is this
// list's own object, it is deleted here and the caller must not use it again.
bool CFormulaList::RemoveFormula(const CFormularContent* pDefinition) {
    if (!pDefinition)
        return false;
    const CString name = pDefinition->m_strName;
    auto it = std::find_if(m_items.begin(), m_items.end(),
                           [&](const std::unique_ptr<CFormularContent>& p) { return p->m_strName == name; });
    if (it == m_items.end())
        return false;
    m_items.erase(it);
    return true;
}

// ---- the store file ---------------------------------------------------------------------------------------------

int GetFormulaFileVersion() {
    return g_nFileVersion;
}

int CheckFormulaFileVersion(const FormulaStorePaths& paths) {
    // Set before any check, so later saves use version 2 whatever this call returns.
    g_nFileVersion = 2;
    if (!UserNameUsable(paths))
        return 1;
    std::vector<unsigned char> data;
    // Nothing here catches ArchiveError, so a file too short for the version word must be turned
    // away before it is read.
    if (!ReadWholeFile(paths.UserPath(), data) || data.size() < 4)
        return 1;
    CArchiveReader ar(std::move(data));
    return ar.Int() < 2 ? 1 : 0;
}

BOOL WriteFormulaFile(const CString& strPath, const std::vector<const CFormularContent*>& definitions, int nVersion) {
    CArchiveWriter ar;
    ar.Int(nVersion);
    ar.Int(kCurrentLayoutMark);
    // The count stands in front of the objects, so a first pass counts them. Its condition must
    // stay the exact opposite of the skip test in the second pass, or the count would not match
    // what follows.
    int count = 0;
    for (const CFormularContent* d : definitions)
        if (d && d->m_nSaveMark != FORMULA_SAVE_MARK_SKIP)
            ++count;
    ar.Int(count);
    for (const CFormularContent* d : definitions) {
        if (!d || d->m_nSaveMark == FORMULA_SAVE_MARK_SKIP)
            continue;
        ar.ObjectTag();
        WriteCurrentLayout(ar, *d, nullptr);
    }
    return WriteWholeFile(strPath, ar.Data()) ? TRUE : FALSE;
}

namespace {

// Missing also covers files that cannot be read or are too large. Keeping Damaged apart lets
// LoadSaveFormulas decide whether the backup is worth trying.
enum class ReadResult { Missing, Complete, Damaged };

ReadResult ReadStoreFile(const CString& strPath, CFormulaList& list) {
    std::vector<unsigned char> data;
    if (!ReadWholeFile(strPath, data))
        return ReadResult::Missing;
    g_bCurrentLayout = false;
    CArchiveReader ar(std::move(data));
    bool bOk = true;
    try {
        ar.Int(); // version, ignored
        // In the old layout this is the count itself, as in version, 37, objects. The current
        // layout has version, -1, 37, objects, so the real count is one word further on.
        int count = ar.Int();
        if (count == kCurrentLayoutMark) {
            g_bCurrentLayout = true;
            count = ar.Int();
        }
        // Group list 0 starts afresh with each file, and ReadStoreObjects adds the group of each
        // definition it reads.
        GetFormulaGroupList(0).assign(1, AllGroupStoredName());
        bOk = ReadStoreObjects(ar, count, list);
    } catch (const ArchiveError&) {
        bOk = false;
    }
    g_bCurrentLayout = false;
    if (!bOk)
        WriteLog(1, u"formula store: %s is damaged; the definitions before the damage were kept", strPath);
    return bOk ? ReadResult::Complete : ReadResult::Damaged;
}

} // namespace

BOOL ReadFormulaFile(const CString& strPath, CFormulaList& list) {
    return ReadStoreFile(strPath, list) != ReadResult::Missing ? TRUE : FALSE;
}

void LoadSaveFormulas(BOOL bLoad, CFormulaList& list, const FormulaStorePaths& paths) {
    g_bCurrentLayout = false;
    if (!UserNameUsable(paths)) {
        WriteLog(1, u"formula store: the user name is not a usable folder name; nothing %s",
                 bLoad ? CString(u"loaded") : CString(u"saved"));
        return;
    }
    const CString userPath = paths.UserPath();
    const bool bUserFile = PathFileExists(userPath) != FALSE;
    if (bLoad && !bUserFile) {
        ReadStoreFile(paths.FallbackPath(), list);
    } else if (bLoad) {
        // A damaged store file gives way to a complete backup left by a save that could not finish.
        CFormulaList fromUser;
        CFormulaList* pChosen = &fromUser;
        CFormulaList fromBackup;
        // The backup is opened only when the user's file is damaged, and chosen only when it reads
        // completely. Separate lists keep definitions of the two files from being mixed.
        if (ReadStoreFile(userPath, fromUser) == ReadResult::Damaged &&
            ReadStoreFile(paths.BackupPath(), fromBackup) == ReadResult::Complete) {
            WriteLog(1, u"formula store: the damaged store file was replaced by its backup");
            pChosen = &fromBackup;
        }
        pChosen->TransferTo(list);
    } else if (list.GetCount() > 0) {
        // Reached only with a list that is not empty, so saving an empty list leaves the existing
        // file alone.
        std::vector<const CFormularContent*> all;
        for (int i = 0; i < list.GetCount(); ++i)
            all.push_back(list.GetAt(i));
        const CString backup = paths.BackupPath();
        // The new content goes to the backup name first, so a failed write cannot harm the store
        // file.
        if (!WriteFormulaFile(backup, all, g_nFileVersion)) {
            OutputDebugString(u"FormularContent: open backfile fail.\n");
            WriteLog(1, u"formula store: the backup file could not be written; the store file is unchanged");
            std::error_code ec;
            std::filesystem::remove(ResolvePathNative(backup), ec);
            return;
        }
        std::error_code ec;
        // Puts the finished backup in the store file's place in one step. If that fails, the
        // complete backup stays on disk, where a later load can pick it up if the store file turns
        // out to be damaged.
        std::filesystem::rename(ResolvePathNative(backup), ResolvePathNative(userPath), ec);
        if (ec)
            WriteLog(1, u"formula store: the backup could not replace the store file (%S)", ec.message().c_str());
    }
    g_bCurrentLayout = false;
    if (bLoad) {
        // Loading the user's own file makes later saves write version 2.
        if (bUserFile)
            CheckFormulaFileVersion(paths);
        // Runs even when no file could be read, so that the group table always follows from the
        // list as it now stands.
        RebuildFormulaGroupList(list);
    }
}

// ---- groups -----------------------------------------------------------------------------------------------------

std::vector<CString>& GetFormulaGroupList(int k) {
    // An index out of range is moved to the nearest list, -1 to 0 and 9 to 3, whereas the add and
    // remove functions below ignore it.
    return g_groups[std::clamp(k, 0, FORMULA_GROUP_LISTS - 1)];
}

void AddFormulaToGroup(const CString& strName, int k) {
    if (strName.IsEmpty() || k < 0 || k >= FORMULA_GROUP_LISTS)
        return;
    std::vector<CString>& group = g_groups[k];
    if (std::find(group.begin(), group.end(), strName) != group.end())
        return;
    // Goes in before the first entry that compares higher by UTF-16 code units, or at the end: MA
    // lands between KDJ and RSI. The order does not depend on the language.
    auto it =
        std::find_if(group.begin(), group.end(), [&](const CString& entry) { return entry.str() > strName.str(); });
    group.insert(it, strName);
}

void RemoveFormulaFromGroup(const CString& strName, int k) {
    if (strName.IsEmpty() || k < 0 || k >= FORMULA_GROUP_LISTS)
        return;
    // Changes only the table. Definitions keep their group text, so a rebuild brings a name in
    // list 0 back while any definition still uses it.
    std::erase(g_groups[k], strName);
}

void RebuildFormulaGroupList(CFormulaList& list) {
    g_groups[0].assign(1, AllGroupStoredName());
    for (int i = 0; i < list.GetCount(); ++i) {
        CFormularContent* d = list.GetAt(i);
        // The first language slot is overwritten with the plain texts, so edits made only in slot
        // 0 are lost when the list is rebuilt.
        d->m_strDescriptionLang[0] = d->m_strDescription;
        d->m_strNotesLang[0] = d->m_strNotes;
        d->m_strExplainLang[0] = d->m_strExplain;
        d->m_strGroupLang[0] = d->m_strGroup;
        AddFormulaToGroup(d->m_strGroup, 0);
    }
}

// ---- import and export ------------------------------------------------------------------------------------------

bool ImportFormulasAsk(const CString& strPath, BOOL bInStrip, BOOL bAsk, CFormulaList& list,
                       IFormulaClashAsker* pAsker) {
    std::vector<unsigned char> data;
    if (!ReadWholeFile(strPath, data)) {
        if (bAsk)
            FormulaMessageBox(strPath + FormulaResText(FORMULA_TEXT_IMPORT_OPEN_FAILED), 0);
        return false;
    }
    CArchiveReader ar(std::move(data));
    int imported = 0;
    // Separate from bAsk, because the answer "replace all" switches the questions off for the rest
    // of this import.
    bool bAsking = bAsk != FALSE;
    try {
        // An export file starts with the count and a reserved word. It has no version and no
        // layout mark, so its definitions are always read in the current layout.
        const int count = ar.Int();
        ar.Int(); // reserved
        g_bCurrentLayout = count > 0;
        for (int i = 0; i < count; ++i) {
            std::unique_ptr<CFormularContent> d = ReadObject(ar);
            if (!d)
                continue;
            d->m_bCommon = 0;
            if (bInStrip)
                d->m_bInStrip = 1;
            if (bAsking && list.FindFormula(d->m_strName)) {
                const int answer = pAsker ? pAsker->AskClash(d->m_strName) : FORMULA_CLASH_REPLACE;
                // Skipping deletes the definition just read, as d still owns it. Stopping does the
                // same but keeps those imported earlier.
                if (answer == FORMULA_CLASH_SKIP)
                    continue;
                if (answer == FORMULA_CLASH_REPLACE_ALL)
                    bAsking = false;
                else if (answer != FORMULA_CLASH_REPLACE)
                    break; // stop, or the dialog closed
            }
            list.AddFormula(d.release());
            ++imported;
        }
    } catch (const ArchiveError&) {
        // What was imported before the damage stays in the list, so the message with the number
        // imported can still follow this one.
        WriteLog(1, u"formula import: %s is damaged after %d definitions", strPath, imported);
        FormulaMessageBox(FormulaResText(FORMULA_TEXT_IMPORT_DAMAGED), 0);
    }
    // ReadStoreFile and this function set the flag themselves before reading objects, so the value
    // left here does not decide how the next file is read.
    g_bCurrentLayout = true;
    if (imported == 0)
        return false;
    CString text;
    text.Format(u"%s%d%s!", FormulaResText(FORMULA_TEXT_IMPORTED_1), imported, FormulaResText(FORMULA_TEXT_IMPORTED_2));
    FormulaMessageBox(text, 0);
    return true;
}

bool ImportExportFnc(const CString& strPath, BOOL bSetPassword, const CString& strPassword,
                     const std::vector<CFormularContent*>* pList1, const std::vector<CFormularContent*>* pList2,
                     const std::vector<CFormularContent*>* pList3) {
    const std::vector<CFormularContent*>* lists[3] = {pList1, pList2, pList3};
    // Counts locked definitions as well, so that the comparison after writing shows whether some
    // were left out.
    std::size_t total = 0;
    for (const auto* pList : lists)
        if (pList)
            total += pList->size();
    if (total == 0)
        return false;
    CString path = strPath;
    if (!HasFileExtension(path))
        path += u".fnc";
    if (PathFileExists(path)) {
        const int answer = FormulaMessageBox(path + FormulaResText(FORMULA_TEXT_EXPORT_EXISTS), kFlagsYesNoQuestion);
        if (answer != kAnswerFirstButton && answer != kAnswerYes)
            return false;
    }
    g_bCurrentLayout = true;
    std::vector<const CFormularContent*> written;
    for (const auto* pList : lists)
        if (pList)
            for (const CFormularContent* d : *pList)
                if (d && !IsLocked(*d))
                    written.push_back(d);
    CArchiveWriter ar;
    // The count is taken after filtering and must equal the number of objects written below.
    ar.Int(static_cast<int>(written.size()));
    ar.Int(0);
    for (const CFormularContent* d : written) {
        ar.ObjectTag();
        // Only the copy in the file gets the password: the user's own definition stays unprotected.
        const bool bProtectCopy = bSetPassword && !d->m_bPassword;
        WriteCurrentLayout(ar, *d, bProtectCopy ? &strPassword : nullptr);
    }
    if (!WriteWholeFile(path, ar.Data())) {
        WriteLog(1, u"formula export: %s could not be written", path);
        return false;
    }
    if (written.size() < total)
        FormulaMessageBox(FormulaResText(FORMULA_TEXT_EXPORT_LOCKED), 0);
    CString text;
    text.Format(u"%s%d%s", FormulaResText(FORMULA_TEXT_EXPORTED_1), static_cast<int>(written.size()),
                FormulaResText(FORMULA_TEXT_EXPORTED_2));
    FormulaMessageBox(text, 0);
    // False when every definition was locked, even though the file itself was written.
    return !written.empty();
}
