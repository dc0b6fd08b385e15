/*
 * Edits the parameter values of one indicator definition for the chart in view. OnInitDialog
 * builds the controls, reads the chart's kind and period, and then has Fill look up the definition
 * and show its values; that order matters because kind and period decide which values are shown.
 * OnOK checks the entries, writes them straight into the shared definition, saves the store and
 * announces the change. On a K-line chart the values sit in a table with a row per parameter and a
 * column per period; other charts use the defaults. Image buttons cover template buttons, which
 * remain as position markers.
 */
#include "formula_ui/KlineDlgChangeIndexParam.h"

#include <algorithm>

#include "charts/host/KLineView.h"
#include "core/ColorManager.h"
#include "core/Config.h"
#include "core/LangPublic.h"
#include "core/UserUsageHabit.h"
#include "formula_ui/FormulaCommands.h"
#include "marketdata/Data.h"
#include "platform/Locale.h"
#include "textres/TextRes.h"
#include "ui/pane/BusinessWnd.h"
#include "ui/skin/DlgMessage.h"

namespace {

constexpr UINT kTitleText = 4747;
constexpr UINT kNoParamsText = 4710;
constexpr UINT kOutOfRangeText1 = 4758;
constexpr UINT kOutOfRangeText2 = 4759;
constexpr UINT kRestoreText = 4089;
constexpr UINT kOkText = 4649;
constexpr UINT kCancelText = 2062;
constexpr UINT kOkLibraryText = 23711;
constexpr UINT kCancelLibraryText = 23714;
constexpr UINT kAllPeriodsLibraryText = 40059;
constexpr UINT kAllPeriodsText = 50228;
constexpr UINT kTimeShareText = 50229;
constexpr UINT kCheckStripLight = 636;
constexpr UINT kCheckStripDark = 635;
constexpr int kEntryCheckBack = 107;
constexpr int kEntryCheckText = 112;
constexpr int kChartHostType = 2;
constexpr int kBottomMargin = 26;
constexpr int kAllPeriodsGrowth = 25;
constexpr UINT kYesNo = 4;

struct PeriodSlot {
    int code;
    int minutes; // a minute period's suffix "(N分)" (text 64874), or 0 for the bracketed text number
    UINT text;
};
// A row's index is the slot number GetActivePeriodSlot returns, so the order matters: code 1 (5
// minutes) is slot 2 and code 4 (60 minutes) is slot 5.
constexpr PeriodSlot kSlots[] = {
    {35, 1, 0},    {36, 3, 0},   {1, 5, 0},    {2, 15, 0},   {3, 30, 0},     {4, 60, 0},     {37, 0, 2026},
    {38, 0, 2027}, {5, 0, 2028}, {6, 0, 2029}, {7, 0, 2030}, {16, 0, 50225}, {17, 0, 50226}, {15, 0, 50227},
};
constexpr UINT kMinutesText = 64874;

// Built-in parameters whose names are words or bare counters: the label they show instead (the name is
// compared without regard to case, the compiler folds it).
struct ParamWord {
    const char16_t* formula;
    const char16_t* param;
    UINT text;
};
constexpr ParamWord kParamWords[] = {
    {u"MACD", u"SHORT", 64860}, {u"MACD", u"LONG", 64861}, {u"MACD", u"MID", 64862}, {u"VMACD", u"SHORT", 64860},
    {u"VMACD", u"LONG", 64861}, {u"VMACD", u"MID", 64862}, {u"RSI", u"N1", 64863},   {u"RSI", u"N2", 64864},
    {u"RSI", u"N3", 64865},     {u"VRSI", u"N1", 64863},   {u"VRSI", u"N2", 64864},  {u"VRSI", u"N3", 64865},
};

// The formula name must match exactly, the parameter name in any case, and only for system
// definitions: a user's own MACD keeps the names it was given.
CString ParamLabel(const CFormularContent& f, int i) {
    const CString& name = f.m_strParamName[i];
    if (f.m_bSystem)
        for (const ParamWord& w : kParamWords)
            if (f.m_strName == w.formula && name.CompareNoCase(w.param) == 0)
                return LoadResText(w.text);
    return name;
}

CString Bracketed(UINT text) {
    return u"(" + LoadResText(text) + u")";
}

// "%f" without its trailing zeros and then without a trailing point.
CString FormatValue(float value) {
    CString text;
    text.Format(u"%f", static_cast<double>(value));
    // "%f" writes six decimals, so the point stops this trim before the whole digits: 10 becomes
    // "10.000000", then "10.", then "10", while 0.5 ends as "0.5".
    text.TrimRight(u'0');
    text.TrimRight(u'.');
    return text;
}

} // namespace

