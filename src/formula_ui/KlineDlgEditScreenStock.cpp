/*
 * Works on a copy of one definition: OnInitDialog builds the skinned controls, LoadDefinition and
 * FillParams fill the dialog's members, and UpdateData carries these to the controls and back. The
 * parameter table has eight rows but only four rows of edits, so m_nParamPage decides which half
 * ExchangePage moves. Clicks on the image buttons and the tab bar arrive in WindowProc as private
 * messages, while typing in the formula box arrives in OnCommand and recolours the text. OnOK runs
 * the same test as the test button, then copies the members into the definition, compiles it,
 * saves the store and notifies the charts, in that order.
 */
#include "formula_ui/KlineDlgEditScreenStock.h"

#include <algorithm>

#include "core/ColorManager.h"
#include "core/Config.h"
#include "core/LangPublic.h"
#include "formula/FormulaStore.h"
#include "formula_ui/DialogEDITZBGSHS.h"
#include "formula_ui/DialogLOGGSSM.h"
#include "formula_ui/FormulaCommands.h"
#include "formula_ui/FunctionHelp.h"
#include "formula_ui/KlineDlgCanUsedPeriod.h"
#include "marketdata/Data.h"
#include "platform/Desktop.h"
#include "platform/Locale.h"
#include "ui/skin/DlgMessage.h"
#include "ui/skin/MemDCLy.h"

int g_nFormulaTab = 0;

namespace {

// Colouring on every change of the formula text is held back while an editor colours its text the first time,
// so that the changes of the colouring itself do not come back as changes. One flag for every editor.
BOOL g_bColorOnChange = TRUE;

constexpr UINT kTextBadName = 4713;
constexpr UINT kTextSaveWithError = 4714;
constexpr UINT kTextNameTaken = 4715;
constexpr UINT kTextChangeBuiltIn = 4716;
constexpr UINT kTextAlreadyListed = 4717;
constexpr UINT kTextParamRefused = 4718;
constexpr UINT kTextNameTooLong = 4750;
constexpr UINT kTextPassed = 4918;
constexpr UINT kTextPage1 = 4066;
constexpr UINT kTextPage2 = 4067;
constexpr UINT kTextNotesCaption = 4074;
constexpr UINT kTextExplainCaption = 4078;
constexpr UINT kMsgOkCancelQuestion = 33;
constexpr UINT kMsgYesNo = 4;
constexpr int kMaxNameLength = 10;
constexpr int kEntryBackground = 48;
constexpr int kEntryParamFrame = 166;
constexpr int kEntryButtonText = 89;
constexpr int kEntryTabSelFill = 91; // the selected tab's ground, as in the formula manager's tab bar
constexpr int kButtonCount = 8;
constexpr int kParamEditsShown = 4;
constexpr int kPageRows = 4;
// In a parameter or line fault, position codes from here up mean an offset into the reference
// lines' text, and lower ones from kParamCodeBase up mean a parameter cell. A fault in the formula
// is a plain character position instead.
constexpr int kLineCodeBase = 1000;
// Where a parameter cell's code starts: r x 10 + c + 11 after the reduction.
constexpr int kParamCodeBase = 11;
constexpr float kNoValueText = -1000.0f;
constexpr int kTwips10Points = 200;
const CRect kParamFrame(11, 125, 262, 235);

// Button places, ids and click messages, in the order of ButtonTexts().
struct ButtonSpec {
    int place;
    int id;
    UINT message;
};
constexpr ButtonSpec kButtons[kButtonCount] = {
    {1, 1, WM_FORMULA_DLG_OK},
    {2, 2, WM_FORMULA_DLG_CANCEL},
    {919, 4, CKlineDlgEditScreenStock::WM_INSERT_FUNCTION},
    {924, 1126, CKlineDlgEditScreenStock::WM_TEST},
    {1228, 999, CKlineDlgEditScreenStock::WM_SPARE},
    {1227, 1127, CKlineDlgEditScreenStock::WM_NOTES},
    {1229, 3, CKlineDlgEditScreenStock::WM_INSERT_COLOR},
    {1131, 879, CKlineDlgEditScreenStock::WM_EXPLAIN},
};

// Used for judging a name only: one made of blanks counts as empty, while an accepted name is
// stored with its blanks.
CString NoBlanks(CString text) {
    text.Remove(u' ');
    text.Remove(u'\t');
    return text;
}

// "%.4f" without its trailing zeros and then without a trailing point; -1000 shows as nothing.
CString FormatParam(float value) {
    if (value == kNoValueText)
        return CString();
    CString text;
    text.Format(u"%.4f", static_cast<double>(value));
    // The order matters: trimming zeros stops at the point, so 100 goes from "100.0000" to "100."
    // and then to "100", and 12.5 becomes "12.5". Trimming the zeros after the point is gone would
    // turn 100 into 1.
    text.TrimRight(u'0');
    text.TrimRight(u'.');
    return text;
}

// Index into the definition's per-language text arrays; a language outside their range uses slot 0
// rather than reading past the end.
int CurrentLangType() {
    const int lang = CLangPublic::GetInstance()->m_nLangType;
    return lang >= 0 && lang < FORMULA_LANGUAGES ? lang : 0;
}

CKLineData& Bars() {
    return CData::GetInstance()->m_kline;
}

// A parameter's new default. The charts read the per-period table, so the periods that still hold the old default
// take the new one; a value set for a period in the parameter window stays.
void ChangeDefault(CFormularContent& f, int i, float value) {
    // A parameter just added may have no row in the per-period table yet, hence the size check.
    if (static_cast<std::size_t>(i) < f.m_arrPeriodValue.size())
        for (float& periodValue : f.m_arrPeriodValue[static_cast<std::size_t>(i)].fValue)
            if (periodValue == f.m_fDefault[i])
                periodValue = value;
    // Written last, because the loop compares with the old default. With default 12, period values
    // 12, 12, 20 and new default 14, the periods become 14, 14, 20.
    f.m_fDefault[i] = value;
}

} // namespace

