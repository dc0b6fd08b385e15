#include "login/Explorer.h"

#include <filesystem>

#include "core/AppDir.h"
#include "core/LogWriter.h"
#include "platform/Encoding.h"

BOOL CExplorer::IsInsideProgramFolder(const CString& strUrl) {
    CString path = strUrl;
    if (path.Left(7).CompareNoCase(u"file://") == 0)
        path = path.Mid(7);
    if (path.IsEmpty())
        return FALSE;
    std::error_code ec;
    const auto file = std::filesystem::weakly_canonical(std::filesystem::path(CStringToUtf8(path)), ec);
    if (ec)
        return FALSE;
    const auto folder = std::filesystem::weakly_canonical(std::filesystem::path(CStringToUtf8(GetAppDir())), ec);
    if (ec)
        return FALSE;
    const auto rel = file.lexically_relative(folder);
    return !rel.empty() && *rel.begin() != ".." && rel.is_relative();
}

BOOL CExplorer::Navigate(const CString& strUrl) {
    if (!IsInsideProgramFolder(strUrl)) {
        WriteLog(1, u"page view: an address outside the program folder was refused");
        return FALSE;
    }
    return CBrowserCtrl::Navigate(strUrl);
}

BOOL CExplorer::PreTranslateMessage(MSG* pMsg) {
    if (pMsg->hwnd == m_hWnd && (pMsg->message == WM_RBUTTONDOWN || pMsg->message == WM_RBUTTONUP))
        return TRUE;
    return CBrowserCtrl::PreTranslateMessage(pMsg);
}
