/*
 * Takes a URL-scheme argument apart into login values. ParseParam checks the prefix, strips the
 * slashes and question marks behind it, decrypts the rest when it holds no "&", and hands each
 * item of the query to TakeValue, which fills the matching member. Logged argument and query texts
 * go through MaskSchemeSecrets first.
 */
#include "core/WebProtocolCommandLineInfo.h"

#include <string>
#include <vector>

#include "core/Cipher.h"
#include "core/LogWriter.h"
#include "core/TextConvert.h"
#include "platform/SystemTime.h"

namespace {

constexpr const char16_t* kSchemePrefix = u"qdzep4://rgs";
// Must equal the length of kSchemePrefix, because ParseParam cuts by this number: 6 for the name,
// 3 for "://" and 3 for "rgs".
constexpr int kSchemePrefixLength = 12;

// The items of the query split at "&", the last one included; none when the query holds no "&".
std::vector<CString> SplitQuery(const CString& strQuery) {
    std::vector<CString> items;
    if (strQuery.Find(u'&') < 0)
        return items;
    int nStart = 0;
    for (int nAmp = strQuery.Find(u'&'); nAmp >= 0; nAmp = strQuery.Find(u'&', nStart)) {
        items.push_back(strQuery.Mid(nStart, nAmp - nStart));
        nStart = nAmp + 1;
    }
    // The loop stops at the last "&", so the rest is added here: "a=1&b=2" gives "a=1" in the loop
    // and "b=2" now.
    items.push_back(strQuery.Mid(nStart));
    return items;
}

// The key is matched with its case. strValue changes only on a match, so a member keeps its
// default when the item is absent.
bool TakeValue(const CString& strItem, const char16_t* pszKey, CString& strValue) {
    const CString strKey(pszKey);
    if (strItem.Left(strKey.GetLength()) != strKey)
        return false;
    strValue = strItem.Mid(strKey.GetLength());
    return true;
}

// The decrypted query of a ciphertext tail; empty when it does not decrypt.
CString DecryptQuery(const CString& strCipherText) {
    const std::string strKey = GetCipherKey(CipherKeyId::AesKey1);
    // AES-128 takes a 16-byte key, and the constructor gets a bare pointer without a length.
    if (strKey.size() != 16)
        return CString();
    AES aes(reinterpret_cast<const unsigned char*>(strKey.data()));
    return AnsiToCString(aes.DecryptHex(CStringToAnsi(strCipherText)));
}

} // namespace

CString MaskSchemeSecrets(const CString& strText) {
    CString strLower = strText;
    // Used for matching only. The output is copied from strText, so its letter case survives.
    strLower.MakeLower();
    CString strOut;
    int nPos = 0;
    while (nPos < strText.GetLength()) {
        int nKeyEnd = -1;
        for (const char16_t* pszKey : {u"pwd=", u"token="}) {
            const CString strKey(pszKey);
            // A key counts only at the start of an item, so the "pwd=" inside "xpwd=1" is left
            // alone.
            const bool bItemStart =
                nPos == 0 || strText[nPos - 1] == u'&' || strText[nPos - 1] == u'?' || strText[nPos - 1] == u'/';
            if (bItemStart && strLower.Mid(nPos, strKey.GetLength()) == strKey)
                nKeyEnd = nPos + strKey.GetLength();
        }
        if (nKeyEnd < 0) {
            strOut.AppendChar(strText[nPos++]);
            continue;
        }
        strOut += strText.Mid(nPos, nKeyEnd - nPos);
        const int nAmp = strText.Find(u'&', nKeyEnd);
        nPos = nAmp < 0 ? strText.GetLength() : nAmp;
        // "pwd=abc&lang=x" becomes "pwd=***&lang=x", while an empty value gets no stars.
        if (nPos > nKeyEnd)
            strOut += u"***";
    }
    return strOut;
}

CWebProtocolCommandLineInfo::CWebProtocolCommandLineInfo() = default;

void CWebProtocolCommandLineInfo::ParseParam(const TCHAR* pszParam, BOOL bFlag, BOOL bLast) {
    const CString strParam(pszParam ? pszParam : u"");
    const bool bScheme = strParam.Left(kSchemePrefixLength) == kSchemePrefix;
    CString strTail = strParam.Mid(kSchemePrefixLength);
    strTail.TrimLeft(u'/');
    strTail.TrimLeft(u'?');
    const bool bEncrypted = bScheme && strTail.Find(u'&') < 0;

    // The ciphertext decrypts with the shipped key, so it is as secret as the password it holds.
    CString strShown = MaskSchemeSecrets(strParam);
    // strTail was trimmed on the left only, so it is still the end of strParam and the part before
    // it can be shown.
    if (bEncrypted && !strTail.IsEmpty())
        strShown = strParam.Left(strParam.GetLength() - strTail.GetLength()) + u"***";
    WriteLog(1, u"ParseParam...param=%s,flag=%d,last=%d", strShown, bFlag ? 1 : 0, bLast ? 1 : 0);

    if (strParam.IsEmpty())
        return;
    if (!bScheme) {
        OutputDebugString(u"**** Command Line Param ERROR.\r\n");
        return;
    }
    WriteLog(1, u"ParseParam... bRgsLogin");
    // Provisional: the last line of the method sets the final value.
    bRgsLogin = 1;

    CString strQuery;
    if (!bEncrypted) {
        strQuery = strTail;
    } else {
        WriteLog(1, u"ParseParam... before decrypt src=(%d characters)", strTail.GetLength());
        strQuery = DecryptQuery(strTail);
        // Done before the split, which would otherwise leave "amp;" at the front of the following
        // keys.
        strQuery.Replace(u"&amp;", u"&");
        WriteLog(1, u"ParseParam... after decrypt dst=%s", MaskSchemeSecrets(strQuery));
    }

    for (const CString& strItem : SplitQuery(strQuery)) {
        // An empty item ends the reading: in "login_name=a&&pwd=b" the password is not taken.
        if (strItem.IsEmpty())
            break;
        // The chain stops at the first key that matches, so one item fills at most one member.
        if (!TakeValue(strItem, u"login_name=", m_strLoginName) && !TakeValue(strItem, u"lang=", m_strLang) &&
            !TakeValue(strItem, u"account_type=", m_strAccountType) && !TakeValue(strItem, u"token=", m_strToken))
            TakeValue(strItem, u"pwd=", m_strPwd);
    }
    bRgsLogin = (!m_strLoginName.IsEmpty() && !m_strPwd.IsEmpty()) ? 1 : 0;
}

bool IsNumericText(const CString& strText) {
    int nPoints = 0;
    int nDigits = 0;
    for (const char16_t ch : strText.str()) {
        if (ch == u'.')
            ++nPoints;
        else if (ch >= u'0' && ch <= u'9')
            ++nDigits;
        else
            return false;
    }
    return nPoints <= 1 && nDigits >= 1;
}