// Searches kSlots by code and names the period through pSuffix when one is given: code 4 formats
// the minutes text with 60, code 6 brackets text 2029. An unlisted code gets the time-share suffix
// and -1.
int GetActivePeriodSlot(int nPeriodCode, CString* pSuffix) {
    for (int slot = 0; slot < static_cast<int>(std::size(kSlots)); ++slot) {
        if (kSlots[slot].code != nPeriodCode)
            continue;
        if (pSuffix && kSlots[slot].minutes)
            pSuffix->Format(LoadResText(kMinutesText), kSlots[slot].minutes);
        else if (pSuffix)
            *pSuffix = Bracketed(kSlots[slot].text);
        return slot;
    }
    if (pSuffix)
        *pSuffix = Bracketed(kTimeShareText);
    return -1;
}

CKlineDlgChangeIndexParam::CKlineDlgChangeIndexParam(CWnd* pParent) : CDialog(IDD, pParent) {}

void CKlineDlgChangeIndexParam::ReadActiveChart() {
    // The chart whose indicator was clicked, when it opened the dialog; else the active one.
    auto* view = dynamic_cast<CKLineView*>(m_pParentWnd);
    if (!view) {
        IBusinessWnd* active = IBusinessWnd::GetActiveBusinessWnd();
        if (active && active->GetType() == kChartHostType)
            view = dynamic_cast<CKLineView*>(active);
    }
    // Without a chart view both members keep their values; the initial zeros mean a K-line chart
    // with period code 0, which has no slot, so ValueColumn gives -1.
    if (view) {
        m_nChartKind = view->GetChartKind();
        m_nPeriodCode = view->m_kline.m_nPeriod;
    }
}

// The slot number serves only as a filter here; the column itself comes from a separate lookup,
// FindChartPeriodSlot.
int CKlineDlgChangeIndexParam::ValueColumn() const {
    // The column the chart reads its period's values from; none for a period the dialog does not name.
    return GetActivePeriodSlot(m_nPeriodCode) < 0 ? -1 : FindChartPeriodSlot(m_nPeriodCode);
}

int CKlineDlgChangeIndexParam::ParamCount() const {
    // Capped at kRows because the count bounds the indexes into the id and control arrays; a null
    // definition counts as 0, so loops over the parameters do nothing.
    return m_pFormula ? std::min<int>(m_pFormula->m_byParamCount, kRows) : 0;
}

FLOAT11& CKlineDlgChangeIndexParam::PeriodRow(int i) {
    std::vector<FLOAT11>& rows = m_pFormula->m_arrPeriodValue;
    while (static_cast<int>(rows.size()) <= i) {
        FLOAT11 row;
        // rows.size() is the index of the row being added, not i, so each new row gets its own
        // parameter's default: with one row present and i = 3, rows 1, 2 and 3 are added.
        std::fill(std::begin(row.fValue), std::end(row.fValue), m_pFormula->m_fDefault[rows.size()]);
        rows.push_back(row);
    }
    // The reference holds only until a later call adds a row, since push_back can move the table.
    return rows[static_cast<std::size_t>(i)];
}

