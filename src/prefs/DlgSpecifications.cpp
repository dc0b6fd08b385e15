/*
 * Shows a contract's specification as a two-column grid built from a JSON reply. SetReply stores
 * the raw text before the dialog opens; OnInitDialog prepares the grid, and ShowSpecification
 * parses the text and adds the rows from top to bottom with one running row number. The margin
 * part has either two plain rows or a foldable block of tiers, depending on the account group. Two
 * later events rely on the row positions fixed then: the timer rewrites the server time row, and a
 * click on the margin cell's button folds the rows right below it.
 */
#include "prefs/DlgSpecifications.h"

#include <json/json.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "core/AppDir.h"
#include "core/Config.h"
#include "ui/grid/GridPublic.h"
#include "core/JsonReply.h"
#include "core/LangPublic.h"
#include "core/LogWriter.h"
#include "core/UserUsageHabit.h"
#include "marketdata/Data.h"
#include "marketdata/MoneyConversion.h"
#include "marketdata/ServerClock.h"
#include "platform/Encoding.h"
#include "platform/Image.h"
#include "platform/WindowDC.h"
#include "tradedata/TradeData.h"
#include "core/ColorManager.h"

namespace {

constexpr UINT kTextOk = 23711;
constexpr UINT kTextNote = 64600;
constexpr UINT kTextTitleName = 63300;
constexpr UINT kTextTitleValue = 63303;
constexpr UINT kTextCaption = 7510;
constexpr UINT kTextContractSize = 64409;
constexpr UINT kTextBaseCurrency = 64412;
constexpr UINT kTextProfitCurrency = 64415;
constexpr UINT kTextMarginCurrency = 64527;
constexpr UINT kTextDigits = 64524;
constexpr UINT kTextPointDiff = 64400;
constexpr UINT kTextVolumeRange = 64521;
constexpr UINT kTextMinStop = 64406;
constexpr UINT kTextVolumeStep = 64518;
constexpr UINT kTextHedged = 64512;
constexpr UINT kTextHedgedPrefix = 64515;
constexpr UINT kTextSwap = 64509;
constexpr UINT kTextTripleSwap = 64451;
constexpr UINT kTextTradeHours = 64506;
constexpr UINT kTextServerTime = 64503;
constexpr UINT kTextEndTime = 60748;
constexpr UINT kTextMargin = 64457;
constexpr UINT kTextHolidayMargin = 64460;
constexpr UINT kTextUnitUsd = 64463;
constexpr UINT kTextUnitCny = 64466;
constexpr UINT kTextTierPrefix = 64469;
constexpr UINT kTextLots = 40621;
constexpr UINT kTextTierHeadMid = 64472;
constexpr UINT kTextTierHeadRight = 64475;

// ShowSpecification compares this with the contract's kind word and leaves out the minimum stop
// row on a match.
constexpr int kCategoryNoMinStop = 525062;
// A COLORREF keeps red in its low byte: 0xFAD4BB is red BB, green D4, blue FA.
constexpr COLORREF kRowSelectedBack = 0xFAD4BB;
constexpr COLORREF kFirstMarginText = 0xEE8541;
constexpr COLORREF kTierRowBack = 0xFFF0E6;
constexpr COLORREF kNoteText = 0x0001FE;
constexpr UINT kSplitFormat = 0x8024;
constexpr int kNoteDelay = 1000;
constexpr int kEntryStaticText = 89;
constexpr int kEntryStaticBack = 177;
// The dark skin's grid: its ground, the rows, their text, lines and the selected row.
constexpr int kEntryRowBack = 95;
constexpr int kEntryBodyBack = 97;
constexpr int kEntryRowText = 98;
constexpr int kEntryGridLines = 99;
constexpr int kEntrySelectedBack = 100;
constexpr int kColumnWidths[] = {105, 216};
constexpr RECT kGridRect = {5, 40, 345, 550};

constexpr UINT kTextSunday = 64772; // Sunday to Saturday follow
constexpr UINT kTextClosed = 64790; // a weekday without trading hours
constexpr UINT kTextLotsFormat = 64780;
constexpr UINT kTextAmountPerLot = 64782;
constexpr int kCellTextMargin = 8; // the grid's text inset, both sides together

CString Lib(UINT id) {
    return LoadLangText(id);
}

// A marked row's ground: the light skin's own colour, or the dark skin's selected grid row.
COLORREF MarkedRowBack(COLORREF light) {
    const CColorManager* colours = CColorManager::GetInstance();
    return colours->IsLightTheme() ? light : colours->GetColor(kEntrySelectedBack);
}

// Members of the wrong type read as missing.
std::string JsonText(const Json::Value& root, const char* key) {
    // On a const value, operator[] returns a null value for an absent key and inserts nothing, so
    // absent and wrongly typed members take the same way out. The root must be an object or null,
    // so these helpers belong after a successful parse.
    const Json::Value& v = root[key];
    return v.isString() ? v.asString() : std::string();
}
CString JsonCString(const Json::Value& root, const char* key) {
    return Utf8ToCString(JsonText(root, key));
}
int JsonInt(const Json::Value& root, const char* key) {
    const Json::Value& v = root[key];
    // A number sent as a string, such as "5", gives 0.
    return v.isInt() ? v.asInt() : 0;
}
std::uint32_t JsonUInt32(const Json::Value& root, const char* key) {
    const Json::Value& v = root[key];
    if (v.isUInt())
        return v.asUInt();
    // Reached by negative numbers, which wrap: -1 becomes 4294967295.
    return v.isInt() ? static_cast<std::uint32_t>(v.asInt()) : 0u;
}
bool JsonBool(const Json::Value& root, const char* key) {
    const Json::Value& v = root[key];
    return v.isBool() && v.asBool();
}

CString Amount(double value, const CString& unit) {
    CString text;
    // The format comes from the language texts, so each translation must hold a floating-point
    // conversion first and a string conversion second, matching these arguments.
    text.Format(LoadLangText(kTextAmountPerLot), value, unit.GetString());
    return text;
}

} // namespace

