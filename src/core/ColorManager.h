#pragma once

// CColorManager: the program's two colour themes (0 dark, 1 light) and the shared skin bitmaps.
//
// Every owner-drawn window asks the one instance for colour entry N (0..177) of the current theme at the
// moment it paints, so a theme switch is one number changed and a repaint. Interface thread only.

#include "platform/Gdi.h"
#include "platform/Types.h"

class CColorManager {
public:
    static constexpr int kColorCount = 178; // entries per theme
    static constexpr int kRowCount = 4;     // skin rows; theme 1 reads row 3, every other theme row 0
    static constexpr int kLightRow = 3;
    static constexpr int kThemeKinds = 5; // bitmap kinds 0..4 follow the theme
    static constexpr int kSingleBitmaps = 17;

    // The process-wide instance, created on first call; null only when it cannot be allocated (the next
    // call tries again). It is never destroyed while the process runs.
    static CColorManager* GetInstance();

    virtual ~CColorManager() = default;
    CColorManager(const CColorManager&) = delete;
    CColorManager& operator=(const CColorManager&) = delete;

    // Entry nIndex (0..177, unchecked) of the current theme: one row choice and one array read.
    COLORREF GetColor(int nIndex) const { return m_crColor[m_nTheme == 1 ? kLightRow : 0][nIndex]; }

    // One of the manager's bitmaps: kinds 0..4 by the current theme, 5..12 and 14..22 the same in both
    // themes; null for kind 13 and for kinds 23 and above. The manager owns it; a bitmap whose resource
    // is missing is returned empty.
    CBitmap* GetGdiObject(unsigned int nKind);

    // Rise and fall colours (entries 162/172 green, 163/173 red) of both themes: the brighter pair when
    // nFlag is non-zero (the built-in values), the deeper pair when it is 0.
    void SetUpDownColors(int nFlag);
    // The colour of a rising value: entry 173 (red) when nRedForRise is non-zero, else entry 172 (green).
    COLORREF GetUpColor(int nRedForRise) const;
    // The colour of a falling value: entry 172 (green) when nRedForRise is non-zero, else entry 173 (red).
    COLORREF GetDownColor(int nRedForRise) const;

    // Whether the current theme is the light one.
    bool IsLightTheme() const { return m_nTheme == 1; }

    // The current theme: 0 dark, 1 light. Written by the main window's theme switch only.
    int m_nTheme = 0;
    // The colour table, 0x00BBGGRR. Rows 1 and 2 are never assigned and stay white.
    COLORREF m_crColor[kRowCount][kColorCount];

private:
    CColorManager();
    // Fills the built-in colours of both themes and loads the bitmaps.
    void LoadDefaultColors();

    // Kinds 0..4: element 0 for the dark theme (1 and 2 hold the same bitmap and are never handed out),
    // element 3 for the light theme.
    CBitmap m_bmpThemed[kThemeKinds][kRowCount];
    // Kinds 5..12 and 14..22, in kind order.
    CBitmap m_bmpSingle[kSingleBitmaps];
};

// The contrast ratio of two colours, 1 to 21 (by their relative luminance).
double ContrastRatio(COLORREF a, COLORREF b);

// The ink as legible on the fill as a figure must be (4.5:1): a colour that falls short (the rise and fall reds and
// greens read 3.85:1 and 2.6:1 on the hover boxes' dark and light fills) is mixed toward white on a dark fill,
// toward black on a light one, in sixteenths until it reaches that; a colour that reads is kept.
COLORREF LegibleOnFill(COLORREF ink, COLORREF fill);
