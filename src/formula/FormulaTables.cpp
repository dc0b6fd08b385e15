/*
 * Turns two static row arrays into hash maps, one from text to token code and one from code to
 * argument count, and answers lookups in them. The maps are built on the first call to GetTables
 * and shared by the whole process; RegisterSin2Function adds one more function to both.
 * IsKnownName and FindArgCount ask the shared maps first and the engine's own m_nameMap and
 * m_refArgMap second, so a built-in word wins over a name of the same spelling held by one engine.
 */
#include "formula/FormulaTables.h"

#include "formula/FormulaText.h"
#include "formula/FormularCompute.h"

namespace {

// Several rows may carry one code, which makes their texts synonyms: "!=", "><" and "<>" all give
// 4009, so code that works on tokens cannot tell which spelling was used.
struct KeywordRow {
    const char16_t* pszText;
    int nCode;
};

// A function needs both numbers: the code joins the keyword map like any other word, and nArgs is
// filed under that code, not under the text. Rows that share a code must therefore agree on nArgs.
struct FunctionRow {
    const char16_t* pszText;
    int nCode;
    int nArgs;
};

const KeywordRow kKeywordRows[] = {
    // operators and punctuation
    {u":", 1001},
    {u":=", 1002},
    {u"or", 2001},
    {u"and", 3001},
    {u">", 4001},
    {u"<", 4002},
    {u">=", 4005},
    {u"<=", 4006},
    {u"=", 4008},
    {u"!=", 4009},
    {u"><", 4009},
    {u"<>", 4009},
    {u"+", 5001},
    {u"-", 5002},
    {u"*", 6001},
    {u"/", 6002},
    {u"*-", 6003},
    {u"/-", 6004},
    {u"(", 9001},
    {u")", 9002},
    {u",", 9005},
    // draw types
    {u"volstick", 9010},
    {u"stick", 9011},
    {u"circledot", 9012},
    {u"pointdot", 9012},
    {u"linestick", 9013},
    {u"crossdot", 9014},
    {u"colorstick", 9015},
    {u"buycase", 9016},
    {u"sellcase", 9017},
    // named colours
    {u"colorred", 9100},
    {u"colorgreen", 9101},
    {u"colorblue", 9102},
    {u"coloryellow", 9103},
    {u"colororange", 9104},
    {u"colorpurple", 9105},
    {u"colorblack", 9106},
    {u"colorwhite", 9107},
    {u"colormagenta", 9108},
    {u"colorcyan", 9109},
    // line thickness and dotted lines
    {u"linethick1", 9300},
    {u"linethick2", 9301},
    {u"linethick3", 9302},
    {u"linethick4", 9303},
    {u"linethick5", 9304},
    {u"linethick6", 9305},
    {u"linethick7", 9306},
    {u"linedot", 9350},
    // data series
    {u"open", 9521},
    {u"o", 9521},
    {u"close", 9522},
    {u"c", 9522},
    {u"high", 9523},
    {u"h", 9523},
    {u"low", 9524},
    {u"l", 9524},
    {u"advance", 9525},
    {u"weekday", 9526},
    {u"day", 9527},
    {u"month", 9528},
    {u"year", 9529},
    {u"hour", 9530},
    {u"minute", 9531},
    {u"amount", 9532},
    {u"vol", 9533},
    {u"volume", 9533},
    {u"v", 9533},
    {u"isup", 9534},
    {u"isdown", 9535},
    {u"isequal", 9536},
    {u"decline", 9537},
    {u"capital", 9538},
    {u"indexo", 9541},
    {u"indexc", 9542},
    {u"indexh", 9543},
    {u"indexl", 9544},
    {u"indexv", 9545},
    {u"indexa", 9546},
    {u"indexdec", 9547},
    {u"indexadv", 9548},
    {u"buyvol", 9550},
    {u"sellvol", 9551},
    {u"isbuyorder", 9552},
    {u"activebuyvol", 9553},
    {u"activesellvol", 9554},
    {u"time", 9560},
    {u"date", 9561},
    {u"volunit", 9580},
};

const FunctionRow kFunctionRows[] = {
    // built-in functions
    {u"max", 8001, 2},
    {u"abs", 8002, 1},
    {u"exp", 8003, 1},
    {u"min", 8004, 2},
    {u"mod", 8005, 2},
    {u"reverse", 8006, 1},
    {u"if", 8007, 3},
    {u"ln", 8008, 1},
    {u"not", 8009, 1},
    {u"sgn", 8010, 1},
    {u"log", 8011, 1},
    {u"pow", 8012, 2},
    {u"sqrt", 8013, 1},
    {u"avedev", 8030, 2},
    {u"count", 8031, 2},
    {u"cross", 8032, 2},
    {u"devsq", 8033, 2},
    {u"ema", 8034, 2},
    {u"hhv", 8035, 2},
    {u"llv", 8036, 2},
    {u"sar", 8037, 3},
    {u"sarturn", 8038, 3},
    {u"ref", 8039, 2},
    {u"ma", 8040, 2},
    {u"std", 8041, 2},
    {u"stdp", 8042, 2},
    {u"sum", 8043, 2},
    {u"varp", 8044, 2},
    {u"var", 8045, 2},
    {u"sma", 8046, 3},
    {u"sumbars", 8047, 2},
    {u"bidprice", 8048, 1},
    {u"bidvol", 8049, 1},
    {u"askprice", 8050, 1},
    {u"askvol", 8051, 1},
    {u"finance", 8052, 1},
    {u"dynainfo", 8053, 1},
    // extended functions, in table order from 8400
    {u"beeline", 8400, 5},
    {u"radial", 8401, 5},
    {u"wirebar", 8402, 5},
    {u"backset", 8403, 2},
    {u"barscount", 8404, 1},
    {u"barslast", 8405, 1},
    {u"barssince", 8406, 1},
    {u"dma", 8407, 2},
    {u"hhvbars", 8408, 2},
    {u"llvbars", 8409, 2},
    {u"zig2", 8410, 2},
    {u"peak2", 8411, 3},
    {u"peakbars2", 8412, 3},
    {u"trough2", 8413, 3},
    {u"troughbars2", 8414, 3},
    {u"forcast", 8415, 2},
    {u"slope", 8416, 2},
    {u"upward", 8417, 2},
    {u"downward", 8418, 2},
    {u"slowupcross", 8419, 3},
    {u"slowdowncross", 8420, 3},
    {u"floatpercent", 8421, 1},
    {u"floattype", 8422, 1},
    {u"valueday", 8423, 3},
    {u"selfadd", 8424, 3},
    {u"sin", 8425, 1},
    {u"cos", 8426, 1},
    {u"tan", 8427, 1},
    {u"asin", 8428, 1},
    {u"acos", 8429, 1},
    {u"atan", 8430, 1},
    {u"backset2", 8431, 2},
    {u"towervalue", 8432, 1},
    {u"intpart", 8433, 1},
    {u"floatcommerce", 8434, 3},
    {u"reflast", 8435, 2},
    {u"refbegin", 8436, 2},
    {u"valueaverage", 8437, 3},
    {u"floatcommercetype", 8438, 3},
    {u"zig", 8439, 2},
    {u"peak", 8440, 3},
    {u"peakbars", 8441, 3},
    {u"trough", 8442, 3},
    {u"troughbars", 8443, 3},
    {u"winner", 8444, 1},
    {u"cost", 8445, 1},
    {u"drawicon", 8446, 3},
    {u"drawline", 8447, 5},
    {u"drawtext", 8448, 3},
    {u"extdata", 8449, 1},
    {u"deployref", 8450, 4},
    {u"deploysum", 8451, 2},
    {u"deploywin", 8452, 4},
    {u"polyline", 8453, 2},
    {u"stickline", 8454, 5},
    {u"SetLineWidth", 8455, 3},
    {u"polylinevalue", 8456, 3},
    {u"polylinetime", 8457, 3},
    {u"between", 8458, 3},
    {u"ceiling", 8459, 1},
    {u"filter", 8460, 2},
    {u"floor", 8461, 1},
    {u"longcross", 8462, 3},
    {u"range", 8463, 3},
    {u"partline", 8464, 21},
    {u"rgb", 8465, 3},
    // a second keyword of troughbars2
    {u"winnertype", 8414, 3},
};

struct Tables {
    std::unordered_map<std::u16string, int> keywords;
    std::unordered_map<int, int> argCounts;
    // emplace keeps the first entry of a key and ignores later ones. Code 8414 comes twice, for
    // "troughbars2" and "winnertype": both texts become keywords, while the second argument count
    // is dropped, which changes nothing because both are 3.
    Tables() {
        // The two arrays together have fewer than 512 rows, so loading them does not rehash the
        // map.
        keywords.reserve(512);
        for (const KeywordRow& row : kKeywordRows)
            keywords.emplace(row.pszText, row.nCode);
        for (const FunctionRow& row : kFunctionRows) {
            keywords.emplace(row.pszText, row.nCode);
            // Only function rows get here. A plain keyword such as "open" (9521) has no argument
            // count, and looking for one in this map fails.
            argCounts.emplace(row.nCode, row.nArgs);
        }
    }
};

// Built on first use (thread-safe initialisation); the interface thread is the only writer afterwards.
Tables& GetTables() {
    static Tables tables;
    return tables;
}

} // namespace

