#pragma once

// CReferenceLineDlg: up to eight prices at which the K-line chart of one product draws horizontal reference lines
// (template 360). The caller sets the product and fills the price list, runs the dialog modally and, on IDOK, reads
// the list back: the accepted prices of the eight boxes in box order, without gaps. Cancel leaves the list alone.

#include <vector>

#include "platform/Dialog.h"

class CReferenceLineDlg : public CDialog {
public:
    static constexpr UINT IDD = 360;
    static constexpr UINT IDC_FIRST_PRICE = 33703; // the eight boxes are 33703 to 33710
    static constexpr int kMaxLines = 8;

    explicit CReferenceLineDlg(CWnd* pParent = nullptr);

    // The price a box's text gives; false when the text is empty or refused. After trimming, every character but
    // '.' must be a digit; the number is read up to the first character that does not continue it ("1.2.3" is
    // 1.2, "." is 0). Signs and exponents are refused.
    static bool ParsePrice(CString text, float& price);

    int m_nCodeId = 0;
    std::vector<float> m_vecPrice;

    BOOL OnInitDialog() override;

protected:
    void OnOK() override;
};
