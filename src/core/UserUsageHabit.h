#pragma once

// CUserUsageHabit: the per-user view habits of UserData/<account>/setting.ini (default mode, disclaimer and
// risk-notice answers, time zone, mini-mode columns, main view and trade-list pane, chart panes and indicators).
// Every change is written key by key at once; the three default-mode setters post WM_USER+1 with code 181 to
// the registered windows. Paths are formed at each access, so an account switch takes effect at once.
//
// User-interface thread only.

#include "core/DataBase.h"
#include "platform/String.h"

constexpr WPARAM USAGE_CODE_DEFAULT_MODE = 181;

constexpr int CHART_KIND_KLINE = 0;
constexpr int CHART_KIND_FENSHI = 1;
constexpr int CHART_KIND_TICK = 2;

class CUserUsageHabit : public CDataBase {
public:
    static CUserUsageHabit* GetInstance();

    int GetSettingInt(const char16_t* section, const char16_t* key, int def) const;
    void SetSettingInt(const char16_t* section, const char16_t* key, int value) const;
    CString GetSettingString(const char16_t* section, const char16_t* key, const char16_t* def) const;
    void SetSettingString(const char16_t* section, const char16_t* key, const CString& value) const;

    void SetTheme(int theme);
    void SetChartMode(int mode);
    void SetUpDownColorMode(int mode);
    void GetDefaultModes(int& theme, int& chartMode, int& upDownColorMode) const;
    bool HasChartMode() const;

    bool GetDisclaimerState() const;
    bool GetDisclaimerNotShowAgain() const;
    void SetDisclaimerNotShowAgain(int flag) const;
    void UpdateDisclaimerTime();
    void LoadRiskNoticeFlag();
    void SaveRiskNoticeFlag() const;

    int GetTimeZone() const;
    void SetTimeZone(int hours) const;

    bool GetMiniGridColumns(int& high, int& low, int& time, int& saleRate, int& buyRate, int& zhangdie) const;
    void SetMiniGridColumns(int high, int low, int time, int saleRate, int buyRate, int zhangdie) const;

    void SetMainGridShow(int kind, int flag) const;
    void SetFloatSize(int width, int height);

    bool HasViewCount(int kind, int slot) const;
    int LoadKLineViewCount(int slot);
    int LoadFenshiViewCount(int slot);
    int LoadTickViewCount(int slot);
    void SetKLineViewCount(int slot, int count);
    void SetFenshiViewCount(int slot, int count);
    void SetTickViewCount(int slot, int count);

    bool HasMainChartIndicator(int n) const;
    CString GetMainChartIndicator(int n) const;
    bool HasSubChartIndicator(int kind, int n, int m) const;
    CString GetSubChartIndicator(int kind, int n, int m) const;
    void SetSubChartIndicator(int kind, int n, int m, const CString& name) const;

    bool GetChartSlotBool(int slot, const char16_t* key, bool def) const;
    void SetChartSlotBool(int slot, const char16_t* key, bool flag) const;
    int GetChartSlotInt(int slot, const char16_t* key, int def) const;
    void SetChartSlotInt(int slot, const char16_t* key, int value) const;

    // The user's folder ("UserData/<account>") and setting file, formed anew at each call.
    CString UserFolder() const;
    CString SettingFile() const;

    int m_nTheme = 0;
    int m_nChartMode = 0;
    int m_nUpDownColorMode = 0;
    int m_bFirstDisclaimer = 1;
    int m_bRiskNoticeNoShow = 0;
    // Set by the trade disclaimer's agree with its box ticked: the trading windows skip the disclaimer for the rest of
    // the run. Never stored.
    int m_bSkipTradeDisclaimer = 0;
    int m_nLeftFrameWidth = 400;
    int m_bClosePane = 0;
    int m_bFloatPane = 0;
    int m_nFloatWidth = 1130;
    int m_nFloatHeight = 320;
    int m_bAccountHide = 0;
    int m_nKLineViewCount[4] = {2, 2, 2, 2};
    int m_nFenshiViewCount[4] = {1, 1, 1, 1};
    int m_nTickViewCount[4] = {2, 2, 2, 2};

private:
    CUserUsageHabit() = default;
    bool FolderExists() const;
    void EnsureFolder() const;
    void StampDefaultMode();
    int LoadViewCount(int kind, int slot, int* members);
    void SetViewCount(int kind, int slot, int count, int* members);
};

// "klineChart", "fenshiChart", "tickChart", or empty for another kind.
CString ChartSectionName(int kind);
