/*
 * Runs a modal dialog in which hot-key texts are edited in a grid, with a help page behind a
 * second drawn tab. Opening it turns the configuration's records into rows that keep pointers to
 * them; edits then live in the grid alone. The grid's end-of-edit notice passes through OnNotify
 * to OnEndEdit, which normalises the text and looks for duplicates, and confirming writes the
 * texts back through the pointers and saves. OnSize sets the rectangles that painting and tab hit
 * testing rely on, so it has to run before either.
 */
#include "prefs/DlgHotKey.h"

#include <list>

#include "core/AppDir.h"
#include "core/Config.h"
#include "core/LangPublic.h"
#include "platform/WindowDC.h"
#include "core/ColorManager.h"
#include "ui/skin/MemDCLy.h"
#include "ui/skin/SongFont.h"

namespace {

constexpr UINT kTextTabKeys = 2000;
constexpr UINT kTextTabHelp = 2001;
constexpr UINT kTextHeaderFunction = 2018;
constexpr UINT kTextHeaderKey = 2019;
constexpr UINT kTextCaption = 2066;
constexpr UINT kTextBadKey = 4934;
constexpr UINT kTextKeyTaken = 50203;
constexpr UINT kTextOk = 23711;
constexpr UINT kTextCancel = 23714;

constexpr UINT kPngOkWhite = 640;
constexpr UINT kPngOkBlack = 645;
constexpr UINT kPngCancelWhite = 641;
constexpr UINT kPngCancelBlack = 644;

// Colour numbers for CColorManager, looked up through Entry. Grid cells and buttons keep the
// colour they were given at creation, while OnPaint asks again at each painting.
constexpr int kEntryBackground = 48;
constexpr int kEntryText = 89;
constexpr int kEntryTabStrip = 90;
constexpr int kEntryTabCurrent = 91;
constexpr int kEntryRowBack = 94;
constexpr int kEntryRowText = 98;
constexpr int kEntrySelectedBack = 100;
constexpr int kEntryFrame = 166;

constexpr int kHeaderHeight = 25;
constexpr int kRowHeight = 23;
// The column loops below count to 2, so another column needs a width here and wider loops as well.
constexpr int kColumnWidths[] = {240, 248};
constexpr int kEditableColumn = 1;

COLORREF Entry(int n) {
    return CColorManager::GetInstance()->GetColor(n);
}

// Expects upper case: 'a' fails here, so the caller has to convert the text first.
bool IsDigitOrLetter(char16_t c) {
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z');
}

// F1 ... F12, upper case.
bool IsFunctionKey(const CString& key) {
    if (key.GetLength() == 2)
        return key[0] == u'F' && key[1] >= u'1' && key[1] <= u'9';
    // "F12" passes, "F13" fails on its last character and "F01" on its middle one.
    if (key.GetLength() == 3)
        return key[0] == u'F' && key[1] == u'1' && key[2] >= u'0' && key[2] <= u'2';
    return false;
}

} // namespace

// Works on a copy and assigns strText just before returning true, so a refused text stays as
// typed. Example: " ctrl + f5" becomes "CTRL + F5", splits into "CTRL" and "F5", and comes back as
// "CTRL+F5".
bool NormalizeHotKeyText(CString& strText) {
    CString copy = strText;
    copy.Trim();
    copy.MakeUpper();
    if (copy.IsEmpty())
        return true;
    // Splitting at the first plus leaves a later one inside the key: "CTRL+A+B" gives the key
    // "A+B", which fits no allowed form and is refused.
    const int plus = copy.Find(u'+');
    if (plus >= 0) {
        CString modifier = copy.Left(plus);
        CString key = copy.Mid(plus + 1);
        modifier.Trim();
        key.Trim();
        if (modifier.IsEmpty() || key.IsEmpty())
            return false;
        bool valid = false;
        // The two combined forms mirror each other: a named modifier stands before a character or
        // function key, whereas ENTER follows a single character. So "A+ENTER" passes and
        // "CTRL+ENTER" does not.
        if (modifier == u"CTRL" || modifier == u"ALT" || modifier == u"SHIFT")
            valid = (key.GetLength() == 1 && IsDigitOrLetter(key[0])) || IsFunctionKey(key);
        else
            valid = key == u"ENTER" && modifier.GetLength() == 1 && IsDigitOrLetter(modifier[0]);
        if (!valid)
            return false;
        strText = modifier + u"+" + key;
        return true;
    }
    if (IsFunctionKey(copy) || copy == u"ESC") {
        strText = copy;
        return true;
    }
    return false;
}