// Orders tiers by their lower bound. It is a valid sort order only without NaN bounds, which
// AddMarginTierRows removes before sorting.
bool CompareMarginLevels(const ZEP4_SYMBOL_MARGIN_LEVEL& a, const ZEP4_SYMBOL_MARGIN_LEVEL& b) {
    return a.RangeMin < b.RangeMin;
}

CDlgSpecifications::CDlgSpecifications(CWnd* pParent) : CDialog(IDD, pParent) {
    // Theme 1 picks the first image folder, and any other value picks the second.
    const int kind = CUserUsageHabit::GetInstance()->m_nTheme == 1 ? 1 : 2;
    LoadBitmapFromFile(GetImageDir(kind) + u"cell-right-btn.bmp", m_bmpCellButton);
}

// Keeps a copy of the reply for OnInitDialog, so it has to be called before the dialog is shown.
// Null data or a negative length gives an empty reply.
void CDlgSpecifications::SetReply(const char* data, int length) {
    if (!data || length < 0)
        length = 0;
    m_strReply.assign(data ? data : "", static_cast<std::size_t>(length));
    // The debug copy lives in the program folder's log/, never in whatever folder the process started in.
    const std::string path = CStringToUtf8(GetAppDir() + u"log/testtet");
    // The file is closed on every path, and unique_ptr does not call fclose when the open failed.
    // A failed copy is only logged; the dialog still works from m_strReply.
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "wb"), &std::fclose);
    if (!file || std::fwrite(m_strReply.data(), 1, m_strReply.size(), file.get()) != m_strReply.size())
        WriteLog(3, u"contract sheet: the debug copy of the specification was not written");
}

