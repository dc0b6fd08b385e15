#pragma once

// CDlgSettingStopLoseWin: the stop-loss/take-profit dialog (dialog 466), one member of the session controller,
// created hidden with it and kept until exit. It sets, changes or removes the two levels of one open position:
// each level has a switch and a price input, is checked against the product's allowed band around the closing
// price (bid for a buy, ask for a sell) and goes out at once as an update of the stored position, registered with
// kind 7. Three states: input, submitting (at most 60 s: timer 6001) and result (the answer or the time-out).
//
// The dialog keeps the client sequence of its request (HoldsRequest); the controller hands it every answer of
// that sequence, visible or not, and a late answer after the time-out still replaces the page. Its quote is the
// product's own: a pushed snapshot, else the product's current quote; with no price at all the near bounds read
// "---", no default level is proposed and a switched-on level is refused with "产品数据装载中...".
//
// Sources: DlgSettingStopLoseWin.cpp (loading, levels, bands, profits, submit, answers, states, messages),
// DlgSettingStopLoseWinPaint.cpp (controls, layout, mouse, pages, language, skin). Interface thread only.

#include <cstdint>
#include <map>
#include <string>

#include "platform/Controls.h"
#include "platform/Gdi.h"
#include "session/TradeRecords.h"
#include "trade/tickets/DlgOdd.h"
#include "trade/tickets/TicketQuote.h"
#include "tradectrl/TradeEdit2.h"
#include "ui/skin/BaseSkinDialog.h"
#include "ui/skin/PngButtonEx.h"
#include "ui/skin/SkinButton.h"

class CBullionTraderDlg;

// Messages of the dialog's controls.
constexpr UINT WM_SLTP_SUBMIT = WM_USER + 111;
constexpr UINT WM_SLTP_CANCEL = WM_USER + 112;
constexpr UINT WM_SLTP_STOPLOSS = WM_USER + 115;
constexpr UINT WM_SLTP_TAKEPROFIT = WM_USER + 116;
constexpr UINT WM_SLTP_STATUS = WM_USER + 117;

// Timers.
constexpr UINT_PTR SLTP_TIMER_REPEAT = 2000;
constexpr UINT_PTR SLTP_TIMER_TIMEOUT = 6001;
constexpr UINT_PTR SLTP_TIMER_ANIMATION = 6002;

// The box a shown dialog gives the keys: its first enabled one, or the level of the cell or chart line it was
// opened from (the dragged kinds 1 and 2 name theirs).
constexpr int SLTP_ENTRY_FIRST = 0;
constexpr int SLTP_ENTRY_STOPLOSS = 1;
constexpr int SLTP_ENTRY_TAKEPROFIT = 2;

// Mouse codes of the arrows.
constexpr int SLTP_HIT_STOPLOSS_UP = 201;
constexpr int SLTP_HIT_STOPLOSS_DOWN = 202;
constexpr int SLTP_HIT_TAKEPROFIT_UP = 203;
constexpr int SLTP_HIT_TAKEPROFIT_DOWN = 204;

class CDlgSettingStopLoseWin : public IBaseSkinDialog {
public:
    static constexpr UINT IDD = 466;
    static constexpr int kWidth = 460;
    static constexpr int kHeight = 240;
    // Kinds of the allowed band: above or below the closing price.
    static constexpr int kAbove = 1;
    static constexpr int kBelow = 2;

    CDlgSettingStopLoseWin();
    ~CDlgSettingStopLoseWin() override;

    // Loads a position row. nKind: -1 from the position list or an order line, 1 a dragged stop-loss line, 2 a
    // dragged take-profit line (the row then holds the dragged price). Nothing changes while submitting.
    void LoadPosition(const ZEP4_CHICANG_INDENT& position, int nKind);
    // Right after LoadPosition, with the same kind. The keys go to the box nEntry names (kinds 1 and 2 name their
    // own); a named level that is off is switched on first, as a click on its switch does.
    void ShowDialog(int nKind, int nEntry = SLTP_ENTRY_FIRST);
    void ReloadProduct();
    void RefreshQuote(const TicketQuote& quote);
    void RefreshRangeTexts();
    void RefreshEstimatedProfit();
    // Switching a level on fills its default price (none without a price).
    void OnLevelSwitch(BOOL bStopLoss);
    void FillDefaultLevel(BOOL bStopLoss);
    // True when the value lies outside the band of the kind around the closing price; the message gets the
    // level's text and the band.
    bool CheckLevelRange(CString* pMessage, BOOL bStopLoss, double dValue) const;
    void StepLevel(BOOL bStopLoss, BOOL bUp);
    void OnSubmitChange();
    // The answer of the held request: the updated position (or none) and the result (-2 the time-out).
    void OnSetAnswer(const _st_Data2_Pos* pPosition, int nResult);
    // Hides the dialog when the update closes the position it shows.
    void OnPositionUpdate(const _st_Data2_Pos& position);
    void UpdateLang();
    void ApplySkin();
    // The success page's heading in the current language (text 64742).
    static CString SuccessHeading();