BOOL CKlineDlgChangeIndexParam::OnInitDialog() {
    CDialog::OnInitDialog();
    CTextRes* library = CTextRes::GetInstance();
    ReplaceTemplateButton(*this, m_btnOk, IDOK, library->LoadStringW(kOkLibraryText, 1), WM_FORMULA_DLG_OK);
    ReplaceTemplateButton(*this, m_btnCancel, IDCANCEL, library->LoadStringW(kCancelLibraryText, 1),
                          WM_FORMULA_DLG_CANCEL);
    CRect rcRestore(0, 0, 0, 0);
    if (CWnd* restore = GetDlgItem(IDC_RESTORE)) {
        restore->GetWindowRect(&rcRestore);
        ScreenToClient(&rcRestore);
        restore->ShowWindow(SW_HIDE);
        restore->SetWindowText(LoadResText(kRestoreText));
    }
    if (m_btnRestore.Create(LoadResText(kRestoreText), rcRestore, this, IDC_RESTORE_IMAGE, WM_RESTORE_DEFAULTS))
        SkinButton(m_btnRestore, *this);
    SetDlgItemText(IDOK, LoadResText(kOkText));
    SetDlgItemText(IDCANCEL, LoadResText(kCancelText));

    const BOOL light = CUserUsageHabit::GetInstance()->m_nTheme != 0;
    // Created empty and hidden; SizeToParameters gives it a place and shows it on a K-line chart
    // only.
    m_chkAllPeriods.Create(library->LoadStringW(kAllPeriodsLibraryText, 1), CRect(0, 0, 0, 0), this, IDC_ALL_PERIODS,
                           WM_ALL_PERIODS);
    CBitmap strip;
    if (strip.LoadBitmap(light ? kCheckStripLight : kCheckStripDark)) {
        m_chkAllPeriods.m_ImageList.Create(14, 14, ILC_COLOR32 | ILC_MASK, 2, 1);
        m_chkAllPeriods.m_ImageList.Add(&strip, RGB(255, 0, 255));
    }
    const CColorManager* colours = CColorManager::GetInstance();
    m_chkAllPeriods.m_clrBk = colours->GetColor(kEntryCheckBack);
    m_chkAllPeriods.m_clrBoxText = colours->GetColor(kEntryCheckText);
    m_chkAllPeriods.ShowWindow(SW_HIDE);
    if (CWnd* templateCheck = GetDlgItem(IDC_TEMPLATE_CHECK))
        templateCheck->ShowWindow(SW_HIDE);

    for (std::size_t k = 0; k < kRows; ++k) {
        m_edits[k].SubclassDlgItem(kEditIds[k], this);
        m_spins[k].SubclassDlgItem(kSpinIds[k], this);
        m_spins[k].SetBuddy(&m_edits[k]);
    }

    ReadActiveChart();
    Fill();
    CString suffix;
    if (m_nChartKind == kKLineChart)
        GetActivePeriodSlot(m_nPeriodCode, &suffix);
    else
        suffix = Bracketed(kTimeShareText);
    SetWindowText(m_strIndicator + LoadResText(kTitleText) + suffix);
    // Posted rather than sent, so the image buttons are laid over their markers after
    // initialisation. OnSize reads the markers' rectangles and needs no size from the message.
    PostMessage(WM_SIZE);
    return TRUE;
}