// A new definition starts with every period usable; LoadDefinition replaces the marks with those
// of an existing one.
CKlineDlgEditScreenStock::CKlineDlgEditScreenStock(UINT nIDTemplate, CWnd* pParent) : CDialog(nIDTemplate, pParent) {
    std::fill(std::begin(m_byPeriods), std::end(m_byPeriods), BYTE{1});
}

std::array<UINT, 8> CKlineDlgEditScreenStock::ButtonTexts() const {
    return {4046, 4153, 4055, 4054, 4052, 4053, 4057, 4056};
}

// UpdateData moves all these fields together, so a method that changes one member and writes it
// out must first read the controls, or text typed since the last exchange is lost. The formula and
// the notes are not exchanged here: the formula is read from its box, the notes live in
// m_strNotes.
void CKlineDlgEditScreenStock::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Check(pDX, IDC_PASSWORD_CHECK, m_bPasswordCheck);
    DDX_Check(pDX, IDC_COMMON, m_bCommonCheck);
    DDX_Text(pDX, IDC_DESCRIPTION, m_strDescription);
    DDX_Text(pDX, IDC_EXPLAIN, m_strExplain);
    DDX_Text(pDX, IDC_NAME, m_strName);
    DDX_Text(pDX, IDC_PASSWORD, m_strPassword);
    DDX_Text(pDX, IDC_LINES, m_strLines);
    DDX_Text(pDX, IDC_STATUS, m_strStatus);
    DDX_Text(pDX, IDC_TERM, m_strTerm);
    DDX_Text(pDX, IDC_GROUP, m_strGroup);
    // The parameter edits show four rows of the table: the page's rows.
    ExchangePage(m_nParamPage, pDX->m_bSaveAndValidate == FALSE);
}

// Row r of the edits stands for table row nPage x 4 + r: on page 1 the third row of edits is
// parameter 7, table row 6. The rows of the other page stay as they are in m_strParam.
void CKlineDlgEditScreenStock::ExchangePage(int nPage, bool bToEdits) {
    for (int r = 0; r < kPageRows; ++r)
        for (int c = 0; c < FORMULA_PARAM_COLUMNS; ++c) {
            CWnd* edit = GetDlgItem(kParamIds[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)]);
            if (!edit)
                continue;
            CString& cell = m_strParam.cell[nPage * kPageRows + r][c];
            if (bToEdits)
                edit->SetWindowText(cell);
            else
                edit->GetWindowText(cell);
        }
}

// The template's controls serve as placeholders: each button takes the rectangle of its
// placeholder, which is then hidden. Without a placeholder the button is still created, with an
// empty rectangle.
void CKlineDlgEditScreenStock::CreateButtons() {
    const std::array<UINT, 8> texts = ButtonTexts();
    // Runs parallel to kButtons and ButtonTexts(): one index picks the place, the text and the
    // button, so a change of order in one must be made in all three.
    CPngButtonEx* buttons[kButtonCount] = {&m_btnOk,    &m_btnCancel, &m_btnInsertFunction, &m_btnTest,
                                           &m_btnSpare, &m_btnNotes,  &m_btnInsertColor,    &m_btnExplain};
    for (int i = 0; i < kButtonCount; ++i) {
        CRect rc(0, 0, 0, 0);
        if (CWnd* place = GetDlgItem(kButtons[i].place)) {
            place->GetWindowRect(&rc);
            ScreenToClient(&rc);
            place->ShowWindow(SW_HIDE);
            // The template's OK and Cancel stay enabled though hidden: Enter and Esc reach the dialog through them.
            if (kButtons[i].place != IDOK && kButtons[i].place != IDCANCEL)
                place->EnableWindow(FALSE);
        }
        const CString text = LoadResText(texts[static_cast<std::size_t>(i)]);
        if (buttons[i]->Create(text, rc, this, static_cast<UINT>(kButtons[i].id), kButtons[i].message)) {
            SkinButton(*buttons[i], *this);
            buttons[i]->SetWindowText(text);
        }
    }
    // Created like the others to keep the indexes aligned, but not shown; WindowProc swallows its
    // message.
    m_btnSpare.ShowWindow(SW_HIDE);

    CRect rcTab(0, 0, 0, 0);
    if (CWnd* place = GetDlgItem(IDC_TAB)) {
        place->GetWindowRect(&rcTab);
        ScreenToClient(&rcTab);
        place->ShowWindow(SW_HIDE);
    }
    const CColorManager* colours = CColorManager::GetInstance();
    m_tabParams.m_nNotifyMessage = WM_PARAM_PAGE;
    // The hidden placeholder keeps the id 933, so the tab bar gets 10933 and GetDlgItem(IDC_TAB)
    // stays unambiguous.
    m_tabParams.CreateEx(0, nullptr, u"", WS_CHILD | WS_VISIBLE, rcTab, this, IDC_TAB + 10000);
    m_tabParams.m_clrBackground = colours->GetColor(kEntryBackground);
    m_tabParams.m_clrText = colours->GetColor(kEntryButtonText);
    m_tabParams.m_clrSelText = colours->GetColor(kEntryButtonText);
    m_tabParams.m_clrSelFill = colours->GetColor(kEntryTabSelFill);
    m_tabParams.m_clrUnderline = colours->GetColor(kEntryParamFrame);
    m_tabParams.m_clrLine = colours->GetColor(kEntryParamFrame);
    m_tabParams.AddTab(LoadResText(kTextPage1), FALSE);
    m_tabParams.AddTab(LoadResText(kTextPage2), TRUE);
    m_tabParams.SetCurSel(0);
}

