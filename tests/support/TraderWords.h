#pragma once

// The words a trader reads beside a value, in the three interface languages (simplified Chinese, traditional
// Chinese, English: language types 0, 1 and 2). The word tests pair each label or header of a window with the value
// it stands beside and expect the word of that value's meaning here.

#include <array>
#include <string>

namespace words {

using Words = std::array<const char*, 3>;

inline const char* In(const Words& w, int lang) {
    return w[static_cast<std::size_t>(lang)];
}

// Products and orders
constexpr Words kProduct{"品种", "品種", "Product"};
constexpr Words kSide{"方向", "方向", "Side"};
constexpr Words kLots{"手数", "手數", "Lots"};
constexpr Words kType{"类型", "類型", "Type"};
constexpr Words kOrderPrice{"挂单价", "掛單價", "Order Price"};
constexpr Words kStopLoss{"止损", "止損", "Stop-loss"};
constexpr Words kTakeProfit{"止盈", "止盈", "Take-profit"};
// The tickets' level switches, whose narrow boxes take the short English words.
constexpr Words kStopLossSwitch{"止损", "止損", "S/L"};
constexpr Words kTakeProfitSwitch{"止盈", "止盈", "T/P"};
constexpr Words kValidity{"有效期", "有效期", "Validity"};
constexpr Words kOrderTime{"挂单时间", "掛單時間", "Order Time"};
constexpr Words kOrderId{"订单号", "訂單號", "Order"};
constexpr Words kOrderCount{"笔数", "筆數", "Orders"};
constexpr Words kQuote{"报价", "報價", "Quote"};
constexpr Words kPriceRange{"价格区间", "價格區間", "Price range"};
// Deals and positions
constexpr Words kDealId{"成交单号", "成交單號", "Deal"};
constexpr Words kReason{"类型", "類型", "Type"};
constexpr Words kOpenClose{"开平", "開平", "Open/Close"};
constexpr Words kCommission{"手续费", "手續費", "Commission"};
constexpr Words kDealPrice{"成交价", "成交價", "Price"};
constexpr Words kDealTime{"成交时间", "成交時間", "Deal Time"};
constexpr Words kNote{"备注", "備註", "Note"};
constexpr Words kOpenPrice{"开仓价", "開倉價", "Open Price"};
constexpr Words kClosePrice{"平仓价", "平倉價", "Close Price"};
constexpr Words kCurrentPrice{"当前价", "當前價", "Current Price"};
constexpr Words kSwap{"隔夜利息", "隔夜利息", "Swap"};
constexpr Words kProfit{"盈亏", "盈虧", "Profit"};
constexpr Words kCloseDealId{"平仓单号", "平倉單號", "Close Deal"};
constexpr Words kPositionId{"持仓单号", "持倉單號", "Position"};
constexpr Words kOpenTime{"开仓时间", "開倉時間", "Open Time"};
constexpr Words kCloseTime{"平仓时间", "平倉時間", "Close Time"};
constexpr Words kAveragePrice{"持仓均价", "持倉均價", "Avg. Price"};
constexpr Words kFloating{"浮动盈亏", "浮動盈虧", "Floating P/L"};
// A position row's profit from the price alone, beside its swap and commission; the floating profit above counts them.
constexpr Words kPriceProfit{"价差盈亏", "價差盈虧", "Price P/L"};
constexpr Words kTotal{"合计", "合計", "Total"};
// Account figures
constexpr Words kAccount{"账号", "帳號", "Account"};
constexpr Words kCurrency{"币种", "幣種", "Currency"};
constexpr Words kBalance{"余额", "餘額", "Balance"};
constexpr Words kEquity{"净值", "淨值", "Equity"};
constexpr Words kMargin{"保证金", "保證金", "Margin"};
constexpr Words kUsedMargin{"已用保证金", "已用保證金", "Used Margin"};
constexpr Words kFreeMargin{"可用保证金", "可用保證金", "Free Margin"};
constexpr Words kStopOutMargin{"斩仓保证金", "斬倉保證金", "Stop-out"};
constexpr Words kMarginLevel{"保证金比例", "保證金比例", "Margin Level"};
// Quotes and charts
constexpr Words kTime{"时间", "時間", "Time"};
constexpr Words kPrice{"价格", "價格", "Price"};
constexpr Words kChange{"涨跌", "漲跌", "Change"};
constexpr Words kChangePercent{"涨跌幅", "漲跌幅", "Change %"};
constexpr Words kAmplitude{"振幅", "振幅", "Amplitude"};
constexpr Words kVolume{"成交量", "成交量", "Volume"};
constexpr Words kAmount{"成交额", "成交額", "Amount"};
constexpr Words kAverage{"均价", "均價", "Average"};
constexpr Words kOpen{"开盘", "開盤", "Open"};
constexpr Words kHigh{"最高", "最高", "High"};
constexpr Words kLow{"最低", "最低", "Low"};
constexpr Words kClose{"收盘", "收盤", "Close"};

} // namespace words