void CKlineDlgChangeIndexParam::Fill() {
    m_pFormula = CData::GetInstance()->m_kline.FindFormula(m_strIndicator);
    if (!m_pFormula)
        return;
    const int count = ParamCount();
    if (count == 0) {
        ShowMessageBox(m_pFormula->m_strName + LoadResText(kNoParamsText), 0, m_hWnd);
        EndDialog(0);
        return;
    }
    const int slot = ValueColumn();
    for (int i = 0; i < count; ++i) {
        const auto k = static_cast<std::size_t>(i);
        float value = 0.0f;
        if (m_nChartKind != kKLineChart) {
            value = m_pFormula->m_fDefault[i];
            m_fValue[i] = value;
        } else if (slot >= 0) {
            // A row the table lacks reads as the default.
            value = i < static_cast<int>(m_pFormula->m_arrPeriodValue.size())
                        ? m_pFormula->m_arrPeriodValue[k].fValue[slot]
                        : m_pFormula->m_fDefault[i];
        }
        if (CWnd* label = GetDlgItem(kLabelIds[k])) {
            label->SetWindowText(ParamLabel(*m_pFormula, i));
            label->ShowWindow(SW_SHOW);
        }
        m_edits[k].SetWindowText(FormatValue(value));
        m_edits[k].ShowWindow(SW_SHOW);
        // The up-down control takes whole limits, so a maximum of 99.5 becomes 99 here; OnOK
        // compares with the unconverted limits.
        m_spins[k].SetRange32(static_cast<int>(m_pFormula->m_fMin[i]), static_cast<int>(m_pFormula->m_fMax[i]));
        m_spins[k].ShowWindow(SW_SHOW);
    }
    SizeToParameters();
}

void CKlineDlgChangeIndexParam::SizeToParameters() {
    const int count = ParamCount();
    // From three parameters on, the last label sets the height; with one or two, the hidden
    // restore marker does.
    CWnd* anchor = count >= 3 ? GetDlgItem(kLabelIds[static_cast<std::size_t>(count - 1)]) : GetDlgItem(IDC_RESTORE);
    if (!anchor)
        return;
    CRect rcAnchor, rcWindow;
    anchor->GetWindowRect(&rcAnchor);
    GetWindowRect(&rcWindow);
    rcWindow.bottom = rcAnchor.bottom + kBottomMargin;
    if (m_nChartKind == kKLineChart) {
        CRect rcClient;
        GetClientRect(&rcClient);
        CPoint bottom(0, rcWindow.bottom);
        // The box is a child and needs client coordinates, while the window is moved in screen
        // ones. With the anchor's bottom at 300 the window would end at 326; the box covers 321 to
        // 336, and the window then grows to 351.
        ScreenToClient(&bottom);
        m_chkAllPeriods.MoveWindow(10, bottom.y - 5, rcClient.right - 10 - 10, 15);
        m_chkAllPeriods.SetWindowText(LoadResText(kAllPeriodsText));
        m_chkAllPeriods.ShowWindow(SW_SHOW);
        rcWindow.bottom += kAllPeriodsGrowth;
    }
    MoveWindow(&rcWindow);
}

void CKlineDlgChangeIndexParam::OnOK() {
    if (!m_pFormula)
        return;
    const int slot = ValueColumn();
    const int count = ParamCount();
    for (int i = 0; i < count; ++i) {
        const auto k = static_cast<std::size_t>(i);
        CString text;
        m_edits[k].GetWindowText(text);
        m_fValue[i] = static_cast<float>(_wtof(text));
        const bool above = m_fValue[i] > m_pFormula->m_fMax[i];
        if (above || m_fValue[i] < m_pFormula->m_fMin[i]) {
            CString question;
            question.Format(u"%s%d%s", LoadResText(kOutOfRangeText1), i + 1, LoadResText(kOutOfRangeText2));
            // The first answer returns to the edit with its text selected; any other takes the
            // limit that was passed, so 250 against a maximum of 100 is stored as 100.
            if (ShowMessageBox(question, kYesNo, m_hWnd) == MSGBOX_FIRST) {
                m_edits[k].SetFocus();
                m_edits[k].SetSel(0, -1);
                return;
            }
            m_fValue[i] = above ? m_pFormula->m_fMax[i] : m_pFormula->m_fMin[i];
        }
        if (m_nChartKind != kKLineChart) {
            m_pFormula->m_fDefault[i] = m_fValue[i];
        } else if (m_bAllPeriods) {
            // Both calls yield the same row: whichever runs first adds it if needed and the second
            // adds nothing, so the two iterators belong to one array.
            std::fill(std::begin(PeriodRow(i).fValue), std::end(PeriodRow(i).fValue), m_fValue[i]);
        } else if (slot >= 0) {
            PeriodRow(i).fValue[slot] = m_fValue[i];
        }
    }
    // Saving and notifying wait until the loop has accepted every parameter; a return for
    // correction reaches neither.
    SaveFormulaStore();
    CConfig::GetInstance()->NotifyIndicatorsChanged();
    EndDialog(IDOK);
}