CString CDlgHotKey::HelpPage(int nLanguage) {
    // Each interface language has its own page.
    if (nLanguage == LANG_TRADITIONAL_CHINESE)
        return u"htmlpage/hotkeyhelppage_tr.html";
    return nLanguage == LANG_ENGLISH ? u"htmlpage/hotkeyhelppage_en.html" : u"htmlpage/hotkeyhelppage.html";
}

CDlgHotKey::CDlgHotKey(CWnd* pParent) : CDialog(IDD, pParent) {}

// The button gets the address of m_font, so the font must be created before this call and outlive
// the button. It does, being declared ahead of both buttons and therefore destroyed after them.
void CDlgHotKey::SkinButton(CPngButtonEx& button) {
    button.m_pTextFont = &m_font;
    button.m_clrBk = Entry(kEntryBackground);
    button.m_clrText = Entry(kEntryText);
    button.m_clrDisabledText = Entry(kEntryText);
}

BOOL CDlgHotKey::OnInitDialog() {
    CDialog::OnInitDialog();
    SetWindowText(LoadResText(kTextCaption));
    CreateSongFont(m_font, 13, FW_NORMAL);
    m_font.GetLogFont(&m_logFont);

    const CRect empty(0, 0, 0, 0);
    m_grid.Create(empty, this, IDC_GRID);
    SetupGrid();
    m_grid.ShowWindow(SW_SHOW);

    if (m_helpView.CreateInPlace(IDC_HELP_PAGE, this)) {
        // The page is ours: in the dark skin it opens at its part "dark", which gives it the skin's colours.
        const CString page = GetAppDir() + HelpPage(CLangPublic::GetInstance()->m_nLangType);
        const bool white = CColorManager::GetInstance()->m_nTheme == 1;
        m_helpView.Navigate2(white ? page : CString(u"file://") + page + u"#dark");
        m_helpView.ShowWindow(SW_HIDE);
    }

    // Has to follow SetupGrid, which resets the row count and sets up the header row that the data
    // rows go under.
    FillHotKeys();

    const bool white = CColorManager::GetInstance()->m_nTheme == 1;
    m_btnOk.Create(LoadResText(kTextOk), empty, this, IDOK, WM_CONFIRM);
    m_btnOk.m_Image.SetImage(white ? kPngOkWhite : kPngOkBlack, 3, IMAGEOBJ_HORZ);
    m_btnCancel.Create(LoadResText(kTextCancel), empty, this, IDCANCEL, WM_CANCEL_BUTTON);
    m_btnCancel.m_Image.SetImage(white ? kPngCancelWhite : kPngCancelBlack, 3, IMAGEOBJ_HORZ);
    SkinButton(m_btnOk);
    SkinButton(m_btnCancel);
    // The template's own buttons stay hidden under the drawn ones.
    for (CWnd* w = GetWindow(GW_CHILD); w; w = w->GetWindow(GW_HWNDNEXT))
        if (dynamic_cast<CButton*>(w) && (w->GetDlgCtrlID() == IDOK || w->GetDlgCtrlID() == IDCANCEL))
            w->ShowWindow(SW_HIDE);
    // The controls were created with empty rectangles; this message gets them placed once
    // initialisation is over. Its zero sizes do not matter, because OnSize asks for the client
    // rectangle itself.
    PostMessage(WM_SIZE, SIZE_RESTORED, 0);
    return TRUE;
}

