/*
 * Turns account amounts into the colours, texts and warnings that the account windows show. The
 * colour helpers take the user's rise/fall mode from the habits object and the colour from the
 * current theme. The text functions check that a number can be shown before they format it, and
 * fall back to three dashes. Two things outlast a call: the margin warning's latch, which the
 * caller owns, and the hide flag, kept in the habits object and read again when the setting file's
 * path changes.
 */
#include "trade/panes/AccountFigures.h"

#include <cmath>
#include <cstdio>

#include "core/AppDir.h"
#include "textres/TextRes.h"
#include "core/LogWriter.h"
#include "core/UserUsageHabit.h"
#include "core/PriceMath.h"
#include "platform/Desktop.h"
#include "platform/FixedText.h"
#include "trading/TradeModule.h"
#include "core/ColorManager.h"

namespace {
constexpr double kDeadBand = 0.001;
constexpr double kMarginFloor = 0.000001;
constexpr double kMaxCents = 9.0e15; // beyond it a cent count no longer fits an exact 64-bit integer
constexpr int kMarginWarningSound = 4;
constexpr UINT kBuyText = 23558;
constexpr UINT kSellText = 23561;

// Without a habits object the mode is 0, so the colours still work.
int RedForRise() {
    CUserUsageHabit* habit = CUserUsageHabit::GetInstance();
    return habit ? habit->m_nUpDownColorMode : 0;
}

CString Dash() { return CString(u"---"); }
} // namespace

COLORREF RiseColor() { return CColorManager::GetInstance()->GetUpColor(RedForRise()); }
COLORREF FallColor() { return CColorManager::GetInstance()->GetDownColor(RedForRise()); }
COLORREF FlatColor() { return CColorManager::GetInstance()->GetColor(kFlatColorEntry); }

COLORREF GetUpDownColor(double value) {
    // Compared in single precision, as the amounts were shown: 0.0010000001 is flat, 0.0011 rises.
    const float v = static_cast<float>(value);
    const float t = static_cast<float>(kDeadBand);
    if (v > t)
        return RiseColor();
    if (v < -t)
        return FallColor();
    // NaN ends here as well, because both comparisons are false for it.
    return FlatColor();
}

COLORREF SignColor(double value) {
    if (value > 0)
        return RiseColor();
    if (value < 0)
        return FallColor();
    return FlatColor();
}

double RoundCents(double x) { return std::isfinite(x) ? RoundToDigits(2, x) : 0.0; }

bool TruncCents(double x, double& out) {
    if (!std::isfinite(x))
        return false;
    // The extra 0.001 makes up for binary fractions: 1.005 * 100 is stored as 100.49999999999999,
    // which + 0.501 truncates to 101 and gives 1.01, where + 0.5 would give 1.00. It also lifts
    // values just under the half: 1.004995 becomes 1.01.
    const double scaled = x >= 0 ? x * 100 + 0.501 : x * 100 - 0.501;
    // Must come before the cast, since converting a double outside the 64-bit range is undefined.
    // A finite x can still overflow to infinity when multiplied by 100.
    if (!std::isfinite(scaled) || std::fabs(scaled) > kMaxCents)
        return false;
    out = static_cast<double>(static_cast<std::int64_t>(scaled)) / 100.0;
    return true;
}

CString TruncCentsText(double x) {
    double cents = 0;
    if (!TruncCents(x, cents))
        return Dash();
    return FixedPointText(cents, 2);
}

namespace {
CString MoneyOr(double v, const CString& zero) {
    if (!std::isfinite(v))
        return Dash();
    // The float only decides whether the amount counts as zero; the printed number comes from the
    // double. So -0.004 rounds to 0 and gives the zero text rather than "-0.00", while 0.006
    // rounds to 0.01 and is printed.
    const float rounded = std::round(static_cast<float>(v) * 100.0f) / 100.0f;
    if (std::fabs(rounded) <= 0.001f)
        return zero;
    // The 0.0001 is added whatever the sign: 1.005 prints as 1.01, but -1.005 becomes -1.0049 and
    // prints as -1.00.
    return FixedPointText(v + 0.0001, 2);
}
} // namespace

CString MoneyText(double v) { return MoneyOr(v, CString(u"0.00")); }
CString DashMoneyText(double v) { return MoneyOr(v, Dash()); }