BOOL CKlineDlgEditScreenStock::OnInitDialog() {
    CDialog::OnInitDialog();
    LoadFunctionHelpTexts();
    CreateButtons();
    // Must come before LoadDefinition, which sets the format and the text through m_editFormula.
    m_editFormula.SubclassDlgItem(IDC_FORMULA, this);
    // Column 0 holds the names and stays a plain edit; the other three columns of four rows fill
    // exactly the 12 entries of m_numberEdits. The index is not checked, so the array must grow
    // with kParamIds.
    std::size_t n = 0;
    for (const auto& row : kParamIds)
        for (std::size_t c = 1; c < row.size(); ++c)
            m_numberEdits[n++].SubclassDlgItem(row[c], this);

    // The other kinds open without loading anything, so m_pFormula stays as the caller left it.
    if (m_nKind == FORMULA_KIND_INDICATOR)
        LoadDefinition();
    if (m_pFormula && !m_pFormula->m_strLock2.IsEmpty())
        m_editFormula.SetWindowText(u""); // a locked definition's text is never shown

    g_bColorOnChange = FALSE;
    ColorFormulaText();
    // A rich edit reports EN_CHANGE only when its event mask asks for it. Adding the bit after the
    // first colouring lets typing reach OnCommand, and the bits already set are kept.
    m_editFormula.SetEventMask(m_editFormula.GetEventMask() | ENM_CHANGE);
    g_bColorOnChange = TRUE;
    // Lays out the formula box once the initialisation is over. The message carries no size, which
    // does no harm because OnSize measures the client area itself.
    PostMessage(WM_SIZE);
    return FALSE; // the focus is in the name box (a new definition) or the formula box
}

// Three cases: no original name means a new definition, a name that is not in the list leaves
// m_pFormula null so that OnOK adds a definition, and a name that is found fills the dialog from
// that entry. Each case calls FillParams before UpdateData(FALSE), so the edits receive the
// finished table.
void CKlineDlgEditScreenStock::LoadDefinition() {
    CButton* mainChart = dynamic_cast<CButton*>(GetDlgItem(IDC_MAIN_CHART));
    CButton* ownPane = dynamic_cast<CButton*>(GetDlgItem(IDC_OWN_PANE));
    if (m_strOrigName.IsEmpty()) {
        m_pFormula = nullptr;
        m_strExplain.Empty();
        if (ownPane)
            ownPane->SetCheck(BST_CHECKED);
        if (mainChart)
            mainChart->SetCheck(BST_UNCHECKED);
        m_bPasswordCheck = 0;
        if (CWnd* password = GetDlgItem(IDC_PASSWORD))
            password->EnableWindow(FALSE);
        // The group it is filed under comes in the store's form: shown in the interface's language, as an edited
        // definition's is.
        m_strGroup = LoadStoreWord(m_strGroup);
        FillParams();
        UpdateData(FALSE);
        if (g_nFormulaTab == 2) {
            // Made from the view of frequently used definitions: it is one of them.
            m_bCommonCheck = 1;
            // The mark was set after the first exchange, so it needs a second one to show. The box
            // is then disabled, which keeps the mark on until OK.
            UpdateData(FALSE);
            if (CWnd* common = GetDlgItem(IDC_COMMON))
                common->EnableWindow(FALSE);
        }
        // A new definition starts with its name: the keys go to the first box, "名称".
        if (CWnd* name = GetDlgItem(IDC_NAME))
            GotoDlgCtrl(name);
        return;
    }
    m_pFormula = Bars().FindFormula(m_strOrigName);
    if (!m_pFormula) {
        m_strGroup = LoadStoreWord(m_strGroup);
        FillParams();
        UpdateData(FALSE);
        return;
    }
    CFormularContent& f = *m_pFormula;
    m_strName = f.m_strName;
    // The placement at opening, kept with m_bWasCommon so that AdjustCommonSubCount can compare
    // before and after when OK is pressed.
    m_bWasMain = f.m_bMainChart != 0;
    if (mainChart && ownPane) {
        mainChart->SetCheck(f.m_bMainChart == 1 ? BST_CHECKED : BST_UNCHECKED);
        ownPane->SetCheck(f.m_bMainChart == 1 ? BST_UNCHECKED : BST_CHECKED);
        mainChart->EnableWindow(!f.m_bSystem);
        ownPane->EnableWindow(!f.m_bSystem);
    }
    // Disabling the box stops typing but not the exchange: the lines' text still passes through
    // m_strLines into StoreHorizLines on OK.
    if (f.m_bMainChart == 1)
        if (CWnd* lines = GetDlgItem(IDC_LINES))
            lines->EnableWindow(FALSE);
    m_strLines.Empty();
    // Used entries stand at the front of the array, and the first value below -1e20 ends them.
    // Lines at 20 and 80 show as "20.00;80.00;", a form that StoreHorizLines can split again;
    // decimals beyond the second are not shown.
    for (float line : f.m_fHorizLine) {
        if (line < -1e20f)
            break;
        CString piece;
        piece.Format(u"%.2f;", static_cast<double>(line));
        m_strLines += piece;
    }
    m_strDescription = LoadStoreWord(f.m_strDescription);
    m_bPasswordCheck = f.m_bPassword ? 1 : 0;
    m_strPassword = f.m_bPassword ? f.m_strPassword : CString();
    if (CWnd* password = GetDlgItem(IDC_PASSWORD))
        password->EnableWindow(f.m_bPassword ? TRUE : FALSE);
    if (f.m_bSystem)
        if (auto* name = dynamic_cast<CEdit*>(GetDlgItem(IDC_NAME)))
            name->SetReadOnly(TRUE);
    m_strExplain = f.m_strExplain;
    CString formula = f.m_strFormula;
    formula.Trim();
    // The rich edit needs cbSize to recognise the structure, and the mask limits the change to the
    // height. Heights are in twips, 20 to the point, so 200 is 10 points. Set before the text, it
    // applies to the text that follows.
    CHARFORMAT cf{};
    cf.cbSize = sizeof(cf);
    cf.dwMask = CFM_SIZE;
    cf.yHeight = kTwips10Points;
    m_editFormula.SetDefaultCharFormat(cf);
    m_editFormula.SetWindowText(formula);
    m_editFormula.SetFocus();
    m_bCommonCheck = f.m_bCommon;
    m_bWasCommon = f.m_bCommon == 1;
    if (f.m_bCommon && m_nCommonSubCount <= 4 && f.m_bMainChart == 0)
        if (CWnd* common = GetDlgItem(IDC_COMMON))
            common->EnableWindow(FALSE); // one of the last four frequently used own-pane indicators
    FillParams();
    // A copy, so that changes made in the period window reach the definition only through OnOK.
    std::copy(std::begin(f.m_byPeriods), std::end(f.m_byPeriods), std::begin(m_byPeriods));
    m_strTerm = f.m_strTerm;
    m_strGroup = LoadStoreWord(f.m_strGroup);
    m_strNotes = f.m_strNotes;
    UpdateData(FALSE);
}