BOOL CDlgSpecifications::OnInitDialog() {
    CDialog::OnInitDialog();
    InitGrid();
    // The caption and the name stay empty until ShowSpecification has parsed the reply, so an
    // unreadable reply does not leave template texts standing.
    SetWindowText(u"");
    SetDlgItemText(IDC_NAME, u"");
    SetDlgItemText(IDOK, Lib(kTextOk));
    SetDlgItemText(IDC_NOTE, Lib(kTextNote));
    // Must be set before ShowSpecification, which uses it to choose between margin tiers and the
    // two plain margin rows.
    m_bLevelMargin = CTradeData::GetInstance()->GetAccountGroup().LevelMargin == 1;
    ShowSpecification(std::string(m_strReply));
    SetTimer(kClockTimer, kClockPeriod, nullptr);
    return TRUE;
}

void CDlgSpecifications::OnTimer(UINT_PTR nIDEvent) {
    if (nIDEvent != kClockTimer) {
        CDialog::OnTimer(nIDEvent);
        return;
    }
    // Row 0 is the heading and a failed insert gives a negative row, so anything below 1 means
    // there is no clock row to update.
    if (m_nServerTimeRow < 1 || m_nServerTimeRow >= m_grid.GetRowCount())
        return;
    // The same last eight characters that ShowSpecification put into the row, so the comparison
    // below can tell whether the visible text changed. An unchanged text costs no repaint.
    const CString now = FormatServerTime(GetServerTime()).Right(8);
    if (m_grid.GetItemText(m_nServerTimeRow, 1) == now)
        return;
    m_grid.SetItemText(m_nServerTimeRow, 1, now);
    // The note repeats the value, so it has to change together with the cell.
    m_grid.SetItemNote(m_nServerTimeRow, 1, TRUE, now, kNoteDelay);
    m_grid.RedrawRow(m_nServerTimeRow);
}

void CDlgSpecifications::DoDataExchange(CDataExchange* pDX) {
    DDX_Control(pDX, IDC_NOTE, m_stcNote);
}

void CDlgSpecifications::InitGrid() {
    m_grid.Create(CRect(0, 0, 0, 0), this, IDC_GRID);
    CGridPublic::GetInstance()->SetupGrid({Lib(kTextTitleName), Lib(kTextTitleValue)}, &m_grid);
    // Only the dark skin overrides the colours set up above. This happens before any specification
    // row is added, and AddMarginTierRows later reads the default cell's text colour for its split
    // cells.
    if (!CColorManager::GetInstance()->IsLightTheme()) {
        const CColorManager* colours = CColorManager::GetInstance();
        m_grid.m_crGridLineColour = colours->GetColor(kEntryGridLines);
        m_grid.SetGridBkColor(colours->GetColor(kEntryRowBack));
        if (CGridDefaultCell* cell = m_grid.GetDefaultCell(FALSE, FALSE)) {
            cell->SetBackClr(colours->GetColor(kEntryBodyBack));
            cell->SetTextClr(colours->GetColor(kEntryRowText));
        }
    }
    m_grid.MoveWindow(&kGridRect);
    m_grid.ShowWindow(SW_SHOW);
    for (int col = 0; col < 2; ++col)
        m_grid.SetColumnWidth(col, kColumnWidths[col]);
}

// Adds one label and value at the given row and returns the row the grid used, or a negative
// number if the insert failed. The value is also stored as the cell's note, so both hold the same
// text. Every row starts at kRowHeight, and OnCellButtonClick uses the same height to unfold a
// row.
int CDlgSpecifications::AddSpecRow(const CString& strLabel, const CString& strValue, int nRow) {
    const int row = m_grid.InsertRow(strLabel, nRow);
    if (row < 0)
        return row;
    m_grid.SetItemText(row, 1, strValue);
    m_grid.SetRowHeight(row, kRowHeight);
    m_grid.SetItemSelectedBkColour(row, -1, MarkedRowBack(kRowSelectedBack));
    m_grid.SetItemNote(row, 1, TRUE, strValue, kNoteDelay);
    return row;
}

