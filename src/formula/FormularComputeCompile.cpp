// The formula compiler: statements, tokens, declarations, draw styles, the syntax check and the conversion of
// each statement to postfix.

#include <algorithm>
#include <charconv>
#include <climits>
#include <new>
#include <string>

#include "formula/FormulaNumbers.h"
#include "formula/FormulaTables.h"
#include "formula/FormulaText.h"
#include "formula/FormularCompute.h"
#include "formula/FormularContent.h"

namespace {

// The bound 9499 lies just past the last draw style, so data series, variables, output lines,
// constants, draw texts and temporaries count as operands. The zero series sits below the styles
// and needs its own test.
bool IsOperand(int t) {
    return t >= 9499 || t == FT_ZERO;
}
// The range runs on through the quoted references: with at most 99 of them, 8800 + 98 gives 8898.
bool IsFunction(int t) {
    return t >= FT_FUNC_FIRST && t <= 8898;
}
bool IsStyle(int t) {
    return t >= FT_STYLE_FIRST && t <= FT_STYLE_LAST;
}

// Value of a number literal: the longest leading decimal number ("1.2.3" reads 1.2; "." reads 0).
double ParseNumber(const std::u16string& text) {
    std::string narrow;
    narrow.reserve(text.size());
    for (char16_t ch : text)
        narrow.push_back(static_cast<char>(ch));
    double value = 0.0;
    // std::from_chars ignores the locale, so "." is the decimal point on every machine. It stops
    // at the first character that no longer fits. A literal too large or too small for a double
    // comes back with an error code and reads 0, like one without digits.
    const auto result = std::from_chars(narrow.data(), narrow.data() + narrow.size(), value);
    if (result.ec != std::errc())
        return 0.0;
    return value;
}

// Indexed by colour code minus FT_COLOR_FIRST, so the order of the entries is tied to the codes
// 9100 to 9109 in the keyword table. FinishStatement tests that range before it indexes.
const COLORREF kNamedColors[] = {
    RGB(255, 0, 0),   RGB(0, 255, 0), RGB(0, 0, 255),     RGB(255, 255, 0), RGB(255, 100, 0),
    RGB(255, 0, 255), RGB(0, 0, 0),   RGB(255, 255, 255), RGB(255, 0, 255), RGB(0, 255, 255),
};

} // namespace

int IsPeriodName(const CString& strName) {
    CString name(strName);
    name.MakeLower();
    static const struct {
        const char16_t* psz;
        int nPeriod;
    } kPeriods[] = {{u"hsdata", 25}, {u"min1", 35}, {u"min5", 1}, {u"min15", 2}, {u"min30", 3},
                    {u"min60", 4},   {u"day", 5},   {u"week", 6}, {u"month", 7}, {u"year", 8}};
    for (const auto& period : kPeriods)
        if (name == period.psz)
            return period.nPeriod;
    return 0;
}

// "color" and six hex digits (the name in lower case): a colour written as blue, green and red pairs.
bool IsColorName(const CString& name) {
    // Only lower-case letters match: "colorff8000" is a colour, "colorFF8000" is not. ParseHexPair
    // relies on this test, since its arithmetic gives 10 to 15 only for "a" to "f".
    const std::u16string& s = name.str();
    const auto hex = [](char16_t ch) { return (ch >= u'0' && ch <= u'9') || (ch >= u'a' && ch <= u'f'); };
    return s.size() == 11 && s.starts_with(u"color") && std::all_of(s.begin() + 5, s.end(), hex);
}

// The constant 87 maps "a" (code 97) to 10, so "1f" gives 16 x 1 + 15 = 31. The characters are not
// checked here.
int ParseHexPair(char16_t chFirst, char16_t chSecond) {
    auto value = [](char16_t ch) { return (ch >= u'0' && ch <= u'9') ? ch - u'0' : static_cast<int>(ch) - 87; };
    return 16 * value(chFirst) + value(chSecond);
}

// Sets the error text and hands the index back, so a caller can report and leave in one return
// statement. The compile steps use -1 for success and an index from 0 up for a fault.
// CompileStatement returns a character offset in the statement, while CheckSyntax, CheckOperands
// and ToPostfix return a token index; Compile converts both.
int CFormularComputeParent::Fail(int nText, int nIndex) {
    m_nErrorText = nText;
    m_strError = FormulaResText(nText);
    return nIndex;
}

void CFormularComputeParent::RecordToken(int nClass, int nPos) {
    // Past the record limit tokens are dropped silently: the colouring ends early but the compile
    // goes on.
    if (!m_bRecordTokens || m_nTokenCount >= FORMULA_MAX_TOKEN_RECORDS)
        return;
    if (m_arrTokens.empty())
        m_arrTokens.reserve(256);
    m_arrTokens.push_back(FormulaTokenRecord{nClass, nPos});
    m_nTokenCount = static_cast<int>(m_arrTokens.size());
}