// Writes all eight rows, emptying those past the count, so that no text of an earlier fill is left
// to be counted as a parameter.
void CKlineDlgEditScreenStock::FillParams() {
    if (m_pFormula && m_pFormula->m_byParamCount > FORMULA_MAX_PARAMS)
        m_pFormula->m_byParamCount = 0; // a count the store cannot hold shows as none
    const int count = m_pFormula ? m_pFormula->m_byParamCount : 0;
    for (int i = 0; i < FORMULA_MAX_PARAMS; ++i) {
        CString* row = m_strParam.cell[i];
        if (i >= count) {
            for (int c = 0; c < FORMULA_PARAM_COLUMNS; ++c)
                row[c].Empty();
            continue;
        }
        const CFormularContent& f = *m_pFormula;
        row[FORMULA_PARAM_NAME] = f.m_strParamName[i];
        // With slot -1 the last column holds the default itself. With a period slot it shows the
        // value in force for that period, and OnOK then leaves the defaults alone, so that a
        // period's value does not become the default.
        if (m_nPeriodSlot == -1) {
            row[FORMULA_PARAM_MAX] = FormatParam(f.m_fMax[i]);
            row[FORMULA_PARAM_MIN] = FormatParam(f.m_fMin[i]);
            row[FORMULA_PARAM_DEFAULT] = FormatParam(f.m_fDefault[i]);
        } else {
            const CString value = FormatParam(GetFormulaParamValue(i, m_nPeriodSlot, m_pFormula));
            row[FORMULA_PARAM_MAX] = FormatParam(f.m_fMax[i]);
            row[FORMULA_PARAM_MIN] = FormatParam(f.m_fMin[i]);
            row[FORMULA_PARAM_DEFAULT] = value;
        }
    }
    m_nParamPage = 0;
}

// ---- test ----

bool CKlineDlgEditScreenStock::CheckParamName(const CString& strName) {
    return CheckFormulaParamName(strName, m_strError);
}

// Reads the controls, hands copies to the checker and takes the parameters and lines back, since
// the checker may have rewritten them; ShowTestResult then puts them into the edits. Afterwards
// m_nErrorPos is -1 if nothing was found, which OnOK relies on.
void CKlineDlgEditScreenStock::TestFormula() {
    UpdateData(TRUE);
    FormulaTestRun run;
    run.params = m_strParam;
    run.strLines = m_strLines;
    // The range 0 to -1 is the whole text. It is read from the box because no member mirrors the
    // formula.
    run.strFormula = m_editFormula.GetTextRange(0, -1);
    run.nKind = m_nKind;
    RunFormulaTest(run);
    m_strParam = run.params;
    m_strLines = run.strLines;
    m_nErrorPos = run.nErrorPos;
    m_strError = run.strError;
    ShowTestResult(run);
}