void CDlgSpecifications::FormatTradeTimes(const std::vector<std::string>& times, CString lines[7]) {
    for (int i = 0; i < 7; ++i) {
        lines[i].Empty();
        if (i >= static_cast<int>(times.size()))
            continue;
        CString ranges;
        for (const CString& range : DayRanges(Utf8ToCString(times[static_cast<std::size_t>(i)])))
            ranges += (ranges.IsEmpty() ? u"" : kRangeSeparator) + range;
        if (ranges.IsEmpty())
            ranges = Lib(kTextClosed);
        // The weekday names are consecutive text numbers, so day 3 uses 64772 + 3 = 64775.
        lines[i].Format(u"%s:%s", Lib(kTextSunday + static_cast<UINT>(i)).GetString(), ranges.GetString());
    }
}

// Splits a day's text into ranges, sorts them and joins those that meet. "22:00-23:00.
// 01:00-05:00. 04:00-06:00." becomes 60-300, 240-360 and 1320-1380 minutes after sorting, and is
// returned as "01:00-06:00" and "22:00-23:00". An empty text gives an empty list.
std::vector<CString> CDlgSpecifications::DayRanges(const CString& strDay) {
    // The pieces end with ". "; a piece of the form HH:MM-HH:MM is a range of minutes.
    struct Piece {
        int start = -1, end = -1;
        CString text;
    };
    std::vector<Piece> pieces;
    const std::u16string day(strDay.GetString(), static_cast<std::size_t>(strDay.GetLength()));
    std::size_t at = 0;
    while (at < day.size()) {
        std::size_t stop = day.find(u". ", at);
        if (stop == std::u16string::npos)
            stop = day.size();
        CString text(day.substr(at, stop - at).c_str());
        // Skips the two characters of the separator. After the last piece this lies beyond the
        // end, which stops the loop.
        at = stop + 2;
        text.Trim();
        // The last piece can still carry its full stop, because no blank follows it for the search
        // to find.
        if (text.Right(1) == u".")
            text = text.Left(text.GetLength() - 1);
        if (text.IsEmpty())
            continue;
        Piece piece;
        piece.text = text;
        unsigned h1 = 0, m1 = 0, h2 = 0, m2 = 0;
        char tail = 0;
        // The extra %c catches anything after the range: a result of 5 means trailing text, so
        // only exactly 4 is a pure range. Hours have no upper limit, so "00:00-24:00" is read as 0
        // to 1440. A range that runs over midnight, such as 22:00-02:00, ends before it starts and
        // is kept as plain text.
        if (std::sscanf(CStringToUtf8(text).c_str(), "%2u:%2u-%2u:%2u%c", &h1, &m1, &h2, &m2, &tail) == 4 &&
            m1 < 60 && m2 < 60 && h1 * 60 + m1 <= h2 * 60 + m2) {
            piece.start = static_cast<int>(h1 * 60 + m1);
            piece.end = static_cast<int>(h2 * 60 + m2);
        }
        pieces.push_back(piece);
    }
    // Ranges in time order, a range that starts inside the one before joined to it; other pieces after them, as
    // written.
    std::stable_sort(pieces.begin(), pieces.end(), [](const Piece& a, const Piece& b) {
        // If just one of the two is a range, the range goes first. Two text pieces compare as
        // equal, and the stable sort then keeps their order.
        if ((a.start < 0) != (b.start < 0))
            return b.start < 0;
        return a.start >= 0 && a.start < b.start;
    });
    std::vector<Piece> merged;
    for (const Piece& p : pieces) {
        // Ranges that merely touch are joined as well: 01:00-02:00 and 02:00-03:00 give
        // 01:00-03:00.
        if (p.start >= 0 && !merged.empty() && merged.back().start >= 0 && p.start <= merged.back().end) {
            // The larger end is needed when the second range lies inside the first: 01:00-06:00
            // followed by 02:00-03:00 must still end at 06:00.
            merged.back().end = std::max(merged.back().end, p.end);
            continue;
        }
        merged.push_back(p);
    }
    std::vector<CString> out;
    for (const Piece& p : merged) {
        if (p.start < 0) {
            out.push_back(p.text);
            continue;
        }
        CString range;
        range.Format(u"%02d:%02d-%02d:%02d", p.start / 60, p.start % 60, p.end / 60, p.end % 60);
        out.push_back(range);
    }
    return out;
}

