#pragma once

// Desktop services: the stand-ins for the shell, the clipboard, sounds, the tray, printing, screen capture,
// the common dialogs and the system queries the program makes. Interface thread unless said otherwise.

#include <memory>
#include <vector>

#include "platform/DC.h"
#include "platform/String.h"
#include "platform/Types.h"
#include "platform/Wnd.h"

class CBitmap;
class CDC;
class CWnd;

// ---- clipboard ----

// Text as Unicode (the ANSI forms the program uses convert losslessly on the way). FALSE when the
// clipboard cannot be reached.
BOOL SetClipboardText(const CString& text);
// Empty when the clipboard holds no text.
CString GetClipboardText();
// A copy of the bitmap's pixels.
BOOL SetClipboardBitmap(const CBitmap& bitmap);
// TRUE and the bitmap created when the clipboard holds an image.
BOOL GetClipboardBitmap(CBitmap& bitmap);

// ---- shell ----

// Results of ShellExecute below 33 are errors.
constexpr int SE_ERR_FNF = 2;
constexpr int SE_ERR_ACCESSDENIED = 5;
constexpr int SE_ERR_NOASSOC = 31;

// Opens a web address (http, https) or a file inside the program folder (a path or a file: URL) with the
// desktop's opener. Anything else (another scheme, a file outside the program folder, a verb other than
// "open" or none) is refused and logged. Returns a value above 32 on success, an SE_ERR_ code otherwise.
HINSTANCE ShellExecute(HWND hwnd, LPCTSTR lpOperation, LPCTSTR lpFile, LPCTSTR lpParameters, LPCTSTR lpDirectory,
                       int nShowCmd);
inline HINSTANCE ShellExecuteW(HWND hwnd, LPCTSTR lpOperation, LPCTSTR lpFile, LPCTSTR lpParameters,
                               LPCTSTR lpDirectory, int nShowCmd) {
    return ShellExecute(hwnd, lpOperation, lpFile, lpParameters, lpDirectory, nShowCmd);
}
// The check ShellExecute makes: TRUE when the target may be opened.
BOOL IsShellOpenAllowed(const CString& target);

// Starts a program with its arguments, each handed over unchanged (never through a shell). The program
// is a path (a relative one is taken in the program folder). TRUE and *pProcessId set on success.
BOOL StartProcess(const CString& program, const std::vector<CString>& arguments, DWORD* pProcessId = nullptr);

// ---- sounds ----

constexpr DWORD SND_SYNC = 0x0000;
constexpr DWORD SND_ASYNC = 0x0001;
constexpr DWORD SND_NODEFAULT = 0x0002;
constexpr DWORD SND_LOOP = 0x0008;
constexpr DWORD SND_NOSTOP = 0x0010;
constexpr DWORD SND_PURGE = 0x0040;
constexpr DWORD SND_NOWAIT = 0x00002000;
constexpr DWORD SND_FILENAME = 0x00020000;

// Plays a WAV file (SND_FILENAME); null stops the sound playing. Sounds always play asynchronously here.
// On a machine with no audio output nothing plays and the first attempt logs it; FALSE then.
BOOL PlaySound(LPCTSTR pszSound, HANDLE hmod, DWORD fdwSound);
inline BOOL PlaySoundW(LPCTSTR pszSound, HANDLE hmod, DWORD fdwSound) { return PlaySound(pszSound, hmod, fdwSound); }
// The names PlaySound was asked to play since start, oldest first, whether or not they played (tests read them).
std::vector<CString> GetRequestedSounds();
// The alert sound (the type, an MB_ICON* value, chooses nothing here: every alert is the desktop's one beep).
BOOL MessageBeep(UINT uType);
// How many alerts were asked for since start (tests see a refused key this way).
int GetMessageBeepCount();

// ---- system ----

// The system's machine identifier (/etc/machine-id), empty when it cannot be read.
CString GetMachineId();
// The kernel's version, as the OS version the program logs ("6.1" for kernel 6.1.0-...).
BOOL GetKernelVersion(DWORD* pMajor, DWORD* pMinor);
// The system's name and release ("Linux 6.1.0-18-amd64").
CString GetOsVersionText();

// ---- tray icon ----

// An icon from the image resource nID (null when there is none); the tray takes it.
HICON LoadIconResource(UINT nID);

