/*
 * Lets the user pick a day in a calendar control and converts between SYSTEMTIME and seconds since
 * 1970. The day travels through DoDataExchange, which fills the calendar from m_tmSelectDay or
 * reads it back.
 */
#include "ui/skin/SelectDayDlg.h"

#include <chrono>

#include "core/LangPublic.h"
#include "marketdata/MarketTime.h"

SYSTEMTIME SecondsToSystemTime(std::int64_t secs) {
    using namespace std::chrono;
    const sys_seconds t{std::chrono::seconds(secs)};
    // floor, unlike a plain cast, rounds down before 1970 too: -1 gives day -1 and 23:59:59, so
    // the time of day is not negative.
    const sys_days day = floor<days>(t);
    const year_month_day ymd{day};
    const hh_mm_ss<std::chrono::seconds> tod{t - day};
    SYSTEMTIME st{};
    st.wYear = static_cast<WORD>(static_cast<int>(ymd.year()));
    st.wMonth = static_cast<WORD>(static_cast<unsigned>(ymd.month()));
    st.wDay = static_cast<WORD>(static_cast<unsigned>(ymd.day()));
    st.wDayOfWeek = static_cast<WORD>(weekday{day}.c_encoding());
    st.wHour = static_cast<WORD>(tod.hours().count());
    st.wMinute = static_cast<WORD>(tod.minutes().count());
    st.wSecond = static_cast<WORD>(tod.seconds().count());
    return st;
}

std::int64_t SystemTimeToSeconds(const SYSTEMTIME& st) {
    using namespace std::chrono;
    // Example: 1970-01-02 01:00:00 is day 1, so 86400 + 3600 = 90000.
    const sys_days day{year{st.wYear} / month{st.wMonth} / std::chrono::day{st.wDay}};
    return day.time_since_epoch().count() * 86400LL + st.wHour * 3600LL + st.wMinute * 60LL + st.wSecond;
}

CSelectDayDlg::CSelectDayDlg(CWnd* pParent) : CDialog(IDD, pParent) {}

void CSelectDayDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_CALENDAR, m_ctrlCalendar);
    if (pDX->m_bSaveAndValidate) {
        SYSTEMTIME st{};
        // If the calendar gives no selection, the earlier day stays.
        if (m_ctrlCalendar.GetCurSel(&st))
            m_tmSelectDay = SystemTimeToSeconds(st);
    } else {
        const SYSTEMTIME st = SecondsToSystemTime(m_tmSelectDay);
        m_ctrlCalendar.SetCurSel(&st);
    }
}

BOOL CSelectDayDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    SetWindowText(LoadResText(kCaptionText));
    if (CWnd* pOk = GetDlgItem(IDOK))
        pOk->SetWindowText(LoadResText(kOkText));
    if (CWnd* pCancel = GetDlgItem(IDCANCEL))
        pCancel->SetWindowText(LoadResText(kCancelText));
    // Must follow the base call, whose data exchange puts m_tmSelectDay into the calendar. The
    // market day replaces it on screen only; the member changes when the dialog saves.
    const SYSTEMTIME now = SecondsToSystemTime(static_cast<std::int64_t>(GetMarketTime()));
    m_ctrlCalendar.SetCurSel(&now);
    return TRUE;
}