// Fills each row with as many ranges as fit before starting the next one. Breaks fall only between
// ranges, and the separator at a break is dropped. A single piece wider than nWidth gets a row of
// its own and is not cut. At least one row comes back, an empty one for an empty line. The width
// comes from the caller's function, so the wrapping itself needs no device context.
std::vector<CString> CDlgSpecifications::WrapTradeHours(const CString& strLine, int nWidth,
                                                        const std::function<int(const CString&)>& measure) {
    std::vector<CString> rows;
    const std::u16string line(strLine.GetString(), static_cast<std::size_t>(strLine.GetLength()));
    // Must not be empty: the search would then match at once and the position would never move
    // forward.
    const std::u16string separator(kRangeSeparator);
    CString row;
    std::size_t at = 0;
    while (at <= line.size()) {
        std::size_t stop = line.find(separator, at);
        if (stop == std::u16string::npos)
            stop = line.size();
        const CString piece(line.substr(at, stop - at).c_str());
        at = stop + separator.size();
        const CString longer = row.IsEmpty() ? piece : row + kRangeSeparator + piece;
        if (!row.IsEmpty() && measure(longer) > nWidth) {
            rows.push_back(row);
            row = piece;
        } else {
            row = longer;
        }
        if (stop == line.size())
            break;
    }
    rows.push_back(row);
    return rows;
}

// Chooses the unit text and tells the caller whether the amounts need converting. USD and HKD
// amounts are shown as they came; with any other margin currency they go through
// ConvertUsdToAccountCurrency, and except for CNY the unit is the account group's own currency.
CString CDlgSpecifications::MarginUnit(const CString& strCurrency, bool& bConvert) {
    bConvert = false;
    if (strCurrency == u"USD")
        return Lib(kTextUnitUsd);
    if (strCurrency == u"HKD")
        return u"HKD";
    bConvert = true;
    if (strCurrency == u"CNY")
        return Lib(kTextUnitCny);
    return CString(CTradeData::GetInstance()->GetAccountGroup().Currency);
}

// Adds the two margin rows for accounts without tiers and moves nRow past both, so the caller can
// go on counting.
void CDlgSpecifications::AddMarginRows(std::uint32_t nInitial, std::uint32_t nHoliday, const CString& strCurrency,
                                       int& nRow) {
    bool convert = false;
    const CString unit = MarginUnit(strCurrency, convert);
    const double initial = convert ? ConvertUsdToAccountCurrency(nInitial) : nInitial;
    const double holiday = convert ? ConvertUsdToAccountCurrency(nHoliday) : nHoliday;
    AddSpecRow(Lib(kTextMargin), Amount(initial, unit), nRow++);
    AddSpecRow(Lib(kTextHolidayMargin), Amount(holiday, unit), nRow++);
}