constexpr DWORD NIM_ADD = 0x0;
constexpr DWORD NIM_MODIFY = 0x1;
constexpr DWORD NIM_DELETE = 0x2;
constexpr UINT NIF_MESSAGE = 0x01;
constexpr UINT NIF_ICON = 0x02;
constexpr UINT NIF_TIP = 0x04;
constexpr UINT NIF_INFO = 0x10;
constexpr DWORD NIIF_NONE = 0x0;
constexpr DWORD NIIF_INFO = 0x1;
constexpr DWORD NIIF_WARNING = 0x2;
constexpr DWORD NIIF_ERROR = 0x3;
// Balloon notifications sent with the callback message (lParam).
constexpr UINT NIN_BALLOONSHOW = WM_USER + 2;
constexpr UINT NIN_BALLOONUSERCLICK = WM_USER + 5;

// The tray record. The callback message goes to hWnd with wParam uID and lParam the mouse message
// (WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_RBUTTONDOWN, WM_RBUTTONUP) or a balloon notification.
struct NOTIFYICONDATA {
    DWORD cbSize;
    HWND hWnd;
    UINT uID;
    UINT uFlags;
    UINT uCallbackMessage;
    HICON hIcon;
    WCHAR szTip[128];
    DWORD dwState;
    DWORD dwStateMask;
    WCHAR szInfo[256];
    UINT uTimeout;
    WCHAR szInfoTitle[64];
    DWORD dwInfoFlags;
};
typedef NOTIFYICONDATA* PNOTIFYICONDATA;
typedef NOTIFYICONDATA NOTIFYICONDATAW;

// Adds, changes or removes the tray icon (hWnd, uID). TRUE on success; FALSE when the desktop has no tray.
BOOL Shell_NotifyIcon(DWORD dwMessage, PNOTIFYICONDATA lpData);
inline BOOL Shell_NotifyIconW(DWORD dwMessage, PNOTIFYICONDATA lpData) { return Shell_NotifyIcon(dwMessage, lpData); }

// ---- screen capture ----

// The window's pixels as they are on screen (its retained surface), or the whole screen. FALSE on failure.
BOOL CaptureWindow(HWND hWnd, CBitmap& bitmap);
BOOL CaptureScreen(CBitmap& bitmap);

// ---- printing ----

struct DOCINFO {
    int cbSize;
    LPCTSTR lpszDocName;
    LPCTSTR lpszOutput; // a file to print into (PDF), or null
    LPCTSTR lpszDatatype;
    DWORD fwType;
};

// The default printer's name; FALSE when the machine has none (printing then writes a PDF).
BOOL GetDefaultPrinterName(CString& name);

// The parts of a printer's set-up a program changes through CPrinterDC::ResetDC: which fields count, the
// orientation, and the paper (DMPAPER_USER with its width and length in tenths of a millimetre, the length being
// the paper's long side when upright).
constexpr DWORD DM_ORIENTATION = 0x00000001;
constexpr DWORD DM_PAPERSIZE = 0x00000002;
constexpr DWORD DM_PAPERLENGTH = 0x00000004;
constexpr DWORD DM_PAPERWIDTH = 0x00000008;
constexpr short DMORIENT_PORTRAIT = 1;
constexpr short DMORIENT_LANDSCAPE = 2;
constexpr short DMPAPER_USER = 256;
struct DEVMODE {
    DWORD dmFields;
    short dmOrientation;
    short dmPaperSize;
    short dmPaperLength;
    short dmPaperWidth;
};

// A device context on printer pages. Each page is drawn through the CDC on a page-sized bitmap at
// PRINT_DPI, the resolution the DC reports (GetDeviceCaps LOGPIXELSX/Y, HORZRES, HORZSIZE agree with the
// page), and goes to the printer (or the PDF) at EndPage. With no printer, or when DOCINFO names an
// output file, the pages are written to a PDF: that file, else "print/<document>.pdf" in the program folder.
class CPrinterDC : public CDC {
public:
    static constexpr int PRINT_DPI = 96;

    CPrinterDC();
    ~CPrinterDC() override;

