#pragma once

// CSelectDayDlg: the modal "选择日期" dialog (template 367) in which the user picks a calendar day for the
// K-line view. It opens on the market server's current day; after IDOK m_tmSelectDay holds the chosen day.

#include <cstdint>

#include "platform/Controls.h"
#include "platform/Dialog.h"
#include "platform/Types.h"

class CSelectDayDlg : public CDialog {
public:
    static constexpr UINT IDD = 367;
    static constexpr int IDC_CALENDAR = 2054;
    static constexpr UINT kCaptionText = 6136;
    static constexpr UINT kOkText = 4649;
    static constexpr UINT kCancelText = 2062;

    explicit CSelectDayDlg(CWnd* pParent = nullptr);

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

    std::int64_t m_tmSelectDay = 0; // seconds since 1970-01-01 00:00 UTC
    CMonthCalCtrl m_ctrlCalendar;
};

// Seconds since 1970 (UTC) to calendar fields and back; the time of day is kept.
SYSTEMTIME SecondsToSystemTime(std::int64_t seconds);
std::int64_t SystemTimeToSeconds(const SYSTEMTIME& st);
