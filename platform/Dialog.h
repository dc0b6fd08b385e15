#pragma once

// Dialogs from resource templates, the data exchange, and the plain message boxes.
//
// A dialog is a window of class "#32770" built from a template of res/ (Resources.h). Its size and its
// controls' rectangles are in dialog units, turned into pixels from the template's font as Windows does:
// the average width of the font's letters and its height give the base units, a horizontal unit is a
// quarter of the first and a vertical unit an eighth of the second.
//
// DoModal runs a nested message loop until EndDialog; modal loops nest, and EndDialog on a dialog whose loop
// is not the innermost (the re-login path ends every running dialog from outside) ends it once the loops
// inside it have ended, so the results come back innermost first.

#include <memory>
#include <vector>

#include "platform/ControlStyles.h"
#include "platform/Controls.h"
#include "platform/Gdi.h"
#include "platform/String.h"
#include "platform/Types.h"
#include "platform/Wnd.h"

class CDataExchange;

// OnCtlColor's nCtlColor (the WM_CTLCOLOR* message less WM_CTLCOLORMSGBOX).
constexpr UINT CTLCOLOR_MSGBOX = 0;
constexpr UINT CTLCOLOR_EDIT = 1;
constexpr UINT CTLCOLOR_LISTBOX = 2;
constexpr UINT CTLCOLOR_BTN = 3;
constexpr UINT CTLCOLOR_DLG = 4;
constexpr UINT CTLCOLOR_SCROLLBAR = 5;
constexpr UINT CTLCOLOR_STATIC = 6;

class CDialog : public CWnd {
public:
    CDialog();
    explicit CDialog(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
    ~CDialog() override;

    // Modal: creates the dialog, disables its owner, runs the loop; returns what EndDialog was given, or -1
    // when the template is missing or the dialog cannot be created.
    virtual INT_PTR DoModal();
    // Modeless: creates the dialog (shown when its template has WS_VISIBLE). FALSE on failure.
    virtual BOOL Create(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
    // Ends the modal loop (at once when inside OnInitDialog) or, for a modeless dialog, hides it.
    void EndDialog(int nResult);
    // TRUE while the dialog's modal loop runs.
    BOOL IsModalRunning() const { return m_bInModalLoop; }

    virtual BOOL OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();
    virtual void DoDataExchange(CDataExchange* pDX) {}
    // TRUE when the exchange went through (a validation failure leaves the focus on the field).
    BOOL UpdateData(BOOL bSaveAndValidate = TRUE);

    // Owner drawing and colours asked by the controls. The defaults let the control draw itself and use
    // the default colours.
    virtual void OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT lpDrawItemStruct);
    virtual void OnMeasureItem(int nIDCtl, LPMEASUREITEMSTRUCT lpMeasureItemStruct);
    virtual HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);

    // Items.
    void SetDlgItemText(int nID, LPCTSTR lpszString);
    int GetDlgItemText(int nID, CString& rString) const;
    int GetDlgItemText(int nID, LPTSTR lpStr, int nMaxCount) const;
    void SetDlgItemInt(int nID, UINT nValue, BOOL bSigned = TRUE);
    UINT GetDlgItemInt(int nID, BOOL* lpTrans = nullptr, BOOL bSigned = TRUE) const;
    void CheckDlgButton(int nIDButton, UINT nCheck);
    UINT IsDlgButtonChecked(int nIDButton) const;
    void CheckRadioButton(int nIDFirstButton, int nIDLastButton, int nIDCheckButton);
    LRESULT SendDlgItemMessage(int nID, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    // Focus to the next (or previous) control with WS_TABSTOP, in the children's order, skipping hidden and
    // disabled ones and entering child windows with WS_EX_CONTROLPARENT (a dialog made with DS_CONTROL); an edit
    // reached this way, or by GotoDlgCtrl or WM_NEXTDLGCTL, shows its whole text selected.
    void NextDlgCtrl();
    void PrevDlgCtrl();
    void GotoDlgCtrl(CWnd* pWndCtrl);
    // The default button's id: the one SetDefID gave, else the BS_DEFPUSHBUTTON button's, else IDOK. Enter presses it.
    DWORD GetDefID() const;
    void SetDefID(UINT nID);

    // Dialog units to pixels with this dialog's font.
    void MapDialogRect(LPRECT lpRect) const;
    // The template's font (valid once the dialog exists).
    CFont* GetDialogFont() { return &m_font; }

    UINT m_nIDHelp = 0;
    UINT m_nIDTemplate = 0;
    CWnd* m_pParentWnd = nullptr;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnClose() override;
    // The background: the brush OnCtlColor gives for CTLCOLOR_DLG, else the class's.
    BOOL OnEraseBkgnd(CDC* pDC) override;

protected:
    // Creates the window and the template's controls; sends WM_INITDIALOG.
    BOOL CreateFromTemplate(CWnd* pParent, bool modal);
    // The template-less path: a dialog whose controls are made in code (the message box).
    BOOL CreateIndirect(const CString& caption, int cxPixels, int cyPixels, CWnd* pParent, bool modal);
    // Runs the loop of a created dialog (shows it, disables the owner); returns the result.
    INT_PTR RunModal();

    std::vector<std::unique_ptr<CControlWnd>> m_items; // the template's controls (owned here)
    CFont m_font;
    SIZE m_baseUnits{0, 0};

private:
    void ComputeBaseUnits();
    CWnd* DefaultButton() const;
    std::vector<CWnd*> TabStops() const;
    // Selects the whole text of the edit of this dialog that holds the focus (when it takes that rule).
    void SelectFocusedEdit();
    UINT m_nDefID = 0;
    BOOL m_bInModalLoop = FALSE;
    BOOL m_bEnded = FALSE;
    int m_nResult = 0;
    struct Loop;
    Loop* m_pLoop = nullptr;
};

// ---- data exchange ----

class CDataExchange {
public:
    CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate) : m_bSaveAndValidate(bSaveAndValidate), m_pDlgWnd(pDlgWnd) {}
    BOOL m_bSaveAndValidate;
    CWnd* m_pDlgWnd;
    // The control of the field being exchanged (its window), for Fail.
    HWND PrepareCtrl(int nIDC);
    HWND PrepareEditCtrl(int nIDC) { return PrepareCtrl(nIDC); }
    // Marks the exchange failed; UpdateData returns FALSE and focuses the field.
    void Fail();
    BOOL m_bFailed = FALSE;
    HWND m_hWndLastControl = nullptr;
};