// Appends a token of the statement; FALSE when the statement is longer than the token table.
int CFormularComputeParent::PushToken(int nCode, int nPos) {
    // m_infix and m_infixPos run in parallel, and m_nStmtTokens follows their length while a
    // statement is read. Code that adds or removes a token must change both lists alike, or a
    // later fault is reported at the wrong character.
    if (static_cast<int>(m_infix.size()) >= FORMULA_MAX_TOKENS)
        return FALSE;
    m_infix.push_back(nCode);
    m_infixPos.push_back(nPos);
    ++m_nStmtTokens;
    return TRUE;
}

// Reserves the next output line and enters its name into the name map, where a repeated name then
// points to the newest line. The count is raised last, so a failed allocation leaves the line
// uncounted; Compile catches the exception. A full table gives FALSE and changes nothing.
int CFormularComputeParent::DeclareLine(const CString& strName, int& nCode) {
    if (m_nLineCount >= FORMULA_MAX_LINES)
        return FALSE;
    const int n = m_nLineCount;
    if (!AllocNoValues(m_line[n], m_lineState[n]))
        throw std::bad_alloc();
    m_line[n].ResetAttributes();
    m_strLineName[n] = strName;
    nCode = FT_LINE + n;
    m_nameMap[strName.str()] = nCode;
    ++m_nLineCount;
    return TRUE;
}

// Cuts the text at semicolons and takes each statement through tokens, syntax check and postfix
// before it reads the next, so a name is known only from its declaration on. Declarations and
// constants are not cleared here, because parameters are declared before the compile. With no rows
// it returns at once and leaves m_nErrorPos as it was.
void CFormularComputeParent::Compile() {
    if (m_nRows <= 0)
        return;
    m_nErrorPos = -1;
    m_nErrorText = 0;
    m_nErrorNameLength = 0;
    m_postfix.clear();
    m_stack.clear();
    m_nCurStatement = -1;
    m_arrTokens.clear();
    m_nTokenCount = 0;
    try {
        const std::u16string& text = m_strText.str();
        const int length = static_cast<int>(text.size());
        int start = 0;
        for (int i = 0; i < length; ++i) {
            const bool bSemicolon = text[static_cast<std::size_t>(i)] == u';';
            // A semicolon directly at the start of a statement is a fault, as in ";;". A statement
            // of blanks passes, and so does one semicolon at the end of the text.
            if (bSemicolon && i == start) {
                m_nErrorPos = Fail(FORMULA_TEXT_SYNTAX, i);
                return;
            }
            // A statement ends at a semicolon or at the last character, which then belongs to it.
            // In "a:close;b:open" the first covers characters 0 to 6, and the second starts at 8
            // and ends with the text at 13.
            if (!bSemicolon && i != length - 1)
                continue;
            const int end = bSemicolon ? i : i + 1;
            const CString statement(std::u16string_view(text).substr(static_cast<std::size_t>(start),
                                                                     static_cast<std::size_t>(end - start)));
            // Set before the call because CompileStatement adds it to its own offsets when it
            // records tokens for the editor.
            m_nStmtStart = start;
            int r = CompileStatement(statement);
            if (r != -1) {
                m_nErrorPos = start + r;
                // These two messages name the unknown word, so they are built again here, where
                // its position in the whole text is known.
                if (m_nErrorText == FORMULA_TEXT_UNKNOWN_FUNCTION || m_nErrorText == FORMULA_TEXT_UNKNOWN_NAME)
                    m_strError = FormulaUnknownNameText(m_nErrorText, m_strText, m_nErrorPos, m_nErrorNameLength);
                return;
            }
            r = CheckSyntax();
            if (r != -1) {
                // Here r is a token index, and m_infixPos turns it into a character offset. The
                // two tokens FinishStatement puts before an unnamed statement have offset 0 and so
                // point to the statement's start.
                m_nErrorPos = start + m_infixPos[static_cast<std::size_t>(r)];
                return;
            }
            m_stack.clear();
            if (!m_infix.empty()) {
                r = ToPostfix(0, static_cast<int>(m_infix.size()) - 1);
                if (r != -1) {
                    m_nErrorPos = start + m_infixPos[static_cast<std::size_t>(r)];
                    return;
                }
            }
            // The postfix lists of the statements are joined into one, so the limit holds for
            // their sum and is tested before the stack is emptied into it.
            if (m_postfix.size() + m_stack.size() > static_cast<std::size_t>(FORMULA_MAX_TOKENS)) {
                m_nErrorPos = Fail(FORMULA_TEXT_SYNTAX, start);
                return;
            }
            // ToPostfix pushes an operator before its operands, and popping reverses that. For
            // "a-b" the stack gets "-", a, b and the list gets b, a, "-": the right operand comes
            // first and the operator last.
            while (!m_stack.empty())
                m_postfix.push_back(Pop());
            start = i + 1;
        }
        // Run after the last statement so that it covers unnamed outputs too, which may carry the
        // definition's name. The fault is placed at index 0, not at the name. Variables are not
        // tested.
        for (int n = 0; n < m_nLineCount; ++n) {
            if (IsPeriodName(m_strLineName[n]) != 0) {
                m_nErrorPos = Fail(FORMULA_TEXT_PERIOD_NAME, 0);
                return;
            }
        }
    } catch (const std::bad_alloc&) {
        // Exhausted memory is reported as a syntax fault at index 0, so the caller sees a failed
        // compile instead of an exception.
        m_nErrorPos = Fail(FORMULA_TEXT_SYNTAX, 0);
    }
}