// The class depends on one character alone. Both halves of ":=" are operator characters, and the
// pair gets its meaning only from its keyword row; likewise "1.2.3" is number characters
// throughout, with no check that it forms a number.
int FormulaCharClass(char16_t ch) {
    switch (ch) {
    case u'{':
    case u'}':
        return FORMULA_CHAR_BRACE;
    case u' ':
    case u'\n':
    case u'\t':
    case u'\r':
        return FORMULA_CHAR_BLANK;
    case u'+':
    case u'-':
    case u'*':
    case u'/':
    case u'>':
    case u',':
    case u'<':
    case u'=':
    case u')':
    case u'(':
    case u'!':
    case u':':
        return FORMULA_CHAR_OPERATOR;
    case u'"':
        return FORMULA_CHAR_DQUOTE;
    case u'\'':
        return FORMULA_CHAR_SQUOTE;
    default:
        break;
    }
    if ((ch >= u'0' && ch <= u'9') || ch == u'.')
        return FORMULA_CHAR_NUMBER;
    // Upper-case letters, ";" and letters of other scripts end here too, so a name character is
    // not necessarily a letter.
    return FORMULA_CHAR_NAME;
}

// The reference stays good for the life of the tables, but an iterator must not be kept across
// RegisterSin2Function, whose insertion may rehash the map.
const std::unordered_map<std::u16string, int>& FormulaKeywordMap() {
    return GetTables().keywords;
}