// Puts the defaults back into the edits. The table is written here only with all periods ticked; a
// single period's column changes when OnOK runs.
void CKlineDlgChangeIndexParam::RestoreDefaults() {
    const int count = ParamCount();
    for (int i = 0; i < count; ++i) {
        if (m_nChartKind == kKLineChart && m_bAllPeriods)
            std::fill(std::begin(PeriodRow(i).fValue), std::end(PeriodRow(i).fValue), m_pFormula->m_fDefault[i]);
        m_edits[static_cast<std::size_t>(i)].SetWindowText(FormatValue(m_pFormula->m_fDefault[i]));
    }
    CConfig::GetInstance()->NotifyIndicatorsChanged();
}

LRESULT CKlineDlgChangeIndexParam::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (HandleFormulaDialogButton(*this, message))
        return 0;
    if (message == WM_RESTORE_DEFAULTS) {
        RestoreDefaults();
        return 0;
    }
    if (message == WM_ALL_PERIODS) {
        // The flag is flipped per message and not read from the box, so it relies on one message
        // per click.
        m_bAllPeriods = !m_bAllPeriods;
        return 0;
    }
    return CDialog::WindowProc(message, wParam, lParam);
}

BOOL CKlineDlgChangeIndexParam::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam);
    if (id == IDC_RESTORE && HIWORD(wParam) == BN_CLICKED) {
        RestoreDefaults();
        return TRUE;
    }
    if (HIWORD(wParam) == EN_SETFOCUS)
        for (std::size_t k = 0; k < kEditIds.size(); ++k)
            if (kEditIds[k] == id) {
                // Selecting the whole text lets the first key typed replace the old value.
                m_edits[k].SetSel(0, -1);
                return TRUE;
            }
    return CDialog::OnCommand(wParam, lParam);
}

void CKlineDlgChangeIndexParam::OnSize(UINT nType, int cx, int cy) {
    CDialog::OnSize(nType, cx, cy);
    const std::pair<CPngButtonEx*, int> buttons[] = {
        {&m_btnOk, IDOK}, {&m_btnCancel, IDCANCEL}, {&m_btnRestore, IDC_RESTORE}};
    for (const auto& [button, placeId] : buttons) {
        CWnd* place = GetDlgItem(placeId);
        // WM_SIZE can arrive before OnInitDialog has created the image buttons, so a missing
        // window is skipped.
        if (!button->GetSafeHwnd() || !place)
            continue;
        CRect rc;
        place->GetWindowRect(&rc);
        ScreenToClient(&rc);
        button->MoveWindow(&rc);
    }
}

HBRUSH CKlineDlgChangeIndexParam::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
    if (nCtlColor == CTLCOLOR_STATIC || nCtlColor == CTLCOLOR_DLG)
        return SetFormulaStaticColors(pDC, m_brBackground);
    return CDialog::OnCtlColor(pDC, pWnd, nCtlColor);
}

void CKlineDlgChangeIndexParam::OnPaint() {
    CPaintDC dc(this);
    PaintFormulaDialogBackground(*this, dc);
}

BOOL CKlineDlgChangeIndexParam::OnEraseBkgnd(CDC*) {
    // TRUE reports the erasing as done, which leaves the background to OnPaint and avoids a flash
    // between the two.
    return TRUE;
}