// A fault in a parameter or line moves the focus to its edit, and any other result goes to the
// formula box. The status text goes out with UpdateData(FALSE) before the focus and, for the
// lines, the caret are set, since replacing an edit's text would move its caret.
void CKlineDlgEditScreenStock::ShowTestResult(const FormulaTestRun& run) {
    if (run.outcome == FormulaTestOutcome::EmptyFormula) {
        m_strStatus = m_strError; // an earlier test's verdict is no verdict on an empty formula
        UpdateData(FALSE);
        m_editFormula.SetFocus();
        return;
    }
    if (run.outcome == FormulaTestOutcome::ParamOrLines) {
        CWnd* focus = nullptr;
        // Code 63 gives cell 52: table row 5, column 2. That is page 1, second row of edits,
        // minimum column. The remainder must be below 4, because rows are 10 codes apart but have
        // only four columns.
        const int cell = m_nErrorPos - kParamCodeBase;
        if (m_nErrorPos >= kParamCodeBase && m_nErrorPos < kLineCodeBase && cell % 10 < FORMULA_PARAM_COLUMNS) {
            const int row = cell / 10;
            const int page = row / kPageRows;
            if (page != m_nParamPage) {
                // A fault in parameters 5 to 8: their page comes up with the faulty cell.
                m_nParamPage = page;
                m_tabParams.SetCurSel(page);
            }
            focus =
                GetDlgItem(kParamIds[static_cast<std::size_t>(row % kPageRows)][static_cast<std::size_t>(cell % 10)]);
        }
        m_strStatus = LoadResText(kTextPassed);
        if (m_nErrorPos != -1)
            m_strStatus = m_strError;
        UpdateData(FALSE);
        if (focus) {
            focus->SetFocus();
        } else if (auto* lines = dynamic_cast<CEdit*>(GetDlgItem(IDC_LINES))) {
            lines->SetFocus();
            // Code 1003 puts the caret at offset 3, before the fourth character of the lines'
            // text.
            const int caret = m_nErrorPos - kLineCodeBase;
            lines->SetSel(caret, caret);
        }
        return;
    }
    if (m_nErrorPos != -1)
        m_editFormula.SetSel(m_nErrorPos, m_nErrorPos); // the box scrolls the caret into view
    m_strStatus = m_nErrorPos == -1 ? LoadResText(kTextPassed) : m_strError;
    UpdateData(FALSE);
    m_editFormula.SetFocus();
}

// ---- colouring ----

void CKlineDlgEditScreenStock::ColorFormulaText() {
    // The parameter table goes along with the text, so m_strParam has to be current: OnCommand
    // reads the controls first, and at opening FillParams has just filled it.
    const CString text = m_editFormula.GetTextRange(0, -1);
    if (text.IsEmpty())
        return;
    std::vector<FormulaColorRun> runs;
    const FormulaColorOutcome outcome = BuildFormulaColorRuns(text, m_strParam, runs);
    if (outcome == FormulaColorOutcome::ParamRefused) {
        ShowMessageBox(LoadResText(kTextParamRefused), 0, m_hWnd);
        return;
    }
    // Anything but a complete colouring leaves the box untouched, so a half-typed formula keeps
    // the colours it had.
    if (outcome != FormulaColorOutcome::Colored)
        return;
    m_editFormula.ApplyColorRuns(runs);
}

// ---- OK ----

void CKlineDlgEditScreenStock::StoreHorizLines() {
    // Splits the text at semicolons and line ends. In "20;80" the semicolon at index 2 stores "20"
    // and moves start to 3; the last character, at index 4, then stores "80". It also stores the
    // placement, so it must run before AdjustCommonSubCount.
    CFormularContent& f = *m_pFormula;
    // All slots are cleared first; otherwise a shorter list would leave old lines behind its end.
    std::fill(std::begin(f.m_fHorizLine), std::end(f.m_fHorizLine), FORMULA_NO_LINE);
    const CString& text = m_strLines;
    const int len = text.GetLength();
    int stored = 0;
    int start = 0;
    // Empty pieces, as between two semicolons, take no slot, and pieces beyond FORMULA_HORIZ_LINES
    // are dropped.
    auto store = [&](int end) {
        if (end > start && stored < FORMULA_HORIZ_LINES)
            f.m_fHorizLine[stored++] = static_cast<float>(_wtof(text.Mid(start, end - start)));
    };
    for (int i = 0; i < len; ++i) {
        int next = -1;
        if (text[i] == u';') {
            store(i);
            next = i + 1;
        } else if (text[i] == u'\r' && i + 1 < len && text[i + 1] == u'\n') {
            store(i);
            next = i + 2;
            // Skips the line feed of the pair, which belongs to the separator already handled.
            ++i;
        } else if (i == len - 1) {
            store(len);
        }
        if (next >= 0) {
            start = next;
            // The next piece begins at a digit or a minus sign, so blanks and repeated separators
            // in between are passed over.
            while (start < len && !(text[start] >= u'0' && text[start] <= u'9') && text[start] != u'-')
                ++start;
        }
    }
    auto* mainChart = dynamic_cast<CButton*>(GetDlgItem(IDC_MAIN_CHART));
    f.m_bMainChart = mainChart && mainChart->GetCheck() == BST_CHECKED ? 1 : 0;
}