int CFormularComputeParent::CompileStatement(const CString& strStatement) {
    const int nStart = m_nStmtStart;
    m_infix.clear();
    m_infixPos.clear();
    m_nStmtTokens = 0;
    const std::u16string& s = strStatement.str();
    const int n = static_cast<int>(s.size());
    auto at = [&](int k) { return s[static_cast<std::size_t>(k)]; };
    // Takes the last token off so that an operator can look at what stands before it. Code 0 is no
    // token and means the statement has none yet. Callers put the token back unless they merge it
    // with the operator.
    auto popPrev = [&](int& nCode, int& nPos) {
        nCode = 0;
        nPos = 0;
        if (m_infix.empty())
            return;
        nCode = m_infix.back();
        nPos = m_infixPos.back();
        m_infix.pop_back();
        m_infixPos.pop_back();
        --m_nStmtTokens;
    };

    int i = 0;
    while (i < n) {
        const char16_t ch = at(i);
        switch (FormulaCharClass(ch)) {
        case FORMULA_CHAR_BRACE:
            return Fail(FORMULA_TEXT_SYNTAX, i);
        case FORMULA_CHAR_BLANK:
            ++i;
            break;
        case FORMULA_CHAR_NUMBER: {
            int j = i;
            bool bDot = false;
            // Digits and dots form one run, and a dot anywhere makes it a float constant. "15"
            // goes to the integer table and "15." to the float table. Equal literals are not
            // shared: "1+1" uses two integer slots.
            while (j < n && FormulaCharClass(at(j)) == FORMULA_CHAR_NUMBER) {
                bDot = bDot || at(j) == u'.';
                ++j;
            }
            if (j - i > FORMULA_MAX_NUMBER_LEN)
                return Fail(FORMULA_TEXT_SYNTAX, i);
            const double value = ParseNumber(s.substr(static_cast<std::size_t>(i), static_cast<std::size_t>(j - i)));
            int nCode;
            if (bDot) {
                if (m_nFloatCount >= FORMULA_MAX_FLOATS)
                    return Fail(FORMULA_TEXT_TOO_MANY_FLOATS, i);
                m_fConst[m_nFloatCount] = static_cast<float>(value);
                nCode = FT_FLOAT + m_nFloatCount++;
            } else {
                if (m_nIntCount >= FORMULA_MAX_INTS)
                    return Fail(FORMULA_TEXT_TOO_MANY_INTS, i);
                m_nIntConst[m_nIntCount] = IntPart(value);
                nCode = FT_INT + m_nIntCount++;
            }
            if (!PushToken(nCode, i))
                return Fail(FORMULA_TEXT_SYNTAX, i);
            RecordToken(FORMULA_TOKEN_NUMBER, nStart + i);
            i = j;
            break;
        }
        case FORMULA_CHAR_NAME: {
            int j = i;
            // Number characters may follow the first one, so "ma5" is a single name; so is "a.b",
            // since the dot is in the number class.
            while (j < n) {
                const int cls = FormulaCharClass(at(j));
                if (cls != FORMULA_CHAR_NAME && cls != FORMULA_CHAR_NUMBER)
                    break;
                ++j;
            }
            const CString name(
                std::u16string_view(s).substr(static_cast<std::size_t>(i), static_cast<std::size_t>(j - i)));
            // Blanks are skipped for the look ahead only, so "x :close" declares x just as
            // "x:close" does. The main loop still goes on from j.
            int k = j;
            while (k < n && FormulaCharClass(at(k)) == FORMULA_CHAR_BLANK)
                ++k;
            const bool bColonNext = k < n && at(k) == u':';
            int nCode = 0;
            int nClass = FORMULA_TOKEN_KNOWN;
            // Known names are looked up first, so a keyword that begins with "color" wins over a
            // colour literal. A declared name cannot be declared again. A keyword before a colon
            // passes here and is refused when the colon is read.
            if (IsKnownName(name, nCode)) {
                if (m_nStmtTokens == 0 && bColonNext && nCode >= FT_VARIABLE)
                    return Fail(FORMULA_TEXT_NAME_DECLARED, i);
            } else if (m_nStmtTokens == 0 && bColonNext) {
                if (name.GetLength() > FORMULA_MAX_NAME_LEN)
                    return Fail(FORMULA_TEXT_NAME_TOO_LONG, i);
                if (k == n - 1)
                    return Fail(FORMULA_TEXT_COLON_AT_END, k);
                // The colon is not the last character, so the next one can be read. "=" right
                // behind it makes a variable, anything else an output line. The name enters the
                // map before the right side is read, so the statement can refer to its own name.
                if (at(k + 1) == u'=') {
                    if (m_nVarCount >= FORMULA_MAX_VARIABLES)
                        return Fail(FORMULA_TEXT_TOO_MANY_VARIABLES, i);
                    const int v = m_nVarCount;
                    if (!AllocNoValues(m_var[v], m_varState[v]))
                        throw std::bad_alloc();
                    m_var[v].ResetAttributes();
                    m_strVarName[v] = name;
                    nCode = FT_VARIABLE + v;
                    m_nameMap[name.str()] = nCode;
                    ++m_nVarCount;
                } else if (!DeclareLine(name, nCode)) {
                    return Fail(FORMULA_TEXT_TOO_MANY_LINES, i);
                }
                nClass = FORMULA_TOKEN_DECLARED;
            } else if (IsColorName(name)) {
                if (m_nColorCount >= FORMULA_MAX_COLORS)
                    return Fail(FORMULA_TEXT_SYNTAX, i);
                m_strColor[m_nColorCount] = name.Mid(5);
                nCode = FT_CUSTOM_COLOR + m_nColorCount++;
                nClass = FORMULA_TOKEN_DECLARED;
            } else {
                // A name beginning "color" meant a colour; any other is named, a function when "(" follows.
                m_nErrorNameLength = j - i;
                if (name.Left(5) == u"color")
                    return Fail(FORMULA_TEXT_BAD_COLOR, i);
                return Fail(k < n && at(k) == u'(' ? FORMULA_TEXT_UNKNOWN_FUNCTION : FORMULA_TEXT_UNKNOWN_NAME, i);
            }
            if (!PushToken(nCode, i))
                return Fail(FORMULA_TEXT_SYNTAX, i);
            RecordToken(nClass, nStart + i);
            i = j;
            break;
        }
        case FORMULA_CHAR_OPERATOR: {
            int nCode = 0;
            int nWidth = 1;
            if (ch == u'!' || ch == u':' || ch == u'<' || ch == u'=' || ch == u'>') {
                // These five characters may begin a pair, so one more character must follow. This
                // keeps the look ahead inside the statement.
                if (i == n - 1)
                    return Fail(FORMULA_TEXT_OPERATOR_AT_END, i);
                const char16_t next = at(i + 1);
                // Only "<>" and "><" are accepted with an angle bracket second, and both mean "not
                // equal". Pairs such as ">>" and "=>" are refused.
                if (next == u'<' || next == u'>') {
                    if (!((ch == u'>' && next == u'<') || (ch == u'<' && next == u'>')))
                        return Fail(FORMULA_TEXT_BAD_OPERATOR_PAIR, i);
                    if (i + 1 == n - 1)
                        return Fail(FORMULA_TEXT_OPERATOR_AT_END, i);
                    nCode = FT_NE;
                    nWidth = 2;
                } else if (next == u'=') {
                    if (ch == u'=')
                        return Fail(FORMULA_TEXT_BAD_OPERATOR_PAIR, i);
                    if (ch == u':') {
                        // The token before ":=" must be a variable, which the name branch has just
                        // declared in the normal case. The token is taken off to be tested and
                        // then put back; the slot it left is free, so that push cannot fail.
                        int prev, prevPos;
                        popPrev(prev, prevPos);
                        if (!(prev >= FT_VARIABLE && prev <= FT_VARIABLE + m_nVarCount))
                            return Fail(prev >= 8000 && prev <= 9900 ? FORMULA_TEXT_ASSIGN_TO_KEYWORD
                                                                     : FORMULA_TEXT_ASSIGN_MISPLACED,
                                        i);
                        PushToken(prev, prevPos);
                    }
                    nCode = ch == u'>' ? FT_GE : ch == u'<' ? FT_LE : ch == u'!' ? FT_NE : FT_ASSIGN;
                    // A declaration with nothing after its ":=" is left to the operand check.
                    if (i + 1 == n - 1 && nCode != FT_ASSIGN)
                        return Fail(FORMULA_TEXT_OPERATOR_AT_END, i);
                    nWidth = 2;
                } else {
                    if (ch == u'!')
                        return Fail(FORMULA_TEXT_OPERATOR_AT_END, i);
                    if (ch == u':') {
                        int prev, prevPos;
                        popPrev(prev, prevPos);
                        if (!(prev >= FT_LINE && prev <= FT_LINE + m_nLineCount))
                            return Fail(prev >= 8000 && prev <= 9900 ? FORMULA_TEXT_ASSIGN_TO_KEYWORD
                                                                     : FORMULA_TEXT_ASSIGN_MISPLACED,
                                        i);
                        PushToken(prev, prevPos);
                    }
                    nCode = ch == u':' ? FT_OUTPUT : ch == u'<' ? FT_LT : ch == u'>' ? FT_GT : FT_EQ;
                }
            } else if (ch == u'+' || ch == u'-') {
                int prev, prevPos;
                popPrev(prev, prevPos);
                // A sign is unary when no operand can stand before it, as at the start, after "("
                // or after a comma. The zero series is then put in front, so "-x" becomes 0 - x
                // and the later steps see only binary operators.
                const bool bUnary = prev == 0 || prev == FT_LPAREN || prev == FT_COMMA || prev == FT_OUTPUT ||
                                    prev == FT_ASSIGN || prev == FT_OR || prev == FT_AND ||
                                    (prev >= FT_GT && prev < FT_NE);
                if (prev != 0)
                    PushToken(prev, prevPos);
                nCode = ch == u'+' ? FT_PLUS : FT_MINUS;
                if (bUnary) {
                    if (!PushToken(FT_ZERO, i))
                        return Fail(FORMULA_TEXT_SYNTAX, i);
                } else if (ch == u'-' && (prev == FT_MUL || prev == FT_DIV)) {
                    popPrev(prev, prevPos);
                    nCode = prev == FT_MUL ? FT_MUL_NEG : FT_DIV_NEG;
                }
            } else {
                const auto& keywords = FormulaKeywordMap();
                const auto it = keywords.find(std::u16string(1, ch));
                if (it == keywords.end())
                    return Fail(FORMULA_TEXT_SYNTAX, i);
                nCode = it->second;
            }
            if (!PushToken(nCode, i))
                return Fail(FORMULA_TEXT_SYNTAX, i);
            RecordToken(FORMULA_TOKEN_OPERATOR, nStart + i);
            i += nWidth;
            break;
        }
        case FORMULA_CHAR_DQUOTE:
        case FORMULA_CHAR_SQUOTE: {
            const bool bReference = ch == u'"';
            const char16_t other = bReference ? u'\'' : u'"';
            // The text ends at the next quote of the same kind; there is no escape. It cannot hold
            // a semicolon, because Compile has already cut the statement there, and the quote is
            // then reported as open. Quotes of the other kind are left out of the content.
            const std::size_t close = s.find(ch, static_cast<std::size_t>(i) + 1);
            if (close == std::u16string::npos)
                return Fail(bReference ? FORMULA_TEXT_DOUBLE_QUOTE_OPEN : FORMULA_TEXT_SINGLE_QUOTE_OPEN, i);
            CString content;
            for (std::size_t k = static_cast<std::size_t>(i) + 1; k < close; ++k) {
                if (FormulaCharClass(s[k]) == FORMULA_CHAR_BRACE)
                    return Fail(FORMULA_TEXT_SYNTAX, static_cast<int>(k));
                if (s[k] != other)
                    content.AppendChar(s[k]);
            }
            int nCode;
            if (bReference) {
                if (m_nRefCount >= FORMULA_MAX_REFS)
                    return Fail(FORMULA_TEXT_QUOTED_REFERENCE, i);
                m_strRef[m_nRefCount] = content;
                nCode = FT_REF_FIRST + m_nRefCount++;
            } else {
                if (m_nDrawTextCount >= FORMULA_MAX_DRAW_TEXTS)
                    return Fail(FORMULA_TEXT_SYNTAX, i);
                m_strDrawText[m_nDrawTextCount] = content;
                nCode = FT_DRAW_TEXT + m_nDrawTextCount++;
            }
            if (!PushToken(nCode, i))
                return Fail(FORMULA_TEXT_SYNTAX, i);
            RecordToken(FORMULA_TOKEN_QUOTED, nStart + i);
            i = static_cast<int>(close) + 1;
            break;
        }
        }
    }
    return FinishStatement();
}