    // Prepares the default printer (or the PDF output). FALSE when neither can be had.
    BOOL CreatePrinterDC();
    // Prepares a preview: the document and its pages run as for printing, on the PDF output's paper, but each
    // page is kept as a picture (GetPreviewPage) and nothing is printed or written.
    BOOL CreatePreviewDC();
    // The orientation and the paper of the pages to come (the fields dmFields names; another paper than
    // DMPAPER_USER is not offered and leaves the paper as it is); the page size follows. FALSE inside a page.
    BOOL ResetDC(const DEVMODE* lpDevMode);
    int StartDoc(const DOCINFO* lpDocInfo);
    int StartDoc(LPCTSTR lpszDocName);
    int StartPage();
    int EndPage();
    int EndDoc();
    int AbortDoc();
    // The page's printable size in pixels (the page bitmap's).
    CSize GetPageSize() const;
    // The printer's capabilities: the page's size and resolution, the paper's size and offsets, the colour
    // count; the rest as any DC answers. The same answers come through a CDC pointer.
    int GetDeviceCaps(int nIndex) const override;
    // Where a PDF goes (empty while printing to a printer).
    CString GetOutputFile() const;
    // A preview's pages drawn so far, in order; FALSE for a page that is not there.
    int GetPreviewPageCount() const;
    BOOL GetPreviewPage(int nIndex, CBitmap& bitmap) const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

// What a printing run knows of its pages: the range of pages (from 1), the page being printed and the
// rectangle drawn into (printer pixels). The code that prints sets the range once it has measured its pages.
class CPrintInfo {
public:
    void SetMinPage(UINT nMinPage) { m_nMinPage = nMinPage; }
    void SetMaxPage(UINT nMaxPage) { m_nMaxPage = nMaxPage; }
    UINT GetMinPage() const { return m_nMinPage; }
    UINT GetMaxPage() const { return m_nMaxPage; }

    UINT m_nCurPage = 1;
    CRect m_rectDraw{0, 0, 0, 0};
    BOOL m_bPreview = FALSE; // the pages go to a preview, not to the printer

private:
    UINT m_nMinPage = 1;
    UINT m_nMaxPage = 0xFFFF;
};

// The print setup dialog for the default printer (paper, orientation). IDOK or IDCANCEL; IDCANCEL at
// once when the machine has no printer.
int DoPrintSetupDialog(CWnd* pParent);

// ---- common dialogs ----

constexpr DWORD OFN_READONLY = 0x00000001;
constexpr DWORD OFN_OVERWRITEPROMPT = 0x00000002;
constexpr DWORD OFN_HIDEREADONLY = 0x00000004;
constexpr DWORD OFN_NOCHANGEDIR = 0x00000008;
constexpr DWORD OFN_ALLOWMULTISELECT = 0x00000200;
constexpr DWORD OFN_PATHMUSTEXIST = 0x00000800;
constexpr DWORD OFN_FILEMUSTEXIST = 0x00001000;
constexpr DWORD OFN_CREATEPROMPT = 0x00002000;

// Open / save file dialog. The filter is "Text (*.txt)|*.txt|All (*.*)|*.*||" as in the class library.
class CFileDialog {
public:
    CFileDialog(BOOL bOpenFileDialog, LPCTSTR lpszDefExt = nullptr, LPCTSTR lpszFileName = nullptr,
                DWORD dwFlags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, LPCTSTR lpszFilter = nullptr,
                CWnd* pParentWnd = nullptr);
    virtual ~CFileDialog() = default;
    virtual INT_PTR DoModal();
    CString GetPathName() const;
    CString GetFileName() const;
    CString GetFileExt() const;
    CString GetFolderPath() const;
    // The initial folder (the class library's m_ofn.lpstrInitialDir).
    void SetInitialDir(const CString& dir) { m_strInitialDir = dir; }

private:
    BOOL m_bOpen;
    CString m_strDefExt, m_strFileName, m_strFilter, m_strInitialDir, m_strPath;
    DWORD m_dwFlags;
    CWnd* m_pParent;
};

class CColorDialog {
public:
    explicit CColorDialog(COLORREF clrInit = 0, DWORD dwFlags = 0, CWnd* pParentWnd = nullptr);
    virtual ~CColorDialog() = default;
    virtual INT_PTR DoModal();
    COLORREF GetColor() const { return m_color; }

private:
    COLORREF m_color;
    CWnd* m_pParent;
};

struct LOGFONTW;
// CFontDialog flags.
constexpr DWORD CF_SCREENFONTS = 0x00000001;
constexpr DWORD CF_EFFECTS = 0x00000100;
class CFontDialog {
public:
    explicit CFontDialog(const LOGFONTW* lplfInitial = nullptr, DWORD dwFlags = 0, CDC* pdcPrinter = nullptr,
                         CWnd* pParentWnd = nullptr);
    virtual ~CFontDialog();
    virtual INT_PTR DoModal();
    // The chosen font (valid after IDOK).
    void GetCurrentFont(LOGFONTW* lplf) const;
    // The text colour of the effects (CF_EFFECTS): preset before DoModal, the chosen one after IDOK.
    void SetColor(COLORREF cr);
    COLORREF GetColor() const;
    CString GetFaceName() const;
    int GetSize() const; // tenths of a point

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

// A folder picker. TRUE and the folder set when the user chose one.
BOOL BrowseForFolder(CWnd* pParent, const CString& title, CString& folder);