void DDX_Text(CDataExchange* pDX, int nIDC, CString& value);
void DDX_Text(CDataExchange* pDX, int nIDC, int& value);
void DDX_Text(CDataExchange* pDX, int nIDC, UINT& value);
void DDX_Text(CDataExchange* pDX, int nIDC, double& value);
void DDX_Check(CDataExchange* pDX, int nIDC, int& value);
void DDX_Radio(CDataExchange* pDX, int nIDC, int& value);
void DDX_CBIndex(CDataExchange* pDX, int nIDC, int& index);
void DDX_CBString(CDataExchange* pDX, int nIDC, CString& value);
void DDX_LBIndex(CDataExchange* pDX, int nIDC, int& index);
// Binds the dialog's control nIDC to the object (SubclassDlgItem) the first time.
void DDX_Control(CDataExchange* pDX, int nIDC, CControlWnd& rControl);
void DDV_MaxChars(CDataExchange* pDX, const CString& value, int nChars);
void DDV_MinMaxInt(CDataExchange* pDX, int value, int minVal, int maxVal);

// What the data exchange refused in a field, for the words the trader reads.
enum class DataCheck {
    kInteger,         // not an integer
    kPositiveInteger, // below zero where only zero and up go
    kNumber,          // not a number
    kMaxChars,        // longer than `low` characters
    kIntegerRange,    // outside `low` to `high`
};
// Shows what a check refused, over the dialog, and returns once the trader has read it. The program sets it at its
// start, so the words are its interface language's and the box its skin's; until then (and set back to null) the
// layer's own box says them in English.
using DataCheckMessageHook = void (*)(DataCheck check, int low, int high, CWnd* dialog);
void SetDataCheckMessageHook(DataCheckMessageHook hook);

// ---- message boxes ----

constexpr UINT MB_OK = 0x00000000;
constexpr UINT MB_OKCANCEL = 0x00000001;
constexpr UINT MB_ABORTRETRYIGNORE = 0x00000002;
constexpr UINT MB_YESNOCANCEL = 0x00000003;
constexpr UINT MB_YESNO = 0x00000004;
constexpr UINT MB_RETRYCANCEL = 0x00000005;
constexpr UINT MB_TYPEMASK = 0x0000000F;
constexpr UINT MB_ICONHAND = 0x00000010;
constexpr UINT MB_ICONERROR = MB_ICONHAND;
constexpr UINT MB_ICONSTOP = MB_ICONHAND;
constexpr UINT MB_ICONQUESTION = 0x00000020;
constexpr UINT MB_ICONEXCLAMATION = 0x00000030;
constexpr UINT MB_ICONWARNING = MB_ICONEXCLAMATION;
constexpr UINT MB_ICONASTERISK = 0x00000040;
constexpr UINT MB_ICONINFORMATION = MB_ICONASTERISK;
constexpr UINT MB_DEFBUTTON1 = 0x00000000;
constexpr UINT MB_DEFBUTTON2 = 0x00000100;
constexpr UINT MB_DEFBUTTON3 = 0x00000200;
constexpr UINT MB_APPLMODAL = 0x00000000;
constexpr UINT MB_SYSTEMMODAL = 0x00001000;
constexpr UINT MB_TASKMODAL = 0x00002000;
constexpr UINT MB_TOPMOST = 0x00040000;
constexpr UINT MB_SETFOREGROUND = 0x00010000;

// The system's plain box: a modal "#32770" dialog with the text, the caption ("Error" when null) and the
// buttons of uType. Returns IDOK, IDCANCEL, IDYES, IDNO, IDABORT, IDRETRY or IDIGNORE; Esc and the close
// box give IDCANCEL when the box has a Cancel button (IDOK for a lone OK, IDNO never).
int MessageBox(HWND hWnd, LPCTSTR lpText, LPCTSTR lpCaption, UINT uType);
inline int MessageBoxW(HWND hWnd, LPCTSTR lpText, LPCTSTR lpCaption, UINT uType) {
    return MessageBox(hWnd, lpText, lpCaption, uType);
}
// The class library's box: the application's title as the caption, the active window as the owner.
int AfxMessageBox(LPCTSTR lpszText, UINT nType = MB_OK, UINT nIDHelp = 0);
// The same with a string resource's text.
int AfxMessageBox(UINT nIDPrompt, UINT nType = MB_OK, UINT nIDHelp = -1);
// How many plain message boxes are open now (a Part refuses an account switch while one is shown). A plain
// box is a "#32770" window that is not a CDialog object.
int GetOpenMessageBoxCount();
// Ends the modal loop of a dialog window, a CDialog's or a plain message box's, with the result. FALSE for
// a window that is neither.
BOOL EndDialog(HWND hDlg, int nResult);