// Adds the margin row and, with more than one tier, a heading and one row per tier below it,
// moving nRow past them all. It returns the hedged percentage of the tiers, or -1 when none are
// stored, in which case the caller keeps the reply's figure.
int CDlgSpecifications::AddMarginTierRows(std::uint32_t nSymbolId, const CString& strCurrency, int& nRow) {
    std::vector<ZEP4_SYMBOL_MARGIN_LEVEL> stored, list;
    CTradeData::GetInstance()->GetSymbolMarginLevels(nSymbolId, stored);
    // Taken from the first stored tier, before unusable tiers are dropped and the rest are sorted,
    // so neither step affects it.
    const int hedged = stored.empty() ? -1 : stored.front().HedgedPercent;
    for (const auto& level : stored) {
        if (!std::isfinite(level.RangeMin) || !std::isfinite(level.rangeMax) || !std::isfinite(level.MarginInit)) {
            WriteLog(2, u"contract sheet: margin tier %u of symbol %u left out: a bound or amount is not a number",
                     level.uID, nSymbolId);
            continue;
        }
        list.push_back(level);
    }
    std::stable_sort(list.begin(), list.end(), CompareMarginLevels);
    bool convert = false;
    const CString unit = MarginUnit(strCurrency, convert);
    auto amount = [&](double value) { return convert ? ConvertUsdToAccountCurrency(value) : value; };
    const double first = list.empty() ? 0.0 : amount(list.front().MarginInit);
    CString value;
    // A single tier applies to any volume and needs no list; without tiers the amount shown is 0.
    if (list.size() <= 1)
        value = Amount(first, unit);
    else
        value = Lib(kTextTierPrefix) + Amount(first, unit);
    const int marginRow = AddSpecRow(Lib(kTextMargin), value, nRow++);
    m_grid.SetItemFgColour(marginRow, 1, kFirstMarginText);
    if (list.size() > 1) {
        // The tier count travels with the button, and OnCellButtonClick uses it to find the rows
        // to fold. The heading and the tiers must therefore follow this row directly, with nothing
        // in between.
        if (CGridCellBase* cell = m_grid.GetCell(marginRow, 1))
            cell->SetCheckImage(static_cast<int>(list.size()), &m_bmpCellButton, 2, 1);
        const CString lots = Lib(kTextLots);
        CString head;
        head.Format(u"%s%s|%s", lots.GetString(), Lib(kTextTierHeadMid).GetString(),
                    Lib(kTextTierHeadRight).GetString());
        std::vector<int> rows{AddSpecRow(u"", head, nRow++)};
        for (std::size_t i = 0; i < list.size(); ++i) {
            CString range;
            // Bounds of 0-5, 5-20 and 20 upwards read as "0.00<lots≤5.00", "5.00<lots≤20.00" and
            // "lots>20.00", with the language's word for lots. The last tier shows only its lower
            // bound, so its stored upper bound does not appear.
            if (i + 1 < list.size())
                range.Format(u"%.2f<%s≤%.2f", list[i].RangeMin, lots.GetString(), list[i].rangeMax);
            else
                range.Format(u"%s>%.2f", lots.GetString(), list[i].RangeMin);
            rows.push_back(AddSpecRow(u"", range + u"|" + Amount(amount(list[i].MarginInit), unit), nRow++));
        }
        const COLORREF text =
            m_grid.GetDefaultCell(FALSE, FALSE) ? m_grid.GetDefaultCell(FALSE, FALSE)->GetTextClr() : RGB(0, 0, 0);
        const COLORREF tierBack = MarkedRowBack(kTierRowBack);
        for (int row : rows) {
            m_grid.SetItemBkColour(row, 0, tierBack);
            m_grid.SetItemBkColour(row, 1, tierBack);
            // The "|" put into the heading and tier texts above is the mark at which the cell
            // splits its text into two parts, so it must not turn up elsewhere in them.
            if (CGridCellBase* cell = m_grid.GetCell(row, 1))
                cell->SetSplitText(u"|", text, text, kSplitFormat, kSplitFormat);
        }
    }
    return hedged;
}

