/*
 * Edits a chart's reference line prices in eight text boxes. OnInitDialog formats the caller's
 * list into the boxes, and OnOK rebuilds the list from whatever ParsePrice accepts. The product id
 * must be set before the dialog opens, because it decides the number of decimals shown.
 */
#include "charts/kline/ReferenceLineDlg.h"

#include <cstdlib>

#include "core/LangPublic.h"
#include "core/NumberText.h"
#include "marketdata/TradingSessionChecks.h"
#include "platform/Encoding.h"

namespace {
constexpr UINT kTextTitle = 6130;
constexpr UINT kTextOk = 4649;
constexpr UINT kTextCancel = 2062;
} // namespace

CReferenceLineDlg::CReferenceLineDlg(CWnd* pParent) : CDialog(IDD, pParent) {}

bool CReferenceLineDlg::ParsePrice(CString text, float& price) {
    text.Trim();
    if (text.IsEmpty())
        return false;
    // strtod by itself would also take signs, exponents and words such as "inf", so the characters
    // are checked first.
    for (int i = 0; i < text.GetLength(); ++i)
        if (text[i] != u'.' && (text[i] < u'0' || text[i] > u'9'))
            return false;
    price = static_cast<float>(std::strtod(CStringToUtf8(text).c_str(), nullptr));
    return true;
}

BOOL CReferenceLineDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    const int decimals = GetCodeQuoteStatus(m_nCodeId);
    for (int i = 0; i < kMaxLines && i < static_cast<int>(m_vecPrice.size()); ++i) {
        CString text;
        // A stored 0 is shown as 0, not as the no-price dash, so that OK keeps it.
        FormatPriceText(text, decimals, m_vecPrice[i], true);
        SetDlgItemText(IDC_FIRST_PRICE + i, text);
    }
    SetWindowText(LoadResText(kTextTitle));
    SetDlgItemText(IDOK, LoadResText(kTextOk));
    SetDlgItemText(IDCANCEL, LoadResText(kTextCancel));
    return TRUE;
}

void CReferenceLineDlg::OnOK() {
    m_vecPrice.clear();
    for (int i = 0; i < kMaxLines; ++i) {
        CString text;
        GetDlgItemText(IDC_FIRST_PRICE + i, text);
        float price = 0;
        // Blank or refused boxes are skipped without a message: "10", "", "12.5" gives a list of
        // two prices, which fill the first two boxes next time.
        if (ParsePrice(text, price))
            m_vecPrice.push_back(price);
    }
    EndDialog(IDOK);
}