int CFormularComputeParent::FinishStatement() {
    if (m_infix.empty()) // a statement of blanks makes nothing
        return -1;
    // Counts output statements only, since an assignment takes its step back. h therefore equals
    // the index DeclareLine gave the statement's line, and the style arrays below depend on that
    // match.
    const int h = ++m_nCurStatement;
    bool bOutput = false;
    for (int t : m_infix) {
        // An assignment leaves before the style pass, as draw attributes belong to output lines. A
        // style keyword in it stays among its tokens.
        if (t == FT_ASSIGN) {
            --m_nCurStatement;
            return -1;
        }
        if (t == FT_OUTPUT) {
            bOutput = true;
            break;
        }
        if (t >= FT_DEPLOYREF && t <= FT_DEPLOYWIN)
            m_bDeploy = 1;
    }
    // A statement without a colon becomes an output by getting a line token and ":" in front.
    // Without a definition the third output (h = 2) is named "l2". Both lists get the two entries
    // so that they stay parallel.
    if (!bOutput) {
        CString name;
        if (m_pDefinition)
            name = m_pDefinition->m_strName;
        else
            name.Format(u"l%d", h);
        int nCode = 0;
        if (!DeclareLine(name, nCode))
            return Fail(FORMULA_TEXT_TOO_MANY_LINES, 0);
        if (m_infix.size() + 2 > static_cast<std::size_t>(FORMULA_MAX_TOKENS))
            return Fail(FORMULA_TEXT_SYNTAX, 0);
        m_infix.insert(m_infix.begin(), {nCode, FT_OUTPUT});
        m_infixPos.insert(m_infixPos.begin(), {0, 0});
    }
    if (h < 0 || h >= FORMULA_MAX_LINES)
        return -1;
    m_nLineType[h] = 0;
    // Styles must be gone before CheckSyntax and ToPostfix, which have no place for them:
    // ToPostfix would report a missing operator. They are applied from left to right, so a later
    // type or colour replaces an earlier one.
    std::size_t i = 0;
    while (i < m_infix.size()) {
        const int t = m_infix[i];
        if (!IsStyle(t)) {
            ++i;
            continue;
        }
        if (t <= 9099) {
            // Code 9010 gives type 1 and 9015 gives type 6, but 9016 and 9017 give 107 and 108
            // instead of 7 and 8.
            int type = t - 9009;
            if (type == 7 || type == 8)
                type += 100;
            m_nLineType[h] = type;
        } else if (t >= FT_COLOR_FIRST && t <= 9109) {
            m_nLineColor[h] = static_cast<int>(kNamedColors[t - FT_COLOR_FIRST]);
        } else if (t >= FT_CUSTOM_COLOR && t <= 9299) {
            const int c = t - FT_CUSTOM_COLOR;
            if (c < m_nColorCount) {
                const CString& hex = m_strColor[c];
                // The first pair is blue: "colorff8000" gives blue 255, green 128 and red 0. The
                // RGB macro takes red first, hence the reversed arguments below.
                const int blue = ParseHexPair(hex[0], hex[1]);
                const int green = ParseHexPair(hex[2], hex[3]);
                const int red = ParseHexPair(hex[4], hex[5]);
                m_nLineColor[h] =
                    static_cast<int>(RGB(static_cast<std::uint32_t>(red), static_cast<std::uint32_t>(green),
                                         static_cast<std::uint32_t>(blue)));
            }
        } else if (t == FT_LINEDOT) {
            m_nLineThick[h] += 100;
        } else if (t >= FT_THICK_FIRST) {
            m_nLineThick[h] = t - 9299;
        }
        // The style keyword leaves the statement, with the comma before it.
        std::size_t first = i;
        if (i > 0 && m_infix[i - 1] == FT_COMMA)
            first = i - 1;
        m_infix.erase(m_infix.begin() + static_cast<std::ptrdiff_t>(first),
                      m_infix.begin() + static_cast<std::ptrdiff_t>(i) + 1);
        m_infixPos.erase(m_infixPos.begin() + static_cast<std::ptrdiff_t>(first),
                         m_infixPos.begin() + static_cast<std::ptrdiff_t>(i) + 1);
        // The tokens behind the erased ones have moved up to this index, so the loop looks here
        // again and does not step past a style that follows directly.
        i = first;
    }
    return -1;
}