void CDlgHotKey::SetupGrid() {
    m_grid.SetListMode(TRUE);
    m_grid.m_bEditable = TRUE;
    // The header and the space below the rows take the rows' background, as the other lists of this kind do.
    m_grid.SetGridBkColor(Entry(kEntryRowBack));
    m_grid.SetRowCount(0);
    m_grid.SetColumnCount(2);
    m_grid.SetFixedRowCount(1);
    m_grid.SetFixedColumnCount(0);
    m_grid.SetEditColumn(kEditableColumn);
    m_grid.SetItemText(0, 0, LoadResText(kTextHeaderFunction));
    m_grid.SetItemText(0, 1, LoadResText(kTextHeaderKey));
    for (int col = 0; col < 2; ++col) {
        m_grid.SetItemFont(0, col, &m_logFont);
        m_grid.SetItemFgColour(0, col, Entry(kEntryText));
        m_grid.SetItemBkColour(0, col, Entry(kEntryRowBack));
        if (CGridCellBase* header = m_grid.GetCell(0, col))
            header->SetFormat(DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
        m_grid.SetColumnWidth(col, kColumnWidths[col]);
    }
    m_grid.SetRowHeight(0, kHeaderHeight);
}

// The rows keep the record pointers handed out here, so the records must stay valid while the
// dialog is open. The dialog does not delete them.
void CDlgHotKey::FillHotKeys() {
    std::list<HotKeyRecord*> records;
    CConfig::GetInstance()->GetHotKeys(records);
    for (HotKeyRecord* record : records)
        AddHotKeyRow(record);
}

void CDlgHotKey::AddHotKeyRow(HotKeyRecord* pRecord) {
    const int row = m_grid.InsertRow(u"");
    if (row < 0)
        return;
    // The record keeps at most 19 characters of the name (its stored form); the list shows the function's whole name.
    const CString name = HotKeyNameForId(pRecord->nId);
    m_grid.SetItemText(row, 0, name.IsEmpty() ? CString(pRecord->szName) : name);
    m_grid.SetItemText(row, 1, CString(pRecord->szKey));
    m_grid.SetRowHeight(row, kRowHeight);
    for (int col = 0; col < 2; ++col) {
        m_grid.SetItemBkColour(row, col, Entry(kEntryRowBack));
        m_grid.SetItemFgColour(row, col, Entry(kEntryRowText));
    }
    m_grid.SetItemSelectedBkColour(row, -1, Entry(kEntrySelectedBack));
    // OnConfirm reads this pointer back from column 0 to find the record that the row's key text
    // belongs to.
    m_grid.SetItemData(row, 0, reinterpret_cast<LPARAM>(pRecord));
    m_grid.SetModified(FALSE, row, 0);
}

LRESULT CDlgHotKey::OnEndEdit(int nRow, int nCol) {
    if (nCol != kEditableColumn || nRow < 0)
        return -1;
    CString text = m_grid.GetItemText(nRow, nCol);
    if (!NormalizeHotKeyText(text)) {
        ::MessageBox(m_hWnd, LoadResText(kTextBadKey), u"", MB_OK);
        return -1;
    }
    // A blank key (nothing but blanks once normalised) is no key: any number of functions may have none.
    CString normalised = text;
    // Normalising returns a blank text as typed, so without this trim three spaces would count as
    // a key and clash with another row of three spaces.
    normalised.Trim();
    if (!normalised.IsEmpty()) {
        // Starts below the header and leaves out the edited row, whose cell already holds the
        // typed text and could match itself.
        for (int row = m_grid.GetFixedRowCount(); row < m_grid.GetRowCount(); ++row) {
            if (row != nRow && m_grid.GetItemText(row, kEditableColumn) == text) {
                ::MessageBox(m_hWnd, LoadResText(kTextKeyTaken), u"", MB_OK);
                return -1;
            }
        }
    }
    // Puts the stored form in place of the typed one, so later duplicate checks compare equal
    // spellings: "ctrl + a" turns into "CTRL+A".
    m_grid.SetItemText(nRow, nCol, text);
    return 0;
}

// Edits reach the configuration's records here, and saving waits until the last row is copied. A
// row without a record pointer is passed over.
void CDlgHotKey::OnConfirm() {
    for (int row = m_grid.GetFixedRowCount(); row < m_grid.GetRowCount(); ++row)
        if (auto* record = reinterpret_cast<HotKeyRecord*>(m_grid.GetItemData(row, 0)))
            SetHotKeyText(record->szKey, std::size(record->szKey), m_grid.GetItemText(row, kEditableColumn));
    CConfig::GetInstance()->SaveHotKeys();
    // The qualified call matters: this class's own OnOK leads back to OnConfirm, so calling that
    // one would recurse without end.
    CDialog::OnOK();
}

void CDlgHotKey::OnOK() {
    OnConfirm();
}

BOOL CDlgHotKey::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
    if (hdr && hdr->idFrom == IDC_GRID && hdr->code == GVN_ENDLABELEDIT) {
        const auto* view = reinterpret_cast<const NM_GRIDVIEW*>(lParam);
        // The verdict travels back through pResult; the TRUE below just says that the notice was
        // handled.
        const LRESULT result = OnEndEdit(view->iRow, view->iColumn);
        if (pResult)
            *pResult = result;
        return TRUE;
    }
    return CDialog::OnNotify(wParam, lParam, pResult);
}

void CDlgHotKey::ShowTab(int nTab) {
    const bool help = nTab == 1;
    m_grid.ShowWindow(help ? SW_HIDE : SW_SHOW);
    if (m_helpView.m_hWnd)
        m_helpView.ShowWindow(help ? SW_SHOW : SW_HIDE);
    // Kept to 0 or 1 whatever nTab was, because OnPaint uses it as an index into m_rcTabs.
    m_nCurTab = help ? 1 : 0;
    Invalidate();
}

LRESULT CDlgHotKey::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CONFIRM:
        OnConfirm();
        return 1;
    case WM_CANCEL_BUTTON:
        // Leaves without OnConfirm, so the edited texts vanish with the grid and the records keep
        // their keys.
        EndDialog(IDCANCEL);
        return 1;
    case WM_HTMLVIEW_CLICKLINK:
        // The help page offers no links to follow; the link's text is the receiver's to free.
        delete reinterpret_cast<CString*>(wParam);
        return 0;
    default:
        return CDialog::WindowProc(message, wParam, lParam);
    }
}

