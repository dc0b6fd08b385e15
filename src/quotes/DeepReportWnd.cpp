#include "quotes/DeepReportWnd.h"

#include <algorithm>

#include "core/LogWriter.h"
#include "marketdata/Data.h"
#include "marketdata/DataInterface.h"
#include "platform/DC.h"
#include "platform/WindowDC.h"
#include "ui/skin/ColorManager.h"

namespace {
constexpr int kThemeTileViewBack = 21;
constexpr int kSortFieldDefault = 28;
constexpr int kPageCount = 100;
} // namespace

BOOL CDeepReportWnd::Create(CWnd* pParent, const RECT& rect) {
    return CreateEx(0, nullptr, u"", WS_CHILD | WS_CLIPCHILDREN, rect, pParent, kWindowId);
}

void CDeepReportWnd::SetTabList(int nCount, int, const PageInfo* pPage) {
    m_nTileCount = std::max(nCount, 0);
    if (pPage)
        m_page = *pPage;
}

void CDeepReportWnd::UpdateRptMarketData(const PageInfo& page, int active) {
    m_page = page;
    RequestSlot slot;
    if (active) {
        slot = m_request;
        slot.nNextId = NextFeedRequestId();
    }
    CMarketData& market = CData::GetInstance()->m_market;
    if (page.nKind == 255)
        market.LoadBlockQuotes(page.strName, page.nKind, m_quotes, active ? &slot : nullptr, 0, active != 0, true);
    else
        market.LoadCategoryQuotes(page.nKind, kSortFieldDefault, m_nSortDirection, kPageCount, m_quotes,
                                  active ? &slot : nullptr, active != 0);
    if (active) {
        m_request.nOutstandingId = slot.nNextId;
        m_request.nTypeWord = page.nKind;
    }
    if (GetSafeHwnd())
        Invalidate(FALSE);
}

void CDeepReportWnd::CancelListRequest() {
    if (m_request.nOutstandingId == 0)
        return;
    WriteLog(3, u"REQ Cancel, ID:%d, CodeID:%d.", m_request.nOutstandingId, 0);
    CDataInterface::GetInstance()->CancelMarketRequest({m_request.nTypeWord, 0, m_request.nOutstandingId});
    m_request = RequestSlot();
}

int CDeepReportWnd::CollectShownCodes(std::vector<int>& codes) const {
    codes.clear();
    for (int i = 0; i < m_quotes.nCount && static_cast<int>(codes.size()) < m_nTileCount; ++i)
        if (m_quotes.rows[i].m_nCodeId != 0)
            codes.push_back(m_quotes.rows[i].m_nCodeId);
    return static_cast<int>(codes.size());
}

void CDeepReportWnd::OnPaint() {
    CPaintDC dc(this);
    CRect rc;
    GetClientRect(&rc);
    dc.FillSolidRect(&rc, CColorManager::GetInstance()->GetColor(kThemeTileViewBack));
}