// Checks brackets first, then operands, then argument counts; each step counts on the one before.
// ToPostfix counts on the brackets being matched.
int CFormularComputeParent::CheckSyntax() {
    const int n = static_cast<int>(m_infix.size());
    if (n == 0)
        return -1;
    std::vector<int> open;
    for (int i = 0; i < n; ++i) {
        if (m_infix[static_cast<std::size_t>(i)] == FT_LPAREN) {
            open.push_back(i);
        } else if (m_infix[static_cast<std::size_t>(i)] == FT_RPAREN) {
            if (open.empty())
                return Fail(FORMULA_TEXT_UNMATCHED_CLOSE, i);
            open.pop_back();
        }
    }
    // The front entry is the leftmost bracket left open: in "((a)" that is the first one.
    if (!open.empty())
        return Fail(FORMULA_TEXT_UNCLOSED_OPEN, open.front());

    // CheckOperands stops at the first comma it meets, so one call is not enough. It runs from the
    // start and again behind each "(" and each comma, which covers every argument.
    int r = CheckOperands(0, 0);
    if (r != -1)
        return r;
    int depth = 0;
    for (int i = 0; i < n; ++i) {
        const int t = m_infix[static_cast<std::size_t>(i)];
        if (t == FT_LPAREN) {
            ++depth;
            r = CheckOperands(i + 1, depth);
        } else if (t == FT_COMMA) {
            r = CheckOperands(i + 1, depth);
        } else if (t == FT_RPAREN) {
            --depth;
        }
        if (r != -1)
            return r;
    }

    for (int i = 0; i < n; ++i) {
        const int t = m_infix[static_cast<std::size_t>(i)];
        if (!IsFunction(t))
            continue;
        if (t >= FT_REF_FIRST)
            return Fail(FORMULA_TEXT_QUOTED_REFERENCE, i);
        // Starts at the number of arguments the table asks for and loses one per comma at the
        // call's own level, so a right call ends at 1: three arguments, two commas. For partline
        // an odd rest is enough; with 5 in the table, 1, 3 or 5 arguments pass.
        int count = 1;
        if (!FindArgCount(t, count))
            count = 1;
        if (i + 1 >= n || m_infix[static_cast<std::size_t>(i) + 1] != FT_LPAREN)
            return Fail(FORMULA_TEXT_NO_ARGUMENT_LIST, i);
        int level = 1;
        for (int j = i + 2; j < n; ++j) {
            const int u = m_infix[static_cast<std::size_t>(j)];
            if (u == FT_LPAREN) {
                ++level;
            } else if (u == FT_RPAREN) {
                if (--level == 0)
                    break;
            } else if (u == FT_COMMA && level == 1) {
                --count;
            }
        }
        const bool bOk = t == FT_PARTLINE ? (count >= 1 && count % 2 == 1) : count == 1;
        if (!bOk)
            return Fail(FORMULA_TEXT_ARGUMENT_COUNT, i);
    }
    return -1;
}

