#pragma once

// CKlineDlgCanUsedPeriod: the modal choice of the chart periods an indicator definition may be used on
// (template 142): 14 check boxes, one per period slot. OK with none ticked is refused with a message.

#include <array>

#include "platform/Dialog.h"
#include "platform/Types.h"

class CKlineDlgCanUsedPeriod : public CDialog {
public:
    static constexpr UINT IDD = 142;
    static constexpr int kPeriodCount = 14;
    // The check box of each period slot, in slot order (tick chart, time-share, 1, 5, 15, 30 minutes, 1, 2,
    // 4 hours, day, week, month, any minutes, any days).
    static constexpr std::array<int, kPeriodCount> kCheckIds = {1031, 892,  1087, 895,  893, 887, 884,
                                                                871,  1115, 873,  1136, 881, 862, 1137};

    explicit CKlineDlgCanUsedPeriod(CWnd* pParent = nullptr);

    BOOL OnInitDialog() override;
    void OnOK() override;
    void DoDataExchange(CDataExchange* pDX) override;

    // Before the dialog is shown: slot i ticked when byte i is not 0.
    void SetPeriods(const BYTE* periods);
    // After OK: byte i is 1 for a ticked slot, 0 otherwise.
    void GetPeriods(BYTE* periods) const;

    std::array<int, kPeriodCount> m_bPeriod{};
};
