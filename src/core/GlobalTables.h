#pragma once

// Constant tables shared by several units: the brand texts, the indicator tree's menu texts, the chart title bar's
// button sets, the display rules of the built-in indicators, and the saved-state sections of the three chart
// widgets with the reader of a stored section run. All are built from constants and never change.

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/String.h"
#include "platform/Types.h"

// ---- brand texts ---------------------------------------------------------------------------------------------------
extern const char16_t* const g_packageName; // "package_name" of the start-up record, "appName" of device updates
extern const char16_t* const g_brandCode;   // replaces the maker prefix "QD" in grid cell texts
extern const char16_t* const g_platformKey; // plat_type_key of the message-centre version query

// ---- indicator tree ------------------------------------------------------------------------------------------------
constexpr int INDICATOR_TREE_TEXT_COUNT = 17;
// The tree's context-menu texts, in order; g_indicatorTreeCommands gives each its command (0: not used).
extern const char16_t* const g_indicatorTreeTexts[INDICATOR_TREE_TEXT_COUNT];
extern const int g_indicatorTreeCommands[INDICATOR_TREE_TEXT_COUNT];
// The text number by which the tree recognises one of its items (read through LoadResText when used).
constexpr UINT INDICATOR_TREE_ITEM_TEXT = 4927;

// ---- title-bar button sets -----------------------------------------------------------------------------------------
struct TitleButtonDef {
    int nKind;
    int nBitmap; // bitmap resource, 0 = none
    int nTextId;
    int nValue1; // copied to the button with the text when the text is not empty
    int nValue2;
    const char16_t* pszText;
};
constexpr int TITLE_BUTTONS_KLINE = 7;
constexpr int TITLE_BUTTONS_FENSHI = 2;
constexpr int TITLE_BUTTONS_TICK = 7;
// Left-to-right order on screen (the title bar places them from its right end, last record first).
extern const TitleButtonDef g_titleButtonsKLine[TITLE_BUTTONS_KLINE];
extern const TitleButtonDef g_titleButtonsFenShi[TITLE_BUTTONS_FENSHI];
extern const TitleButtonDef g_titleButtonsTick[TITLE_BUTTONS_TICK];

// ---- indicator display rules ---------------------------------------------------------------------------------------
struct IndicatorDisplayInfo {
    const char16_t* name;
    int axisDigits;  // decimals of the sub-chart's axis labels; -1: the product's price digits
    int valueDigits; // decimals of the value read-out; -1: the product's price digits
    int refLineCount;
    const float* refLineValues; // refLineCount values, or null
};
constexpr int INDICATOR_DISPLAY_COUNT = 51;
extern const float g_oscillatorRefLines[5];
extern const IndicatorDisplayInfo g_indicatorDisplayTable[INDICATOR_DISPLAY_COUNT];
// The first record whose name equals the text (case-sensitive); null for any other name (a user formula).
const IndicatorDisplayInfo* FindIndicatorInfo(const CString& name);
// An indicator value as a chart shows it. Mode -1: nDigits decimals ("---" for the no-value marker); -2 and -3:
// the volume texts; any other mode: that many decimals, magnitudes from 1000 on as K and from 1,000,000 as M.
CString FormatIndicatorValue(int nMode, float value, int nDigits);

// ---- saved chart state ---------------------------------------------------------------------------------------------
// A widget's saved state is a run of sections {total length (this 12-byte head, payload and trailing data),
// payload length, section index, payload, trailing data}, all little-endian 32-bit ints in the head.
struct StateSectionDef {
    int nSize;                                    // size of the section in the current layout
    void (*pfnDefault)(BYTE* pBuffer, int nSize); // fills a buffer of nSize with the default (null buffer: nothing)
    bool bAppends = false; // each section adds an entry (an overlay, a drawn object): no default when missing
};
constexpr int STATE_SECTION_HEAD = 12;
constexpr int FENSHI_STATE_SECTIONS = 5;
constexpr int KLINE_STATE_SECTIONS = 6;
constexpr int TICK_STATE_SECTIONS = 4;
extern const StateSectionDef g_fenShiStateSections[FENSHI_STATE_SECTIONS];
extern const StateSectionDef g_klineStateSections[KLINE_STATE_SECTIONS];
extern const StateSectionDef g_tickStateSections[TICK_STATE_SECTIONS];

// Applies one filled section to the widget: its index, the buffer of the table's size, and the stored trailing
// data (bytes behind the payload inside the section, e.g. a drawn object's text).
using StateSectionApplier = std::function<void(int nIndex, BYTE* pBuffer, const BYTE* pTrailing, int nTrailing)>;

// Checks one stored section before it is applied (index, stored payload and its length, trailing data and its
// length); false ends the restore as a section whose lengths do not fit.
using StateSectionCheck =
    std::function<bool(int nIndex, const BYTE* pPayload, int nPayload, const BYTE* pTrailing, int nTrailing)>;

// Restores a stored run section by section: each known section gets the table's default overlaid with the first
// min(payload, size) bytes of its payload and is applied; sections of an unknown index are passed over. The run
// is checked against its real length (and by the check, when given): a section whose lengths do not fit what is
// left ends the restore, every known section not yet applied is applied with its default (except the appending
// ones), one line is logged and the result is false.
bool RestoreStateSections(const BYTE* pData, int nLength, const StateSectionDef* pTable, int nTableSize,
                          const StateSectionApplier& apply, const StateSectionCheck& check = nullptr);
// Writes one section (head, payload, trailing data) to the end of out.
void AppendStateSection(std::vector<BYTE>& out, int nIndex, const BYTE* pPayload, int nPayload,
                        const BYTE* pTrailing = nullptr, int nTrailing = 0);