void CDlgSpecifications::ShowSpecification(const std::string& strReply) {
    Json::Value root;
    // A reply that cannot be parsed ends here, before the grid is touched; the caption and the
    // name stay empty.
    if (!ParseJsonObject(strReply, root, u"contract sheet"))
        return;
    // A missing type reads as 0 and so gets the base and profit currency rows.
    const int symbolType = JsonInt(root, "symbolType");
    const CString marginCurrency = JsonCString(root, "marginCurrency");
    CString lines[7];
    std::vector<std::string> times;
    if (root["tradeTime"].isArray())
        for (const Json::Value& v : root["tradeTime"])
            times.push_back(v.isString() ? v.asString() : std::string());
    FormatTradeTimes(times, lines);

    // Drawing is off while the rows are replaced. There must be no return between here and
    // SetRedraw(TRUE), or the grid would stay frozen.
    m_grid.SetRedraw(FALSE);
    m_grid.DeleteNonFixedRows();
    // Row 0 is the heading. Each added row moves this number on, and the helpers that add several
    // rows take it by reference.
    int row = 1;
    AddSpecRow(Lib(kTextContractSize), JsonCString(root, "contractSize"), row++);
    if (symbolType == 0) {
        AddSpecRow(Lib(kTextBaseCurrency), JsonCString(root, "baseCurrency"), row++);
        AddSpecRow(Lib(kTextProfitCurrency), JsonCString(root, "profitCurrency"), row++);
    } else {
        AddSpecRow(Lib(kTextMarginCurrency), marginCurrency, row++);
    }
    CString text;
    text.Format(u"%d", JsonInt(root, "digits"));
    AddSpecRow(Lib(kTextDigits), text, row++);
    AddSpecRow(Lib(kTextPointDiff), JsonCString(root, "pointDiff"), row++);
    CString lots;
    lots.Format(Lib(kTextLotsFormat), JsonCString(root, "minVolume").GetString());
    text.Format(Lib(kTextLotsFormat), JsonCString(root, "maxVolume").GetString());
    text = lots + u" ~ " + text;
    AddSpecRow(Lib(kTextVolumeRange), text, row++);
    SymbolInfo entry;
    const bool known = CData::GetInstance()->m_dict.GetCodeInfo(m_nCode, entry);
    // A code the dictionary does not know keeps the row; only a known contract of the excluded
    // kind loses it.
    if (!known || static_cast<int>(KindWordOf(entry)) != kCategoryNoMinStop)
        AddSpecRow(Lib(kTextMinStop), JsonCString(root, "minSLRange"), row++);
    text.Format(Lib(kTextLotsFormat), JsonCString(root, "volumeStep").GetString());
    AddSpecRow(Lib(kTextVolumeStep), text, row++);
    // The reply's figure is the fallback: stored tiers replace it unless theirs is negative.
    int hedged = JsonInt(root, "marginHedged");
    if (m_bLevelMargin) {
        const int tierHedged = AddMarginTierRows(JsonUInt32(root, "symbolID"), marginCurrency, row);
        if (tierHedged >= 0)
            hedged = tierHedged;
    } else {
        AddMarginRows(JsonUInt32(root, "marginInitial"), JsonUInt32(root, "holidayMarginInitial"), marginCurrency, row);
    }
    text.Format(u"%s%d%%", Lib(kTextHedgedPrefix).GetString(), hedged);
    AddSpecRow(Lib(kTextHedged), text, row++);
    text.Format(u"%s / %s", JsonCString(root, "buyRate").GetString(), JsonCString(root, "saleRate").GetString());
    AddSpecRow(Lib(kTextSwap), text, row++);
    AddSpecRow(Lib(kTextTripleSwap), JsonCString(root, "threeDayInterest"), row++);
    // A day whose ranges do not fit the value column goes on over further rows.
    CClientDC dc(&m_grid);
    // Text widths depend on the font, so the grid's own font is selected for measuring and taken
    // out again before the device context goes away.
    CFont* oldFont = m_grid.GetFont() ? dc.SelectObject(m_grid.GetFont()) : nullptr;
    // With the initial column width of 216 this leaves 208 pixels for the text.
    const int room = m_grid.GetColumnWidth(1) - kCellTextMargin;
    const auto measure = [&dc](const CString& text) { return static_cast<int>(dc.GetTextExtent(text).cx); };
    for (int i = 0; i < 7; ++i) {
        // An empty day still yields one empty part, so each weekday takes at least one row. The
        // label stands only beside the first row of the first day.
        const std::vector<CString> parts = WrapTradeHours(lines[i], room, measure);
        for (std::size_t k = 0; k < parts.size(); ++k)
            AddSpecRow(i == 0 && k == 0 ? Lib(kTextTradeHours) : CString(), parts[k], row++);
    }
    if (oldFont)
        dc.SelectObject(oldFont);
    // Kept for OnTimer. The number stays right because only the end time row can follow it, and
    // folding the tiers sets their height to 0 without deleting rows.
    m_nServerTimeRow = AddSpecRow(Lib(kTextServerTime), FormatServerTime(GetServerTime()).Right(8), row++);
    if (JsonBool(root, "showEndTime") && symbolType == 2)
        AddSpecRow(Lib(kTextEndTime), JsonCString(root, "endTime"), row++);
    m_grid.SetRedraw(TRUE);
    m_grid.Invalidate();

    SetWindowText(Lib(kTextCaption));
    SetDlgItemText(IDC_NAME, JsonCString(root, "showName"));
}