// Counts an operand as +1 and a binary operator as -1; a sound expression ends at 1. Functions do
// not count themselves: the value of their last argument stands for the result. In "a+b" the
// balance goes 1, 0, 1, and in "a b" it reaches 2, which means an operator is missing.
int CFormularComputeParent::CheckOperands(int nFirst, int nDepth) {
    const int n = static_cast<int>(m_infix.size());
    // A lone last token is passed on, such as the ")" after the comma in "ma(close,)"; ToPostfix
    // then reports the missing operand.
    if (nFirst >= n - 1) // nothing, or only the statement's last token, left in the segment
        return -1;
    int balance = 0;
    int depth = nDepth;
    for (int i = nFirst; i < n; ++i) {
        if (balance > 1)
            return Fail(FORMULA_TEXT_OPERATOR_MISSING, i);
        if (balance < 0)
            return Fail(FORMULA_TEXT_OPERAND_MISSING, i);
        const int t = m_infix[static_cast<std::size_t>(i)];
        const bool bRefOperand =
            t >= FT_REF_FIRST && t <= 8898 && (i + 1 >= n || m_infix[static_cast<std::size_t>(i) + 1] != FT_LPAREN);
        if (t == FT_LPAREN) {
            ++depth;
        } else if (t == FT_RPAREN) {
            --depth;
            // When a group closes, its value has filled the place of the operand awaited before
            // it, so the balance is 1 again. In "a+()" it is still 0, which is reported as an
            // empty group.
            if ((depth == 0 || depth == nDepth) && balance != 1)
                return Fail(FORMULA_TEXT_EMPTY_GROUP, i);
        } else if (t == FT_COMMA) {
            if (balance == 1)
                return -1;
            return Fail(FORMULA_TEXT_SYNTAX, i);
        } else if (IsOperand(t) || bRefOperand) {
            ++balance;
        } else if (t < 8000) {
            --balance;
        }
    }
    if (balance == 1)
        return -1;
    return Fail(balance < 2 ? FORMULA_TEXT_OPERAND_MISSING : FORMULA_TEXT_OPERATOR_MISSING, n - 1);
}