// Keeps the caller's count of frequently used own-pane definitions in step with this edit. A new
// frequently used one in its own pane adds 1; one that stays frequently used but moves to the main
// chart takes 1 off, and the move back adds 1.
void CKlineDlgEditScreenStock::AdjustCommonSubCount() {
    const bool isCommon = m_pFormula->m_bCommon != 0;
    const bool isMain = m_pFormula->m_bMainChart != 0;
    int change = 0;
    if (!m_bWasCommon)
        change = isCommon && !isMain ? 1 : 0;
    else if (!isCommon)
        change = isMain ? 0 : -1;
    else if (!m_bWasMain)
        change = isMain ? -1 : 0;
    else
        change = isMain ? 0 : 1;
    m_nCommonSubCount += change;
}

// All questions and refusals come before the first write to the definition, so each early return
// leaves the dialog open and the definition's stored fields as they were.
void CKlineDlgEditScreenStock::OnOK() {
    UpdateData(TRUE);
    // The formula box of a locked definition was emptied at opening, so saving would replace its
    // formula with nothing. OK has no effect here and the dialog stays open.
    if (m_pFormula && !m_pFormula->m_strLock2.IsEmpty())
        return;
    const CString bare = NoBlanks(m_strName);
    // The two words are refused as names even when written with blanks in between, because the
    // comparison uses the text without blanks.
    if (bare.IsEmpty() || bare == CString(u"STOCKMODEKLINE") || bare == CString(u"STOCKFILTER")) {
        ShowMessageBox(LoadResText(kTextBadName), 0, m_hWnd);
        GetDlgItem(IDC_NAME)->SetFocus();
        return;
    }
    // Counts blanks too: 10 characters pass, 11 are refused.
    if (m_strName.GetLength() > kMaxNameLength) {
        ShowMessageBox(LoadResText(kTextNameTooLong), 0, m_hWnd);
        GetDlgItem(IDC_NAME)->SetFocus();
        return;
    }
    TestFormula();
    // A fault does not forbid saving; the user is asked, and only the second button returns to the
    // editor.
    if (m_nErrorPos != -1 &&
        ShowMessageBox(LoadResText(kTextSaveWithError), kMsgOkCancelQuestion, m_hWnd) == MSGBOX_SECOND)
        return;
    UpdateData(TRUE);
    CKLineData& bars = Bars();
    if (m_pFormula) {
        if (bars.FormulaNameClashes(m_strName, m_pFormula)) {
            ShowMessageBox(m_strName + LoadResText(kTextNameTaken), 0, m_hWnd);
            return;
        }
        if (m_pFormula->m_bSystem && ShowMessageBox(LoadResText(kTextChangeBuiltIn), kMsgYesNo, m_hWnd) != MSGBOX_FIRST)
            return;
    } else {
        auto created = std::make_unique<CFormularContent>();
        // Nothing is in the list yet at this point, so the whole list is searched for the name.
        // Kind 1 skips this check.
        if (m_nKind != 1 && bars.FindFormula(m_strName)) {
            ShowMessageBox(m_strName + LoadResText(kTextAlreadyListed), 0, m_hWnd);
            return; // the new definition goes with the pointer
        }
        // The pointer is taken before release() empties the unique_ptr; from then on the list owns
        // the definition and m_pFormula only refers to it.
        m_pFormula = created.get();
        bars.AddFormula(created.release());
        m_pFormula->m_bSystem = 0;
        // Takes the group as the window shows it, before StoredStoreWord below turns m_strGroup
        // into its stored form.
        m_pFormula->m_strGroupLang[CurrentLangType()] = m_strGroup;
    }
    CFormularContent& f = *m_pFormula;
    if (m_nKind == FORMULA_KIND_INDICATOR)
        StoreHorizLines();

    const int count = CountFormulaParams(m_strParam);
    bool renamed = false;
    f.m_byParamCount = static_cast<BYTE>(count);
    for (int i = 0; i < count; ++i) {
        const CString* row = m_strParam.cell[i];
        const CString oldName = f.m_strParamName[i];
        CString name = row[FORMULA_PARAM_NAME];
        // Names are stored in lower case, and the comparison uses that form: typing "N" over a
        // stored "n" is no renaming and keeps the per-period values.
        name.MakeLower();
        f.m_strParamName[i] = name;
        renamed = renamed || oldName != name;
        f.m_fMax[i] = static_cast<float>(_wtof(row[FORMULA_PARAM_MAX]));
        f.m_fMin[i] = static_cast<float>(_wtof(row[FORMULA_PARAM_MIN]));
        if (m_nPeriodSlot == -1)
            ChangeDefault(f, i, static_cast<float>(_wtof(row[FORMULA_PARAM_DEFAULT])));
    }

    // Read straight from the control, as the exchange does not cover the formula.
    GetDlgItemText(IDC_FORMULA, f.m_strFormula);
    if (m_bPasswordCheck) {
        f.m_strPassword = m_strPassword;
        f.m_bPassword = 1;
    } else {
        f.m_bPassword = 0;
        f.m_strPassword.Empty();
    }
    // The store keeps a built-in word in its stored form, whatever language the window showed it in.
    m_strDescription = StoredStoreWord(m_strDescription);
    m_strGroup = StoredStoreWord(m_strGroup);
    f.m_strDescription = m_strDescription;
    f.m_strName = m_strName;
    f.m_strExplain = m_strExplain;
    // Only these three terms are stored; an empty or different text becomes the middle one.
    if (m_strTerm != CString(u"长期") && m_strTerm != CString(u"中期") && m_strTerm != CString(u"短期"))
        m_strTerm = u"中期";
    f.m_strTerm = m_strTerm;
    std::copy(std::begin(m_byPeriods), std::end(m_byPeriods), std::begin(f.m_byPeriods));
    f.m_strNotes = m_strNotes;
    f.m_strGroup = m_strGroup;
    // The group gets its stored form first, so the group list and the definition hold the same
    // word.
    AddFormulaToGroup(m_strGroup, 0);
    f.m_bCommon = m_bCommonCheck ? 1 : 0;
    // The slot of the current language is updated along with the general fields; the texts of the
    // other languages stay.
    const int lang = CurrentLangType();
    f.m_strDescriptionLang[lang] = m_strDescription;
    f.m_strNotesLang[lang] = m_strNotes;
    f.m_strExplainLang[lang] = m_strExplain;
    // Compares the new mark and placement with those at opening, so it has to follow both
    // assignments.
    AdjustCommonSubCount();
    // The per-period table has one row per parameter. When the count or a name changes, its rows
    // no longer belong to the same parameters and it is reset; otherwise the values that
    // ChangeDefault left stay.
    if (count != static_cast<int>(f.m_arrPeriodValue.size()) || renamed)
        f.ResetPeriodValues();
    // Compiled only now that the name, parameters and text are all in place, and saved before the
    // charts are told, so that they meet a finished definition.
    f.TestCompile();
    SaveFormulaStore();
    CConfig::GetInstance()->NotifyIndicatorsChanged();
    EndDialog(IDOK);
}