const std::unordered_map<int, int>& FormulaArgCountMap() {
    return GetTables().argCounts;
}

// Called for its side effect only: Init forces the build here, before an engine looks up its first
// name. Later calls find the tables ready.
void CFormularComputeParent::InitKeywordTables() {
    GetTables();
}

// May run again for each new engine, since emplace leaves an existing entry alone.
// CreateFormulaCompute calls it before adding parameters, so a parameter named "sin2" is already
// refused as a known name.
void RegisterSin2Function() {
    Tables& tables = GetTables();
    tables.keywords.emplace(u"sin2", FT_SIN2);
    tables.argCounts.emplace(FT_SIN2, 1);
}

// The comparison is exact, including case, so callers pass names in the case the tables use. On
// FALSE nCode keeps the value it had.
BOOL CFormularComputeParent::IsKnownName(const CString& strName, int& nCode) const {
    const auto& keywords = FormulaKeywordMap();
    auto it = keywords.find(strName.str());
    if (it != keywords.end()) {
        nCode = it->second;
        return TRUE;
    }
    auto itName = m_nameMap.find(strName.str());
    if (itName != m_nameMap.end()) {
        nCode = itName->second;
        return TRUE;
    }
    return FALSE;
}

// Looks by token code, so the caller needs the code from IsKnownName or a token first. On FALSE
// nCount is left as it was, which lets GetRefArgCount start from 0.
BOOL CFormularComputeParent::FindArgCount(int nCode, int& nCount) const {
    const auto& counts = FormulaArgCountMap();
    auto it = counts.find(nCode);
    if (it != counts.end()) {
        nCount = it->second;
        return TRUE;
    }
    auto itRef = m_refArgMap.find(nCode);
    if (itRef != m_refArgMap.end()) {
        nCount = itRef->second;
        return TRUE;
    }
    return FALSE;
}

// An unknown code is reported through the message box hook and then answered with 0, so the caller
// goes on with a count of 0 and gets no separate error value.
int CFormularComputeParent::GetRefArgCount(int nCode) {
    int nCount = 0;
    if (FindArgCount(nCode, nCount))
        return nCount;
    FormulaMessageBox(FormulaResText(FORMULA_TEXT_REF_ARGS_UNKNOWN), 0);
    return 0;
}
