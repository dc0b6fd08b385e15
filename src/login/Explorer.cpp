#include "login/Explorer.h"

#include <filesystem>

#include "core/AppDir.h"
#include "core/Cipher.h"
#include "core/LogWriter.h"
#include "platform/Encoding.h"

namespace {

// The path of a "file://" address as the page view reads it: the host part ("" or "localhost") dropped, the
// query and the fragment cut off, every %XX escape decoded (UTF-8). Empty when it is not a local file address
// or an escape is broken.
std::string DecodedFilePath(const std::string& address) {
    std::string rest = address.substr(7);
    if (!rest.empty() && rest[0] != '/') {
        const size_t slash = rest.find('/');
        const std::string host = rest.substr(0, slash);
        if (slash == std::string::npos || (host != "localhost" && host != "LOCALHOST"))
            return {};
        rest = rest.substr(slash);
    }
    rest = rest.substr(0, rest.find_first_of("?#"));
    std::string path;
    for (size_t i = 0; i < rest.size(); ++i) {
        if (rest[i] != '%') {
            path += rest[i];
            continue;
        }
        const int hi = i + 2 < rest.size() ? HexDigitValue(rest[i + 1]) : -1;
        const int lo = hi >= 0 ? HexDigitValue(rest[i + 2]) : -1;
        if (lo < 0)
            return {};
        path += static_cast<char>(hi * 16 + lo);
        i += 2;
    }
    return path;
}

// The path lies in the folder (both absolute and normal).
bool IsInside(const std::filesystem::path& file, std::filesystem::path folder) {
    if (!folder.has_filename())
        folder = folder.parent_path(); // "/program/" is "/program"
    const auto rel = file.lexically_relative(folder);
    return !rel.empty() && *rel.begin() != ".." && rel.is_relative();
}

} // namespace

CString CExplorer::ResolveProgramFile(const CString& strUrl) {
    const std::string address = CStringToUtf8(strUrl);
    const bool isFileAddress = strUrl.Left(7).CompareNoCase(u"file://") == 0;
    if (!isFileAddress && address.find("://") != std::string::npos)
        return {};
    const std::string path = isFileAddress ? DecodedFilePath(address) : address;
    if (path.empty() || path.find('\0') != std::string::npos)
        return {};
    const std::filesystem::path folder(CStringToUtf8(GetAppDir()));
    std::error_code ec;
    // First as written, with "." and ".." taken away: the program folder's own links (a linked htmlpage/, as
    // packages lay folders out) are then followed when the page opens this very path, and ".." cannot climb out.
    const auto file = std::filesystem::absolute(path, ec).lexically_normal();
    if (!ec && IsInside(file, std::filesystem::absolute(folder, ec).lexically_normal()) && !ec)
        return Utf8ToCString(file.string());
    // Then with every link resolved: an address that names the folder by another of its names.
    const auto real = std::filesystem::weakly_canonical(std::filesystem::path(path), ec);
    if (ec)
        return {};
    const auto realFolder = std::filesystem::weakly_canonical(folder, ec);
    if (ec || !IsInside(real, realFolder))
        return {};
    return Utf8ToCString(real.string());
}

BOOL CExplorer::IsInsideProgramFolder(const CString& strUrl) {
    return ResolveProgramFile(strUrl).IsEmpty() ? FALSE : TRUE;
}

BOOL CExplorer::Navigate(const CString& strUrl) {
    const CString file = ResolveProgramFile(strUrl);
    if (file.IsEmpty()) {
        WriteLog(1, u"page view: an address outside the program folder was refused");
        return FALSE;
    }
    // The view opens the very file that was checked, not the address again.
    return CBrowserCtrl::Navigate(file);
}

BOOL CExplorer::PreTranslateMessage(MSG* pMsg) {
    if (pMsg->hwnd == m_hWnd && (pMsg->message == WM_RBUTTONDOWN || pMsg->message == WM_RBUTTONUP))
        return TRUE;
    return CBrowserCtrl::PreTranslateMessage(pMsg);
}