    bool HoldsRequest(std::uint32_t nSequence) const { return nSequence != 0 && nSequence == m_nRequestSeq; }
    // Whether an input holds a price: its trimmed text is neither "0" nor the not-set text.
    bool HoldsPrice(const CTradeEdit2& edit) const;
    // The refusal of the level's box when its text is no price of the product's decimals (empty when it is one).
    CString LevelRefusal(BOOL bStopLoss) const;
    // The closing price of the position's side in m_quote (0 without a price).
    double ClosingPrice() const { return m_position.dir == 1 ? m_quote.dSell : m_quote.dBuy; }
    int LevelKind(BOOL bStopLoss) const { return (m_position.dir == 1) == (bStopLoss != FALSE) ? kBelow : kAbove; }

    int m_nState = TICKET_STATE_INPUT;
    int m_nResult = 0;
    int m_nKind = -1;
    ZEP4_CHICANG_INDENT m_position;
    _st_Data2_Pos m_pos;
    TicketQuote m_quote;
    std::map<std::string, TicketQuote> m_quotes;
    int m_nDigits = 2;
    double m_fCurPrdPriceByOnePoint = 0;
    double m_dPointSize = 0.01;
    double m_dStopLevelPoints = 0;
    double m_dMaxStopPoints = 0;
    std::uint32_t m_nContract = 0;
    std::uint32_t m_nSymbolId = 0;
    CString m_strCode;
    CString m_strShowName;
    double m_dStopLossNear = 0;
    double m_dTakeProfitNear = 0;
    CString m_strStopLossRange;
    CString m_strTakeProfitRange;
    double m_dStopLossProfit = 0;
    double m_dTakeProfitProfit = 0;
    CString m_strStopLossProfit = u"---";
    CString m_strTakeProfitProfit = u"---";
    CString m_strNotSet;
    double m_dSavedStopLoss = 0;
    double m_dSavedTakeProfit = 0;
    std::uint32_t m_nRequestSeq = 0; // the client sequence of the request sent last
    int m_nSubmitEntry = SLTP_ENTRY_FIRST; // the box that had the keys when it was sent: 返回 gives them back there
    _st_Data2_Pos m_request;         // the position update sent last

    CMySkinCheckBox m_chkStopLoss;
    CMySkinCheckBox m_chkTakeProfit;
    CTradeEdit2 m_editStopLoss;
    CTradeEdit2 m_editTakeProfit;
    CPngButtonEx m_buttonSubmit;
    CPngButtonEx m_buttonCancel;
    CPngButtonEx m_buttonStatus;
    int m_nHotCode = 0;
    int m_nPressedCode = 0;
    CRect m_rcArrows[4]; // stop-loss up, down, take-profit up, down

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) override;
    void OnTimer(UINT_PTR nIDEvent) override;
    void OnPaint() override;
    BOOL OnEraseBkgnd(CDC* pDC) override;
    void OnSize(UINT nType, int cx, int cy) override;
    void OnMouseMove(UINT nFlags, CPoint point) override;
    void OnLButtonDown(UINT nFlags, CPoint point) override;
    void OnLButtonUp(UINT nFlags, CPoint point) override;
    void OnOK() override;
    void OnCancel() override;

private:
    void SetState(int nState);
    void ShowControlsForState();
    void SetInputLimits();
    void SetLevel(BOOL bStopLoss, double dValue);
    void RequestAllOrders();
    void OnCancelButton();
    // Enter: the submit on the input page; on a result page (Space too) the button it shows (after a time-out the one
    // that closes: a second request would race the first).
    void OnEnterKey();
    void FocusEntry(int nEntry);
    void LayoutControls();
    int HitTest(CPoint point) const;
    void DrawText16(CDC* pDC, const CString& text, const CRect& rc, COLORREF clr, UINT nFormat = 0);
    void DrawInputPage(CDC* pDC);
    void DrawResultPage(CDC* pDC, const CRect& rc);
    std::string TradeCode() const;
    static CBullionTraderDlg* Controller();

    CFont m_fontBold;
    CFont m_fontText; // 14 px: the time-out paragraph
    CBitmap m_bmpChecks;
};