// ---- pages, insertions, boxes ----

void CKlineDlgEditScreenStock::ChangePage() {
    // Must run before m_nParamPage changes: the edits still show the page being left, and their
    // text goes into that page's rows.
    UpdateData(TRUE);
    const int wanted = m_tabParams.GetCurSel();
    if (wanted == m_nParamPage)
        return;
    int page = wanted;
    // The second page opens only when all four names of the first are filled in, which keeps
    // parameters 5 to 8 from being entered behind a gap. The edits still show the first page here,
    // so they can be asked directly.
    if (wanted == 1) {
        for (const auto& row : kParamIds) {
            CString name;
            GetDlgItemText(row[0], name);
            if (name.IsEmpty()) {
                page = 0;
                break;
            }
        }
    }
    m_nParamPage = page;
    if (page != wanted)
        m_tabParams.SetCurSel(page); // stays on parameters 1 to 4 (its notice finds the page unchanged)
    UpdateData(FALSE);
}

void CKlineDlgEditScreenStock::InsertFunction() {
    UpdateData(TRUE);
    CDialogEDITZBGSHS dlg(this);
    if (dlg.DoModal() != IDOK)
        return;
    // The caret goes back to the formula box once the list window is closed, and the text replaces
    // the selection there. The FALSE below keeps the insertion out of the box's undo.
    m_editFormula.SetFocus();
    m_strInsert = GetFunctionInsertText(dlg.m_strSelected);
    m_editFormula.ReplaceSel(m_strInsert, FALSE);
}

BOOL CKlineDlgEditScreenStock::PickColor(COLORREF& clr) {
    CColorDialog dlg(0, 0, this);
    if (dlg.DoModal() != IDOK)
        return FALSE;
    clr = dlg.GetColor();
    return TRUE;
}

void CKlineDlgEditScreenStock::InsertColor() {
    COLORREF clr = 0;
    if (!PickColor(clr))
        return;
    CString text;
    // A COLORREF holds blue in its high byte and red in its low byte, so the digits read blue,
    // green, red: red 255, green 128, blue 0 gives ",COLOR0080FF".
    text.Format(u",COLOR%06X", static_cast<unsigned>(clr));
    m_editFormula.ReplaceSel(text, FALSE);
}

// One window serves both texts. The controls are read first because the closing UpdateData(FALSE)
// rewrites every field; without that, text typed just before would be lost.
void CKlineDlgEditScreenStock::EditNotes(bool bExplain) {
    UpdateData(TRUE);
    CDialogLOGGSSM dlg(this);
    dlg.m_bReadOnly = FALSE;
    dlg.m_bExplainCaption = bExplain ? 1 : 0;
    dlg.m_strText = bExplain ? m_strExplain : m_strNotes;
    if (dlg.DoModal() == IDOK)
        (bExplain ? m_strExplain : m_strNotes) = dlg.m_strText;
    UpdateData(FALSE);
}

// Works on m_byPeriods, so even after IDOK here the definition changes only when the editor itself
// is confirmed.
void CKlineDlgEditScreenStock::EditPeriods() {
    CKlineDlgCanUsedPeriod dlg(this);
    dlg.SetPeriods(m_byPeriods);
    if (dlg.DoModal() == IDOK)
        dlg.GetPeriods(m_byPeriods);
}

// The OK and Cancel messages have no case in the switch, as HandleFormulaDialogButton sees each
// message first. The private messages end here with 0, and the rest goes on to CDialog.
LRESULT CKlineDlgEditScreenStock::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (HandleFormulaDialogButton(*this, message))
        return 0;
    switch (message) {
    case WM_PARAM_PAGE:
        ChangePage();
        return 0;
    case WM_INSERT_FUNCTION:
        InsertFunction();
        return 0;
    case WM_TEST:
        TestFormula();
        return 0;
    case WM_SPARE:
        return 0;
    case WM_NOTES:
        EditNotes(false);
        return 0;
    case WM_INSERT_COLOR:
        InsertColor();
        return 0;
    case WM_EXPLAIN:
        EditNotes(true);
        return 0;
    default:
        return CDialog::WindowProc(message, wParam, lParam);
    }
}

