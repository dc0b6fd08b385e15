/*
 * Reads formula definitions from a text of [NAME] blocks with key=value lines and appends one
 * CFormularContent per block to the caller's list. A block is filled while its lines are read and
 * is completed and handed over only when the next header or the end of the text is reached,
 * because the defaults depend on everything given in it. Parsing stops at the first bad line with
 * a message holding its number. Blocks completed before that line stay in the list, while the one
 * being read is discarded.
 */
#include "formula/FormulaSource.h"

#include <algorithm>
#include <cstdlib>

#include "platform/Encoding.h"

namespace {

// Carriage returns count as blanks, so lines ending in CR LF parse like those ending in LF.
std::string_view Trim(std::string_view s) {
    const auto notBlank = [](char c) { return c != ' ' && c != '\t' && c != '\r'; };
    while (!s.empty() && !notBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && !notBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

// Empty parts are kept, which lets callers check the count: "a,,b" gives three parts, and an empty
// text gives one empty part.
std::vector<std::string_view> SplitCommas(std::string_view s) {
    std::vector<std::string_view> parts;
    for (;;) {
        const std::size_t comma = s.find(',');
        parts.push_back(Trim(s.substr(0, comma)));
        if (comma == std::string_view::npos)
            return parts;
        s.remove_prefix(comma + 1);
    }
}

// Succeeds only if the whole text is a number, so "1.5x" fails. The copy supplies the terminating
// zero that strtof needs and a view does not guarantee.
bool ParseFloat(std::string_view s, float& value) {
    const std::string text(s);
    char* end = nullptr;
    value = std::strtof(text.c_str(), &end);
    return !text.empty() && end == text.c_str() + text.size();
}

// Completes a parsed definition: its horizontal lines unset beyond those given, its per-period values and
// current values from the defaults.
void Finish(CFormularContent& d, int nLines) {
    for (int i = nLines; i < FORMULA_HORIZ_LINES; ++i)
        d.m_fHorizLine[i] = FORMULA_NO_LINE;
    d.ResetPeriodValues();
    std::copy(std::begin(d.m_fDefault), std::end(d.m_fDefault), d.m_fCurrentValue);
    // The language variants start as copies of the plain texts, so this has to run after the
    // block's last line.
    for (int k = 0; k < FORMULA_LANGUAGES; ++k) {
        d.m_strDescriptionLang[k] = d.m_strDescription;
        d.m_strExplainLang[k] = d.m_strExplain;
        d.m_strGroupLang[k] = d.m_strGroup;
    }
}

} // namespace

BOOL ParseFormulaSource(std::string_view text, std::vector<std::unique_ptr<CFormularContent>>& out, CString& strError) {
    std::unique_ptr<CFormularContent> d;
    int nLines = 0;
    int lineNo = 0;
    auto fail = [&](const char16_t* what) {
        strError.Format(u"line %d: %s", lineNo, what);
        return FALSE;
    };
    auto flush = [&]() {
        // Nothing is pending before the first header. Moving d out leaves it null, so a definition
        // is not added twice.
        if (d) {
            Finish(*d, nLines);
            out.push_back(std::move(d));
        }
        nLines = 0;
    };
    while (!text.empty()) {
        ++lineNo;
        const std::size_t eol = text.find('\n');
        const std::string_view line = Trim(text.substr(0, eol));
        text.remove_prefix(eol == std::string_view::npos ? text.size() : eol + 1);
        if (line.empty() || line.front() == '#')
            continue;
        if (line.front() == '[') {
            // The length test rejects "[]", which has no name between the brackets.
            if (line.back() != ']' || line.size() < 3)
                return fail(u"a definition name is written [NAME]");
            flush();
            d = std::make_unique<CFormularContent>();
            d->m_strName = Utf8ToCString(line.substr(1, line.size() - 2));
            d->m_strTerm = u"中期";
            continue;
        }
        // Only the first equals sign separates, so a value may contain more: "formula=A:=1" has
        // the value "A:=1".
        const std::size_t eq = line.find('=');
        if (!d || eq == std::string_view::npos)
            return fail(u"key=value expected inside a [NAME] block");
        const std::string_view key = Trim(line.substr(0, eq));
        const std::string_view value = Trim(line.substr(eq + 1));
        const CString wide = Utf8ToCString(value);
        if (key == "description") {
            d->m_strDescription = wide;
        } else if (key == "explain") {
            d->m_strExplain = wide;
        } else if (key == "group") {
            d->m_strGroup = wide;
        } else if (key == "term") {
            d->m_strTerm = wide;
        } else if (key == "main") {
            d->m_bMainChart = value == "1" ? 1 : 0;
        } else if (key == "common") {
            d->m_bCommon = value == "1" ? 1 : 0;
        } else if (key == "formula") {
            // Repeated formula lines are joined in order with nothing put between them; each has
            // lost its outer blanks.
            d->m_strFormula += wide;
        } else if (key == "param") {
            const std::vector<std::string_view> parts = SplitCommas(value);
            const int i = d->m_byParamCount;
            if (i >= FORMULA_MAX_PARAMS)
                return fail(u"more than eight parameters");
            // The numbers go straight into slot i, but the slot counts as a parameter only once
            // m_byParamCount is raised below.
            if (parts.size() != 4 || parts[0].empty() || !ParseFloat(parts[1], d->m_fMin[i]) ||
                !ParseFloat(parts[2], d->m_fMax[i]) || !ParseFloat(parts[3], d->m_fDefault[i]))
                return fail(u"param=NAME,MIN,MAX,DEFAULT expected");
            if (d->m_fDefault[i] < d->m_fMin[i] || d->m_fDefault[i] > d->m_fMax[i])
                return fail(u"a parameter's default lies outside its limits");
            d->m_strParamName[i] = Utf8ToCString(parts[0]);
            d->m_byParamCount = static_cast<BYTE>(i + 1);
        } else if (key == "lines") {
            const std::vector<std::string_view> parts = SplitCommas(value);
            // Checked before the loop writes, so nLines stays within the array. A second lines
            // entry starts again from slot 0 and replaces the first.
            if (parts.size() > FORMULA_HORIZ_LINES)
                return fail(u"more than seven horizontal lines");
            nLines = 0;
            for (std::string_view part : parts)
                if (!ParseFloat(part, d->m_fHorizLine[nLines++]))
                    return fail(u"a horizontal line is a number");
        } else {
            return fail(u"unknown key");
        }
    }
    // The last block has no following header to complete it.
    flush();
    return TRUE;
}