// Pushes tokens a to e (inclusive) as a tree, root first: it finds the operator that is applied
// last, pushes it, then calls itself for the left and the right part. The caller pops the stack to
// get postfix order.
int CFormularComputeParent::ToPostfix(int a, int e) {
    if (e < a)
        return -1;
    auto token = [&](int k) { return m_infix[static_cast<std::size_t>(k)]; };
    // The ")" that closes the "(" at k, or -1.
    auto matching = [&](int k, int last) {
        int level = 0;
        for (int j = k; j <= last; ++j) {
            if (token(j) == FT_LPAREN)
                ++level;
            else if (token(j) == FT_RPAREN && --level == 0)
                return j;
        }
        return -1;
    };
    // The last bracket must be the partner of the first: "((a+b))" is stripped twice, while
    // "(a)+(b)" also starts and ends with brackets but must stay whole.
    while (token(a) == FT_LPAREN && token(e) == FT_RPAREN && matching(a, e) == e) {
        ++a;
        --e;
        if (e < a)
            return Fail(FORMULA_TEXT_EMPTY_GROUP, a - 1);
    }
    if (a == e) {
        Push(token(a));
        return -1;
    }
    int best = -1;
    int bestPrecedence = INT_MAX;
    int level = 0;
    for (int k = a; k <= e; ++k) {
        const int t = token(k);
        if (t == FT_LPAREN) {
            ++level;
            continue;
        }
        if (t == FT_RPAREN) {
            --level;
            continue;
        }
        // Picks the lowest precedence outside brackets, and the rightmost among equals because of
        // "<=". "a-b-c" is therefore split at the second minus and computed as (a-b)-c; with "<"
        // it would become a-(b-c). Functions rank 8 and lose to operators, so one is picked only
        // when no operator is left at this level.
        if (level == 0 && t / 1000 <= bestPrecedence) {
            bestPrecedence = t / 1000;
            best = k;
        }
    }
    if (best < 0)
        return Fail(FORMULA_TEXT_SYNTAX, a);
    const int t = token(best);
    auto part = [&](int from, int to) {
        // An operator at the end gives from = e + 1. The smaller index keeps the reported token
        // inside the list, which Compile uses to look up its position.
        if (to < from)
            return Fail(FORMULA_TEXT_OPERAND_MISSING, std::min(from, e));
        if (from == to) {
            Push(token(from));
            return -1;
        }
        return ToPostfix(from, to);
    };
    if (IsFunction(t)) {
        if (best + 1 > e || token(best + 1) != FT_LPAREN)
            return Fail(FORMULA_TEXT_NO_ARGUMENT_LIST, best);
        const int close = matching(best + 1, e);
        if (best != a || close != e)
            return Fail(FORMULA_TEXT_OPERATOR_MISSING, best);
        Push(t);
        if (t == FT_PARTLINE) {
            // partline takes a variable number of arguments: the evaluator finds the call's own count here.
            int args = 1;
            int depth = 0;
            for (int k = best + 2; k < close; ++k) {
                const int u = token(k);
                if (u == FT_LPAREN)
                    ++depth;
                else if (u == FT_RPAREN)
                    --depth;
                else if (u == FT_COMMA && depth == 0)
                    ++args;
            }
            // Pushed after the function, so popping puts it right before the call in the postfix
            // list. The count is capped at the size of the argument block.
            Push(FT_ARG_COUNT + std::min(args, FORMULA_EXT_ARGS));
        }
        int count = 1;
        if (t >= FT_REF_FIRST)
            count = GetRefArgCount(t);
        else if (!FindArgCount(t, count))
            count = 1;
        int from = best + 2;
        // Cuts the arguments at commas outside inner brackets and pushes them first to last, so
        // the last one leads in the postfix list. After the final argument from passes close,
        // which ends the loop early for a partline call with fewer arguments than the table gives.
        for (int remaining = count; remaining > 0 && from <= close; --remaining) {
            int end = from;
            int depth = 0;
            while (end < close) {
                const int u = token(end);
                if (u == FT_LPAREN)
                    ++depth;
                else if (u == FT_RPAREN)
                    --depth;
                else if (u == FT_COMMA && depth == 0)
                    break;
                ++end;
            }
            const int r = part(from, end - 1);
            if (r != -1)
                return r;
            from = end + 1;
        }
        return -1;
    }
    if (t < 8000) {
        Push(t);
        int r = part(a, best - 1);
        if (r != -1)
            return r;
        return part(best + 1, e);
    }
    return Fail(FORMULA_TEXT_OPERATOR_MISSING, best);
}