// WM_SIZE can arrive before the controls exist, hence the window checks. For a 520 by 400 client
// area the tabs span x 15 to 75 and 75 to 135, the content is (15, 35, 505, 360), and the buttons
// start at x 350 and 430.
void CDlgHotKey::OnSize(UINT nType, int cx, int cy) {
    CDialog::OnSize(nType, cx, cy);
    CRect rc;
    GetClientRect(&rc);
    m_rcTabs[0].SetRect(rc.left + 15, rc.top + 10, rc.left + 75, rc.top + 35);
    m_rcTabs[1].SetRect(rc.left + 75, rc.top + 10, rc.left + 135, rc.top + 35);
    m_rcContent.SetRect(rc.left + 15, rc.top + 35, rc.right - 15, rc.bottom - 40);
    if (m_grid.m_hWnd)
        m_grid.MoveWindow(&m_rcContent);
    if (m_helpView.m_hWnd)
        m_helpView.MoveWindow(&m_rcContent);
    if (m_btnOk.m_hWnd)
        m_btnOk.MoveWindow(rc.right - 170, rc.bottom - 30, 70, 20);
    if (m_btnCancel.m_hWnd)
        m_btnCancel.MoveWindow(rc.right - 90, rc.bottom - 30, 70, 20);
    Invalidate();
}

// PtInRect leaves out the right and bottom edges, so the shared x of 75 belongs to the second tab
// alone.
int CDlgHotKey::TabAt(CPoint point) const {
    for (int tab = 0; tab < 2; ++tab)
        if (m_rcTabs[tab].PtInRect(point))
            return tab;
    return -1;
}

void CDlgHotKey::OnMouseMove(UINT nFlags, CPoint point) {
    m_nHoverTab = TabAt(point);
    CDialog::OnMouseMove(nFlags, point);
}

// Switches only when the wanted page is hidden. If the help view could not be created, a click on
// its tab leaves the grid showing.
void CDlgHotKey::OnLButtonUp(UINT nFlags, CPoint point) {
    const int tab = TabAt(point);
    if (tab == 0 && !m_grid.IsWindowVisible())
        ShowTab(0);
    else if (tab == 1 && m_helpView.m_hWnd && !m_helpView.IsWindowVisible())
        ShowTab(1);
    CDialog::OnLButtonUp(nFlags, point);
}

// OnPaint fills the whole client area, so erasing first would only add flicker.
BOOL CDlgHotKey::OnEraseBkgnd(CDC*) {
    return TRUE;
}

void CDlgHotKey::OnPaint() {
    CPaintDC paintDC(this);
    CRect rc;
    GetClientRect(&rc);
    CMemDCLy dc(&paintDC, rc);
    dc.FillSolidRect(&rc, Entry(kEntryBackground));
    const CRect strip(rc.left + 15, m_rcTabs[0].top, m_rcTabs[1].right, m_rcTabs[0].bottom);
    dc.FillSolidRect(&strip, Entry(kEntryTabStrip));
    dc.FillSolidRect(&m_rcTabs[m_nCurTab], Entry(kEntryTabCurrent));

    CFont* oldFont = dc.SelectObject(&m_font);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(Entry(kEntryText));
    const UINT captions[] = {kTextTabKeys, kTextTabHelp};
    for (int tab = 0; tab < 2; ++tab) {
        CRect rcText = m_rcTabs[tab];
        dc.DrawText(LoadResText(captions[tab]), &rcText, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    }
    dc.SelectObject(oldFont);

    CPen pen(PS_SOLID, 1, Entry(kEntryFrame));
    CPen* oldPen = dc.SelectObject(&pen);
    CRect frame = m_rcContent;
    // One pixel outside the content, so the child windows that fill m_rcContent do not cover the
    // line.
    frame.InflateRect(1, 1);
    // With a hollow brush Rectangle draws just the outline; otherwise it would fill the inside
    // too.
    dc.SelectStockObject(NULL_BRUSH);
    dc.Rectangle(&frame);
    const CRect& first = m_rcTabs[0];
    const CRect& second = m_rcTabs[1];
    dc.MoveTo(first.left, first.top);
    dc.LineTo(second.right, first.top);
    dc.MoveTo(first.left, first.top);
    dc.LineTo(first.left, first.bottom);
    dc.MoveTo(first.right, first.top);
    dc.LineTo(first.right, first.bottom);
    dc.MoveTo(second.right, second.top);
    dc.LineTo(second.right, second.bottom);
    // The pen is destroyed before dc, being declared later, so it must be selected out first.
    dc.SelectObject(oldPen);
}