CString PanelMarginLevelText(double equity, double margin) {
    // Written as a negated comparison so that a NaN margin gives dashes too.
    if (!(margin > kMarginFloor) || !std::isfinite(equity))
        return Dash();
    const double p = equity / margin * 100.0;
    // Equity 1234.5 on margin 1000 gives p = 123.45, scaled 12345.5, cut to 12345 and shown as
    // "123.45%".
    const double scaled = p * 100 + 0.5;
    if (!std::isfinite(scaled) || std::fabs(scaled) > kMaxCents) {
        WriteLog(1, u"margin level out of range: equity=%f margin=%f", equity, margin);
        return Dash();
    }
    CString text;
    text.Format(u"%.2f%%", static_cast<double>(static_cast<std::int64_t>(scaled)) / 100.0);
    return text;
}

CString StripMarginRatioText(double balance, double floating, double margin) {
    if (!(margin > kMarginFloor))
        return Dash();
    const double e = RoundViaFormat(2, balance + floating);
    const double m = RoundViaFormat(2, margin);
    // A margin such as 0.004 passes the first test but rounds to 0.00 here; the ratio is then set
    // to 0 and shown as "0.00%" instead of dividing by zero.
    const double r = (m > -kMarginFloor && m < kMarginFloor) ? 0.0 : e / m;
    if (!std::isfinite(r)) {
        WriteLog(1, u"margin ratio out of range: equity=%f margin=%f", e, m);
        return Dash();
    }
    CString text;
    text.Format(u"%.2f%%", r * 100 * 100 / 100);
    return text;
}

CString MaskAccountName(const CString& loginName, const CString& bracket) {
    const int length = loginName.GetLength();
    // The length tests keep Mid from starting past the end. "1234567890123" becomes "345****0123",
    // "12345" becomes "345****", and a name of two characters or fewer leaves only the asterisks.
    const CString head = length > 2 ? loginName.Mid(2, 3) : CString();
    const CString tail = length > 9 ? loginName.Mid(9, 4) : CString();
    CString text;
    if (bracket.IsEmpty())
        text.Format(u"%s****%s", head, tail); // no empty brackets when the user record has no text for them
    else
        text.Format(u"%s****%s(%s)", head, tail, bracket);
    return text;
}

bool CheckMarginWarning(double warnAmount, double equity, bool& latch) {
    // With a warning amount of 100, equity 90 warns once and 95 stays silent; equity 150 clears
    // the latch, and a later fall to exactly 100 warns again.
    if (warnAmount > 0 && warnAmount >= equity) {
        if (latch)
            return false;
        TradeModule* module = TradeModule::GetInstance();
        // The sound number is recorded and printed even with the sound switch off; the switch
        // governs only the playing.
        module->m_nLastSound = kMarginWarningSound;
        std::printf("play %d\n", kMarginWarningSound);
        std::fflush(stdout);
        if (module->m_nSoundSwitch) {
            CString path;
            path.Format(u"%ssound/margin_warn.wav", GetAppDir());
            // Returns at once, does not cut off a sound already playing, and stays silent when the
            // file cannot be found.
            PlaySoundW(path, nullptr, SND_FILENAME | SND_ASYNC | SND_NODEFAULT | SND_NOSTOP | SND_NOWAIT);
        }
        latch = true;
        return true;
    }
    // An amount of zero or less with equity at or below it reaches this point too and leaves the
    // latch as it was.
    if (warnAmount < equity)
        latch = false;
    return false;
}

bool AccountFiguresHidden() {
    static CString s_strReadFrom; // the setting file the habits copy was last read from
    CUserUsageHabit* habit = CUserUsageHabit::GetInstance();
    const CString file = habit->SettingFile();
    if (file != s_strReadFrom) {
        s_strReadFrom = file;
        habit->m_bAccountHide = habit->GetSettingInt(u"IndentInfo", u"AccountHide", 0) != 0 ? 1 : 0;
    }
    return habit->m_bAccountHide != 0;
}

// Pairs that match no case, such as enable 0, or enable -1 with state 0, share text 10027 with the
// remaining states of enable 1.
UINT TradeStatusText(int enable, int state) {
    if (enable == 1) {
        if (state == 0 || state == 2)
            return 33300;
        if (state == 3)
            return 30921;
        return 10027;
    }
    if (enable == 3)
        return 30918;
    if (enable == -1 && state == -1)
        return 46150;
    return 10027;
}

CString PaneText(UINT id) { return CTextRes::GetInstance()->LoadStringW(id); }

CString DirectionText(int side) { return PaneText(side == 1 ? kBuyText : kSellText); }