// Handles the template's own controls, whose notices come as commands rather than private
// messages. TRUE marks a command as dealt with, so the base class does not see it.
BOOL CKlineDlgEditScreenStock::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam);
    const UINT code = HIWORD(wParam);
    if (id == IDC_PASSWORD_CHECK && code == BN_CLICKED) {
        auto* box = dynamic_cast<CButton*>(GetDlgItem(IDC_PASSWORD_CHECK));
        if (CWnd* password = GetDlgItem(IDC_PASSWORD))
            password->EnableWindow(box && box->GetCheck() == BST_CHECKED);
        return TRUE;
    }
    if (id == IDC_PERIODS && code == BN_CLICKED) {
        EditPeriods();
        return TRUE;
    }
    if (id == IDC_FORMULA && code == EN_CHANGE) {
        // Brings newly typed parameter names into m_strParam before colouring, which needs them to
        // tell parameters from other words.
        UpdateData(TRUE);
        if (g_bColorOnChange)
            ColorFormulaText();
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}

// ---- layout and painting ----

void CKlineDlgEditScreenStock::OnSize(UINT nType, int cx, int cy) {
    CDialog::OnSize(nType, cx, cy);
    CWnd* lastRow = GetDlgItem(kParamIds[3][0]);
    // WM_SIZE can come while the window is being created, before the formula box is attached; the
    // message posted by OnInitDialog does the layout later.
    if (!m_editFormula.GetSafeHwnd() || !lastRow)
        return;
    CRect rc, client;
    lastRow->GetWindowRect(&rc);
    ScreenToClient(&rc);
    GetClientRect(&client);
    // The formula box takes what is left below the last parameter row, 12 under it and 5 from the
    // other edges. With the row ending at 230 and a client height of 500, top is 242 and the
    // height 253, so it ends at 495.
    const int top = rc.bottom + 12;
    m_editFormula.MoveWindow(5, top, client.Width() - 10, client.Height() - rc.bottom - 17);
}

// Fills the whole client area and draws the frame around the parameter edits through a memory DC.
// As OnEraseBkgnd clears nothing, the fill here must cover everything.
void CKlineDlgEditScreenStock::OnPaint() {
    CPaintDC dc(this);
    CRect rc;
    GetClientRect(&rc);
    CMemDCLy memDC(&dc, rc);
    const CColorManager* colours = CColorManager::GetInstance();
    memDC.FillSolidRect(&rc, colours->GetColor(kEntryBackground));
    CBrush frame(colours->GetColor(kEntryParamFrame));
    memDC.FrameRect(&kParamFrame, &frame);
}

BOOL CKlineDlgEditScreenStock::OnEraseBkgnd(CDC*) {
    return TRUE;
}

// Labels, the dialog's ground and the four check and option boxes share the formula dialogs'
// colours; edits and other buttons keep the default. The brush is a member because the returned
// handle is used after this method ends.
HBRUSH CKlineDlgEditScreenStock::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
    const int id = pWnd ? pWnd->GetDlgCtrlID() : 0;
    const bool box = id == IDC_PASSWORD_CHECK || id == IDC_COMMON || id == IDC_MAIN_CHART || id == IDC_OWN_PANE;
    if (nCtlColor == CTLCOLOR_STATIC || nCtlColor == CTLCOLOR_DLG || (nCtlColor == CTLCOLOR_BTN && box))
        return SetFormulaStaticColors(pDC, m_brBackground);
    return CDialog::OnCtlColor(pDC, pWnd, nCtlColor);
}

// ---- the indicator editor ----

CKlineDlgEditIndecator::CKlineDlgEditIndecator(CWnd* pParent) : CKlineDlgEditScreenStock(IDD, pParent) {}

// Same order as the base class's list. CreateButtons picks it up through the virtual call, which
// works because it runs at dialog initialisation, after construction.
std::array<UINT, 8> CKlineDlgEditIndecator::ButtonTexts() const {
    return {4649, 2062, 4076, 4077, 4052, 4074, 5126, 4073};
}

// The base class loads the definition and sets the focus first; this part only replaces the
// template's texts with those of the interface language. The base result is passed on, so the
// focus chosen there stands.
BOOL CKlineDlgEditIndecator::OnInitDialog() {
    const BOOL result = CKlineDlgEditScreenStock::OnInitDialog();
    // The group field's label reads "group" (4048), not "version" (4062); English takes its own colon.
    const std::pair<int, UINT> labels[] = {{1054, 4059}, {1055, 4060}, {1056, 4048}, {IDC_LINES_LABEL, 64873}};
    const char16_t* colon = CLangPublic::GetInstance()->m_nLangType == LANG_ENGLISH ? u":" : u"：";
    for (const auto& [id, text] : labels)
        SetDlgItemText(id, LoadResText(text) + colon);
    const std::pair<int, UINT> texts[] = {{IDC_PASSWORD_CHECK, 4061},
                                          {IDC_COMMON, 4050},
                                          {IDC_MAIN_CHART, 4064},
                                          {IDC_OWN_PANE, 4065},
                                          {1057, 4068},
                                          {1058, 4069},
                                          {1059, 4070},
                                          {1060, 4071},
                                          {1061, 4072},
                                          {IDC_PERIODS, 4075}};
    for (const auto& [id, text] : texts)
        SetDlgItemText(id, LoadResText(text));
    SetWindowText(LoadResText(4058));
    return result;
}