// Folds or unfolds the tier rows below a margin cell. A tag of 0 marks a cell without the button.
// The block has one heading row besides its n tiers, so with 3 tiers in row 8 the rows 9 to 12
// change. The rows start out visible, and the first click hides them.
void CDlgSpecifications::OnCellButtonClick(int nRow, int nCol) {
    CGridCellBase* cell = m_grid.GetCell(nRow, nCol);
    const int n = cell ? cell->GetCheckImageTag() : 0;
    if (n == 0)
        return;
    for (int i = 1; i <= n + 1 && nRow + i < m_grid.GetRowCount(); ++i)
        m_grid.SetRowHeight(nRow + i, m_grid.GetRowHeight(nRow + i) > 0 ? 0 : kRowHeight);
    // The total height of the rows has changed, so the scroll range has to be worked out again.
    m_grid.ResetScrollBars();
    m_grid.Invalidate();
}

BOOL CDlgSpecifications::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
    if (hdr && hdr->idFrom == IDC_GRID) {
        if (hdr->code == GVN_CHECKIMAGE) {
            const auto* view = reinterpret_cast<const NM_GRIDVIEW*>(lParam);
            OnCellButtonClick(view->iRow, view->iColumn);
            if (pResult)
                *pResult = 0;
            return TRUE;
        }
        // Double and right clicks on the grid are reported as handled, so the base class does not
        // process them.
        if (hdr->code == NM_DBLCLK || hdr->code == NM_RCLICK) {
            if (pResult)
                *pResult = 0;
            return TRUE;
        }
    }
    return CDialog::OnNotify(wParam, lParam, pResult);
}

HBRUSH CDlgSpecifications::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
    const CColorManager* colours = CColorManager::GetInstance();
    // In the dark skin the sheet's face is the grid's ground: no white window around the grid.
    if (nCtlColor == CTLCOLOR_DLG && !CColorManager::GetInstance()->IsLightTheme()) {
        // The brush is a member because the system paints with it after this method has returned.
        // It is made anew on each call, so it follows the current colour table, and the old one is
        // deleted first so that handles do not pile up.
        m_brFace.DeleteObject();
        m_brFace.CreateSolidBrush(colours->GetColor(kEntryRowBack));
        return static_cast<HBRUSH>(m_brFace);
    }
    if (nCtlColor != CTLCOLOR_STATIC || !pDC || !pWnd)
        return CDialog::OnCtlColor(pDC, pWnd, nCtlColor);
    pDC->SetBkMode(TRANSPARENT);
    // The note keeps its own fixed colour in both skins, while other static texts follow the
    // colour table.
    pDC->SetTextColor(pWnd->GetDlgCtrlID() == static_cast<int>(IDC_NOTE) ? kNoteText
                                                                         : colours->GetColor(kEntryStaticText));
    m_brStatic.DeleteObject();
    m_brStatic.CreateSolidBrush(colours->GetColor(kEntryStaticBack));
    return static_cast<HBRUSH>(m_brStatic);
}
