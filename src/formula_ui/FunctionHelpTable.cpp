/*
 * Holds the formula language's function reference, refills it with the current language's texts,
 * finds the row for a word and turns a row's text into what is inserted in a formula. The refill
 * and the lookup share one global table, while the insertion works on the text it is handed. Both
 * lookup and insertion rely on the form of a function row: signature, dashes, description. Row
 * order is part of the data, because the refill hands out text numbers by counting through the
 * rows and knows a few special rows by index. A refill replaces texts in place and leaves order
 * and categories alone.
 */
#include "formula_ui/FunctionHelp.h"

#include "core/LangPublic.h"

// The rows as they stand before the first fill (simplified Chinese). The language tables hold the same texts
// under the numbers LoadFunctionHelpTexts gives them.
FunctionHelpEntry FunctionHelpTable[FUNCTION_HELP_ROWS] = {
    {u"行情函数", -1, u""},
    {u"ACTIVEBUYVOL---主动性买单量", 0,
     u"行情函数：主动性买单量\r\n用法:\r\nACTIVEBUYVOL 取得该周期主动性买单的成交量\r\n例如: ACTIVEBUYVOL>VOL/2"},
    {u"ACTIVESELLVOL---主动性卖单量", 0,
     u"行情函数：主动性卖单量\r\n用法:\r\nACTIVESELLVOL 取得该周期主动性卖单的成交量\r\n例如: ACTIVESELLVOL>VOL/2"},
    {u"ADVANCE---上涨家数", 0,
     u"行情函数：上涨家数\r\n用法:\r\nADVANCE 取得该周期上涨家数，仅对大盘有效\r\n例如: ADVANCE>DECLINE"},
    {u"AMOUNT---成交额", 0, u"行情函数：成交额\r\n用法:\r\nAMOUNT 取得该周期成交额\r\n例如: MA(AMOUNT,5)"},
    {u"ASKPRICE(1)---委卖价1", 0,
     u"行情函数：委卖价1\r\n用法:\r\nASKPRICE(1) 取得卖一价，仅对分笔数据有效\r\n例如: ASKPRICE(1)-BIDPRICE(1)"},
    {u"ASKPRICE(2)---委卖价2", 0,
     u"行情函数：委卖价2\r\n用法:\r\nASKPRICE(2) 取得卖二价，仅对分笔数据有效\r\n例如: ASKPRICE(2)"},
    {u"ASKPRICE(3)---委卖价3", 0,
     u"行情函数：委卖价3\r\n用法:\r\nASKPRICE(3) 取得卖三价，仅对分笔数据有效\r\n例如: ASKPRICE(3)"},
    {u"ASKVOL(1)---委卖量1", 0,
     u"行情函数：委卖量1\r\n用法:\r\nASKVOL(1) 取得卖一量，仅对分笔数据有效\r\n例如: ASKVOL(1)"},
    {u"ASKVOL(2)---委卖量2", 0,
     u"行情函数：委卖量2\r\n用法:\r\nASKVOL(2) 取得卖二量，仅对分笔数据有效\r\n例如: ASKVOL(2)"},
    {u"ASKVOL(3)---委卖量3", 0,
     u"行情函数：委卖量3\r\n用法:\r\nASKVOL(3) 取得卖三量，仅对分笔数据有效\r\n例如: ASKVOL(3)"},
    {u"BIDVOL(1)---委买量1", 0,
     u"行情函数：委买量1\r\n用法:\r\nBIDVOL(1) 取得买一量，仅对分笔数据有效\r\n例如: BIDVOL(1)"},
    {u"BIDVOL(2)---委买量2", 0,
     u"行情函数：委买量2\r\n用法:\r\nBIDVOL(2) 取得买二量，仅对分笔数据有效\r\n例如: BIDVOL(2)"},
    {u"BIDVOL(3)---委买量3", 0,
     u"行情函数：委买量3\r\n用法:\r\nBIDVOL(3) 取得买三量，仅对分笔数据有效\r\n例如: BIDVOL(3)"},
    {u"BIDPRICE(1)---委买价1", 0,
     u"行情函数：委买价1\r\n用法:\r\nBIDPRICE(1) 取得买一价，仅对分笔数据有效\r\n例如: BIDPRICE(1)"},
    {u"BIDPRICE(2)---委买价2", 0,
     u"行情函数：委买价2\r\n用法:\r\nBIDPRICE(2) 取得买二价，仅对分笔数据有效\r\n例如: BIDPRICE(2)"},
    {u"BIDPRICE(3)---委买价3", 0,
     u"行情函数：委买价3\r\n用法:\r\nBIDPRICE(3) 取得买三价，仅对分笔数据有效\r\n例如: BIDPRICE(3)"},
    {u"BUYVOL---主动买量", 0,
     u"行情函数：主动买量\r\n用法:\r\nBUYVOL 取得该笔成交中主动买入的量，仅对分笔数据有效\r\n例如: BUYVOL>SELLVOL"},
    {u"CLOSE---收盘价", 0, u"行情函数：收盘价\r\n用法:\r\nCLOSE 取得该周期收盘价，也可写作C\r\n例如: MA(CLOSE,5)"},
    {u"DECLINE---下跌家数", 0,
     u"行情函数：下跌家数\r\n用法:\r\nDECLINE 取得该周期下跌家数，仅对大盘有效\r\n例如: DECLINE>ADVANCE"},
    {u"HIGH---最高价", 0, u"行情函数：最高价\r\n用法:\r\nHIGH 取得该周期最高价，也可写作H\r\n例如: HHV(HIGH,20)"},
    {u"ISBUYORDER---主动买单", 0,
     u"行情函数：主动买单\r\n用法:\r\nISBUYORDER 该笔成交为主动买单时返回1，否则返回0，仅对分笔数据有效\r\n例如: "
     u"SUM(ISBUYORDER,10)"},
    {u"LOW---最低价", 0, u"行情函数：最低价\r\n用法:\r\nLOW 取得该周期最低价，也可写作L\r\n例如: LLV(LOW,20)"},
    {u"OPEN---开盘价", 0, u"行情函数：开盘价\r\n用法:\r\nOPEN 取得该周期开盘价，也可写作O\r\n例如: CLOSE>OPEN"},
    {u"SELLVOL---主动卖量", 0,
     u"行情函数：主动卖量\r\n用法:\r\nSELLVOL 取得该笔成交中主动卖出的量，仅对分笔数据有效\r\n例如: SELLVOL>BUYVOL"},
    {u"VOL---成交量", 0, u"行情函数：成交量\r\n用法:\r\nVOL 取得该周期成交量，也可写作V\r\n例如: MA(VOL,5)"},
    {u"时间函数", -1, u""},
    {u"DAY---日期", 0, u"时间函数：日期\r\n用法:\r\nDAY 取得该周期的日期，取值范围1至31\r\n例如: DAY=1"},
    {u"DATE---年月日", 0,
     u"时间函数：年月日\r\n用法:\r\nDATE 取得该周期的年月日，取值为YYMMDD，2000年以后为1YYMMDD\r\n例如: DATE>1240101"},
    {u"HOUR---小时", 0, u"时间函数：小时\r\n用法:\r\nHOUR 取得该周期的小时数，取值范围0至23\r\n例如: HOUR=10"},
    {u"MINUTE---分钟", 0, u"时间函数：分钟\r\n用法:\r\nMINUTE 取得该周期的分钟数，取值范围0至59\r\n例如: MINUTE=30"},
    {u"MONTH---月份", 0, u"时间函数：月份\r\n用法:\r\nMONTH 取得该周期的月份，取值范围1至12\r\n例如: MONTH=12"},
    {u"TIME---时分秒", 0,
     u"时间函数：取得该周期的时分秒\r\n用法:\r\nTIME 取得该周期的时分秒，取值为HHMMSS\r\n例如: TIME>=93000"},
    {u"VALUEDAY(DAY,HOUR,X)---指定时刻的值", 0,
     u"时间函数：指定时刻的值\r\n用法:\r\nVALUEDAY(DAY,HOUR,X) 取得X在指定日期DAY和小时HOUR那一周期的值\r\n例如: "
     u"VALUEDAY(15,10,CLOSE)"},
    {u"WEEKDAY---星期", 0,
     u"时间函数：星期\r\n用法:\r\nWEEKDAY 取得该周期的星期数，取值范围0至6，0为星期日\r\n例如: WEEKDAY=5"},
    {u"YEAR---年份", 0, u"时间函数：年份\r\n用法:\r\nYEAR 取得该周期的年份\r\n例如: YEAR=2024"},
    {u"引用函数", -1, u""},
    {u"BACKSET(X,N)---向前赋值", 0,
     u"引用函数：向前赋值\r\n用法:\r\nBACKSET(X,N) 若X非0，则将当前位置到N周期前的数值设为1\r\n例如: "
     u"BACKSET(CLOSE>OPEN,2)"},
    {u"BARSCOUNT(X)---有效数据周期数", 0,
     u"引用函数：有效数据周期数\r\n用法:\r\nBARSCOUNT(X) 求总的周期数，即X第一个有效数据到当前的周期数\r\n例如: "
     u"BARSCOUNT(CLOSE)"},
    {u"BARSLAST(X)---上一次条件成立到当前的周期数", 0,
     u"引用函数：上一次条件成立到当前的周期数\r\n用法:\r\nBARSLAST(X) 求上一次X不为0到现在的周期数\r\n例如: "
     u"BARSLAST(CLOSE>OPEN)"},
    {u"BARSSINCE(X)---第一个条件成立到当前的周期数", 0,
     u"引用函数：第一个条件成立到当前的周期数\r\n用法:\r\nBARSSINCE(X) 求第一个X不为0到现在的周期数\r\n例如: "
     u"BARSSINCE(HIGH>10)"},
    {u"COUNT(X,N)---统计", 0,
     u"引用函数：统计\r\n用法:\r\nCOUNT(X,N) 统计N周期中满足X条件的周期数，N为0时从第一个有效值开始\r\n例如: "
     u"COUNT(CLOSE>OPEN,20)"},
    {u"DMA(X,A)---动态移动平均", 0,
     u"引用函数：动态移动平均\r\n用法:\r\nDMA(X,A) 求X的动态移动平均，Y=A*X+(1-A)*Y'，A必须小于1\r\n例如: "
     u"DMA(CLOSE,VOL/CAPITAL)"},
    {u"EMA(X,N)---指数平滑移动平均", 0,
     u"引用函数：指数平滑移动平均\r\n用法:\r\nEMA(X,N) 求X的N日指数平滑移动平均，Y=(X*2+Y'*(N-1))/(N+1)\r\n例如: "
     u"EMA(CLOSE,30)"},
    {u"HHV(X,N)---最高值", 0,
     u"引用函数：最高值\r\n用法:\r\nHHV(X,N) 求X在N个周期内的最高值，N为0时从第一个有效值开始\r\n例如: HHV(HIGH,30)"},
    {u"HHVBARS(X,N)---上一高点到当前的周期数", 0,
     u"引用函数：上一高点到当前的周期数\r\n用法:\r\nHHVBARS(X,N) "
     u"求N周期内X最高值到当前的周期数，N为0时从第一个有效值开始\r\n例如: HHVBARS(HIGH,0)"},
    {u"LLV(X,N)---最低值", 0,
     u"引用函数：最低值\r\n用法:\r\nLLV(X,N) 求X在N个周期内的最低值，N为0时从第一个有效值开始\r\n例如: LLV(LOW,30)"},
    {u"LLVBARS(X,N)---上一低点到当前的周期数", 0,
     u"引用函数：上一低点到当前的周期数\r\n用法:\r\nLLVBARS(X,N) "
     u"求N周期内X最低值到当前的周期数，N为0时从第一个有效值开始\r\n例如: LLVBARS(LOW,20)"},
    {u"MA(X,N)---计算X的N天移动平均值", 0,
     u"引用函数：计算X的N天移动平均值\r\n用法:\r\nMA(X,N) 求X的N日简单移动平均，即(X1+X2+...+XN)/N\r\n例如: "
     u"MA(CLOSE,5)"},
    {u"REF(X,N)---向前引用", 0, u"引用函数：向前引用\r\n用法:\r\nREF(X,N) 引用X在N个周期前的值\r\n例如: REF(CLOSE,1)"},
    {u"REFBEGIN(X,N)---引用起始值", 0,
     u"引用函数：引用起始值\r\n用法:\r\nREFBEGIN(X,N) 引用X从第一个有效值起第N个周期的值\r\n例如: REFBEGIN(CLOSE,0)"},
    {u"REFLAST(X,N)---引用最后值", 0,
     u"引用函数：引用最后值\r\n用法:\r\nREFLAST(X,N) 引用X在倒数第N个周期的值\r\n例如: REFLAST(CLOSE,1)"},
    {u"SMA(X,N,M)---移动平均", 0,
     u"引用函数：移动平均\r\n用法:\r\nSMA(X,N,M) 求X的N日移动平均，M为权重，Y=(X*M+Y'*(N-M))/N\r\n例如: "
     u"SMA(CLOSE,30,1)"},
    {u"SUM(X,N)---总和", 0,
     u"引用函数：总和\r\n用法:\r\nSUM(X,N) 求X在N个周期内的总和，N为0时从第一个有效值开始\r\n例如: SUM(VOL,0)"},
    {u"SUMBARS(X,A)---累加到指定值的周期数", 0,
     u"引用函数：累加到指定值的周期数\r\n用法:\r\nSUMBARS(X,A) 将X向前累加直到大于等于A，返回所需的周期数\r\n例如: "
     u"SUMBARS(VOL,CAPITAL)"},
    {u"EXTDATA(N)---扩展数据", 0,
     u"引用函数：扩展数据\r\n用法:\r\nEXTDATA(N) 取得第N项扩展数据，N取1至11\r\n例如: EXTDATA(1)"},
    {u"算术函数", -1, u""},
    {u"ABS(X)---绝对值", 0, u"算术函数：绝对值\r\n用法:\r\nABS(X) 求X的绝对值\r\n例如: ABS(CLOSE-OPEN)"},
    {u"BETWEEN(A,B,C)---介于两数之间", 0,
     u"算术函数：介于两数之间\r\n用法:\r\nBETWEEN(A,B,C) A处于B和C之间时返回1，否则返回0\r\n例如: "
     u"BETWEEN(CLOSE,MA(CLOSE,10),MA(CLOSE,5))"},
    {u"CROSS(A,B)---A线向上穿越B线为1,否则为0", 0,
     u"算术函数：A线向上穿越B线为1,否则为0\r\n用法:\r\nCROSS(A,B) A从下方向上穿过B时返回1，否则返回0\r\n例如: "
     u"CROSS(MA(CLOSE,5),MA(CLOSE,10))"},
    {u"FILTER(X,N)---过滤", 0,
     u"算术函数：过滤\r\n用法:\r\nFILTER(X,N) X满足条件后，将其后N周期内的数据置为0\r\n例如: FILTER(CLOSE>OPEN,5)"},
    {u"LONGCROSS(A,B,N)---维持交叉", 0,
     u"算术函数：维持交叉\r\n用法:\r\nLONGCROSS(A,B,N) "
     u"A在N周期内都小于B，本周期A从下方向上穿过B时返回1，否则返回0\r\n例如: LONGCROSS(MA(CLOSE,5),MA(CLOSE,10),5)"},
    {u"MAX(X,N)---较大值", 0, u"算术函数：较大值\r\n用法:\r\nMAX(X,N) 求X和N中的较大值\r\n例如: MAX(CLOSE-OPEN,0)"},
    {u"MIN(X,N)---较小值", 0, u"算术函数：较小值\r\n用法:\r\nMIN(X,N) 求X和N中的较小值\r\n例如: MIN(OPEN,CLOSE)"},
    {u"MOD(A,B)---求模", 0, u"算术函数：求模\r\n用法:\r\nMOD(A,B) 求A对B取模的值\r\n例如: MOD(26,10)"},
    {u"NOT(X)---取反", 0, u"算术函数：取反\r\n用法:\r\nNOT(X) X为0时返回1，否则返回0\r\n例如: NOT(ISUP)"},
    {u"RANGE(A,B,C)---介于两数之间", 0,
     u"算术函数：介于两数之间\r\n用法:\r\nRANGE(A,B,C) A大于B且小于C时返回1，否则返回0\r\n例如: "
     u"RANGE(CLOSE,MA(CLOSE,10),MA(CLOSE,5))"},
    {u"REVERSE(X)---求相反数", 0, u"算术函数：求相反数\r\n用法:\r\nREVERSE(X) 返回-X\r\n例如: REVERSE(CLOSE)"},
    {u"SGN(X)---符号", 0,
     u"算术函数：符号\r\n用法:\r\nSGN(X) X大于0返回1，小于0返回-1，否则返回0\r\n例如: SGN(CLOSE-OPEN)"},
    {u"数学函数", -1, u""},
    {u"ACOS(X)---返回X的反余弦值", 0, u"反余弦值"},
    {u"ASIN(X)---反正弦值", 0, u"数学函数：反正弦值\r\n用法:\r\nASIN(X) 求X的反正弦值\r\n例如: ASIN(1)"},
    {u"ATAN(X)---反正切值", 0, u"数学函数：反正切值\r\n用法:\r\nATAN(X) 求X的反正切值\r\n例如: ATAN(1)"},
    {u"CEILING(X)---向上取整", 0,
     u"数学函数：向上取整\r\n用法:\r\nCEILING(X) 求不小于X的最小整数\r\n例如: CEILING(12.3)"},
    {u"COS(X)---余弦值", 0, u"数学函数：余弦值\r\n用法:\r\nCOS(X) 求X的余弦值\r\n例如: COS(CLOSE)"},
    {u"EXP(X)---指数", 0, u"数学函数：指数\r\n用法:\r\nEXP(X) 求e的X次幂\r\n例如: EXP(CLOSE)"},
    {u"FLOOR(X)---向下取整", 0, u"数学函数：向下取整\r\n用法:\r\nFLOOR(X) 求不大于X的最大整数\r\n例如: FLOOR(12.3)"},
    {u"INTPART(X)---取整", 0, u"数学函数：取整\r\n用法:\r\nINTPART(X) 求X的整数部分，向0取整\r\n例如: INTPART(CLOSE)"},
    {u"LN(X)---自然对数", 0, u"数学函数：自然对数\r\n用法:\r\nLN(X) 求X的自然对数\r\n例如: LN(CLOSE)"},
    {u"LOG(X)---常用对数", 0, u"数学函数：常用对数\r\n用法:\r\nLOG(X) 求X的以10为底的对数\r\n例如: LOG(100)"},
    {u"POW(A,B)---乘幂", 0, u"数学函数：乘幂\r\n用法:\r\nPOW(A,B) 求A的B次幂\r\n例如: POW(CLOSE,2)"},
    {u"SIN(X)---正弦值", 0, u"数学函数：正弦值\r\n用法:\r\nSIN(X) 求X的正弦值\r\n例如: SIN(CLOSE)"},
    {u"SQRT(X)---开平方", 0, u"数学函数：开平方\r\n用法:\r\nSQRT(X) 求X的平方根\r\n例如: SQRT(CLOSE)"},
    {u"TAN(X)---正切值", 0, u"数学函数：正切值\r\n用法:\r\nTAN(X) 求X的正切值\r\n例如: TAN(CLOSE)"},
    {u"逻辑函数", -1, u""},
    {u"IF(X,A,B)---条件选择", 0,
     u"逻辑函数：条件选择\r\n用法:\r\nIF(X,A,B) X不为0时返回A，否则返回B\r\n例如: IF(CLOSE>OPEN,HIGH,LOW)"},
    {u"ISDOWN---下跌", 0,
     u"逻辑函数：下跌\r\n用法:\r\nISDOWN 当收盘价小于开盘价时返回1，否则返回0\r\n例如: COUNT(ISDOWN,5)"},
    {u"ISEQUAL---平盘", 0, u""},
    {u"ISUP---上涨", 0, u"逻辑函数：上涨\r\n用法:\r\nISUP 当收盘价大于开盘价时返回1，否则返回0\r\n例如: COUNT(ISUP,5)"},
    {u"统计函数", -1, u""},
    {u"AVEDEV(X,N)---平均绝对偏差", 0,
     u"统计函数：平均绝对偏差\r\n用法:\r\nAVEDEV(X,N) 求X在N个周期内的平均绝对偏差\r\n例如: AVEDEV(CLOSE,14)"},
    {u"DEVSQ(X,N)---数据偏差平方和", 0,
     u"统计函数：数据偏差平方和\r\n用法:\r\nDEVSQ(X,N) 求X在N个周期内的数据偏差平方和\r\n例如: DEVSQ(CLOSE,10)"},
    {u"FORCAST(X,N)---线性回归预测值", 0,
     u"统计函数：线性回归预测值\r\n用法:\r\nFORCAST(X,N) 求X在N个周期内的线性回归预测值\r\n例如: FORCAST(CLOSE,10)"},
    {u"STD(X,N)---估算标准差", 0,
     u"统计函数：估算标准差\r\n用法:\r\nSTD(X,N) 求X在N个周期内的估算标准差\r\n例如: STD(CLOSE,20)"},
    {u"STDP(X,N)---总体标准差", 0,
     u"统计函数：总体标准差\r\n用法:\r\nSTDP(X,N) 求X在N个周期内的总体标准差\r\n例如: STDP(CLOSE,20)"},
    {u"SLOPE(X,N)---线性回归斜率", 0,
     u"统计函数：线性回归斜率\r\n用法:\r\nSLOPE(X,N) 求X在N个周期内的线性回归斜率\r\n例如: SLOPE(CLOSE,20)"},
    {u"VALUEAVERAGE( PRICE,VOL,PERCENT)---成交均价区间", 0,
     u"统计函数：成交均价区间\r\n用法:\r\nVALUEAVERAGE( PRICE,VOL,PERCENT) "
     u"按成交量求价格PRICE中占PERCENT比例的均价\r\n例如: VALUEAVERAGE(CLOSE,VOL,50)"},
    {u"VAR(X,N)---估算样本方差", 0,
     u"统计函数：估算样本方差\r\n用法:\r\nVAR(X,N) 求X在N个周期内的估算样本方差\r\n例如: VAR(CLOSE,20)"},
    {u"VARP(X,N)---总体样本方差", 0,
     u"统计函数：总体样本方差\r\n用法:\r\nVARP(X,N) 求X在N个周期内的总体样本方差\r\n例如: VARP(CLOSE,20)"},
    {u"指标函数", -1, u""},
    {u"COST(N)---成本分布", 0, u"指标函数：成本分布\r\n用法:\r\nCOST(N) 求N%的持仓的成本价格\r\n例如: COST(50)"},
    {u"DOWNWARD(X,N)---连跌", 0,
     u"指标函数：连跌\r\n用法:\r\nDOWNWARD(X,N) X连续N个周期下跌时返回1，否则返回0\r\n例如: DOWNWARD(CLOSE,3)"},
    {u"PEAK(X,N,M)---波峰值", 0,
     u"指标函数：波峰值\r\n用法:\r\nPEAK(X,N,M) 求X按N%转向的前M个波峰的值\r\n例如: PEAK(CLOSE,5,1)"},
    {u"PEAKBARS(X,N,M)---波峰位置", 0,
     u"指标函数：波峰位置\r\n用法:\r\nPEAKBARS(X,N,M) 求X按N%转向的前M个波峰到当前的周期数\r\n例如: "
     u"PEAKBARS(CLOSE,5,1)"},
    {u"SAR(N,S,M)---抛物转向", 0,
     u"指标函数：抛物转向\r\n用法:\r\nSAR(N,S,M) 求抛物转向，N为周期，S为步长，M为极值\r\n例如: SAR(10,2,20)"},
    {u"SARTURN(N,S,M)---抛物转向点", 0,
     u"指标函数：抛物转向点\r\n用法:\r\nSARTURN(N,S,M) 抛物转向向上转时返回1，向下转时返回-1，否则返回0\r\n例如: "
     u"SARTURN(10,2,20)"},
    {u"SLOWDOWNCROSS(N, X1,X2)---维持下穿", 0,
     u"指标函数：维持下穿\r\n用法:\r\nSLOWDOWNCROSS(N, X1,X2) X1在N周期内都大于X2，本周期X1向下穿过X2时返回1\r\n例如: "
     u"SLOWDOWNCROSS(5,MA(CLOSE,5),MA(CLOSE,10))"},
    {u"SLOWUPCROSS(N, X1,X2)---维持上穿", 0,
     u"指标函数：维持上穿\r\n用法:\r\nSLOWUPCROSS(N, X1,X2) X1在N周期内都小于X2，本周期X1向上穿过X2时返回1\r\n例如: "
     u"SLOWUPCROSS(5,MA(CLOSE,5),MA(CLOSE,10))"},
    {u"TROUGH(X,N,M)---波谷值", 0,
     u"指标函数：波谷值\r\n用法:\r\nTROUGH(X,N,M) 求X按N%转向的前M个波谷的值\r\n例如: TROUGH(CLOSE,5,1)"},
    {u"TROUGHBARS(X,N,M)---波谷位置", 0,
     u"指标函数：波谷位置\r\n用法:\r\nTROUGHBARS(X,N,M) 求X按N%转向的前M个波谷到当前的周期数\r\n例如: "
     u"TROUGHBARS(CLOSE,5,1)"},
    {u"UPWARD(X,N)---连涨", 0,
     u"指标函数：连涨\r\n用法:\r\nUPWARD(X,N) X连续N个周期上涨时返回1，否则返回0\r\n例如: UPWARD(CLOSE,3)"},
    {u"ZIG(X,N)---之字转向", 0,
     u"指标函数：之字转向\r\n用法:\r\nZIG(X,N) 求X按N%转向的之字转向线\r\n例如: ZIG(CLOSE,5)"},
    {u"TOWERVALUE(N)---宝塔线", 0,
     u"指标函数：宝塔线\r\n用法:\r\nTOWERVALUE(N) 求宝塔线的值，N取1至4分别为宝塔的上、下、上沿和下沿\r\n例如: "
     u"TOWERVALUE(1)"},
    {u"WINNER(X)---获利盘比例", 0,
     u"指标函数：获利盘比例\r\n用法:\r\nWINNER(X) 求以X价格卖出时获利盘的比例\r\n例如: WINNER(CLOSE)"},
    {u"WINNERTYPE(N)---获利盘类型", 0,
     u"指标函数：获利盘类型\r\n用法:\r\nWINNERTYPE(N) 求N类获利盘的比例\r\n例如: WINNERTYPE(1)"},
    {u"大盘函数", -1, u""},
    {u"INDEXA---大盘成交额", 0, u"大盘函数：大盘成交额\r\n用法:\r\nINDEXA 取得对应大盘的成交额\r\n例如: INDEXA"},
    {u"INDEXADV---大盘上涨家数", 0,
     u"大盘函数：大盘上涨家数\r\n用法:\r\nINDEXADV 取得对应大盘的上涨家数\r\n例如: INDEXADV"},
    {u"INDEXC---大盘收盘价", 0, u"大盘函数：大盘收盘价\r\n用法:\r\nINDEXC 取得对应大盘的收盘价\r\n例如: INDEXC"},
    {u"INDEXDEC---大盘下跌家数", 0,
     u"大盘函数：大盘下跌家数\r\n用法:\r\nINDEXDEC 取得对应大盘的下跌家数\r\n例如: INDEXDEC"},
    {u"INDEXH---大盘最高价", 0, u"大盘函数：大盘最高价\r\n用法:\r\nINDEXH 取得对应大盘的最高价\r\n例如: INDEXH"},
    {u"INDEXL---大盘最低价", 0, u"大盘函数：大盘最低价\r\n用法:\r\nINDEXL 取得对应大盘的最低价\r\n例如: INDEXL"},
    {u"INDEXO---大盘开盘价", 0, u"大盘函数：大盘开盘价\r\n用法:\r\nINDEXO 取得对应大盘的开盘价\r\n例如: INDEXO"},
    {u"INDEXV---大盘成交量", 0, u"大盘函数：大盘成交量\r\n用法:\r\nINDEXV 取得对应大盘的成交量\r\n例如: INDEXV"},
    {u"常数函数", -1, u""},
    {u"CAPITAL---流通盘", 0, u"常数函数：流通盘\r\n用法:\r\nCAPITAL 取得流通盘的大小\r\n例如: VOL/CAPITAL"},
    {u"VOLUNIT---每手单位", 0, u"常数函数：每手单位\r\n用法:\r\nVOLUNIT 取得每手的单位数\r\n例如: VOL*VOLUNIT"},
    {u"DYNAINFO(3)---行情(前收盘价)", 0,
     u"常数函数：行情(前收盘价)\r\n用法:\r\nDYNAINFO(3) 取得即时行情中的前收盘价\r\n例如: DYNAINFO(3)"},
    {u"DYNAINFO(4)---行情(开盘价)", 0,
     u"常数函数：行情(开盘价)\r\n用法:\r\nDYNAINFO(4) 取得即时行情中的开盘价\r\n例如: DYNAINFO(4)"},
    {u"DYNAINFO(5)---行情(最高价)", 0,
     u"常数函数：行情(最高价)\r\n用法:\r\nDYNAINFO(5) 取得即时行情中的最高价\r\n例如: DYNAINFO(5)"},
    {u"DYNAINFO(6)---行情(最低价)", 0,
     u"常数函数：行情(最低价)\r\n用法:\r\nDYNAINFO(6) 取得即时行情中的最低价\r\n例如: DYNAINFO(6)"},
    {u"DYNAINFO(7)---行情(最新价格)", 0,
     u"常数函数：行情(最新价格)\r\n用法:\r\nDYNAINFO(7) 取得即时行情中的最新价格\r\n例如: DYNAINFO(7)"},
    {u"DYNAINFO(8)---行情(总成交量)", 0,
     u"常数函数：行情(总成交量)\r\n用法:\r\nDYNAINFO(8) 取得即时行情中的总成交量\r\n例如: DYNAINFO(8)"},
    {u"DYNAINFO(9)---行情(现手)", 0,
     u"常数函数：行情(现手)\r\n用法:\r\nDYNAINFO(9) 取得即时行情中的现手\r\n例如: DYNAINFO(9)"},
    {u"DYNAINFO(10)---行情(总成交额)", 0,
     u"常数函数：行情(总成交额)\r\n用法:\r\nDYNAINFO(10) 取得即时行情中的总成交额\r\n例如: DYNAINFO(10)"},
    {u"DYNAINFO(11)---行情(均价)", 0,
     u"常数函数：行情(均价)\r\n用法:\r\nDYNAINFO(11) 取得即时行情中的均价\r\n例如: DYNAINFO(11)"},
    {u"DYNAINFO(12)---行情(涨跌)", 0,
     u"常数函数：行情(涨跌)\r\n用法:\r\nDYNAINFO(12) 取得即时行情中的涨跌\r\n例如: DYNAINFO(12)"},
    {u"DYNAINFO(13)---行情(振幅)", 0,
     u"常数函数：行情(振幅)\r\n用法:\r\nDYNAINFO(13) 取得即时行情中的振幅\r\n例如: DYNAINFO(13)"},
    {u"DYNAINFO(14)---行情(涨幅)", 0,
     u"常数函数：行情(涨幅)\r\n用法:\r\nDYNAINFO(14) 取得即时行情中的涨幅\r\n例如: DYNAINFO(14)"},
    {u"DYNAINFO(15)---行情(开盘成交额)", 0,
     u"常数函数：行情(开盘成交额)\r\n用法:\r\nDYNAINFO(15) 取得即时行情中的开盘成交额\r\n例如: DYNAINFO(15)"},
    {u"DYNAINFO(16)---行情(五日均量)", 0,
     u"常数函数：行情(五日均量)\r\n用法:\r\nDYNAINFO(16) 取得即时行情中的五日均量\r\n例如: DYNAINFO(16)"},
    {u"DYNAINFO(17)---行情(委买价)", 0,
     u"常数函数：行情(委买价)\r\n用法:\r\nDYNAINFO(17) 取得即时行情中的委买价\r\n例如: DYNAINFO(17)"},
    {u"DYNAINFO(18)---行情(委卖价)", 0,
     u"常数函数：行情(委卖价)\r\n用法:\r\nDYNAINFO(18) 取得即时行情中的委卖价\r\n例如: DYNAINFO(18)"},
    {u"DYNAINFO(19)---行情(委买量)", 0,
     u"常数函数：行情(委买量)\r\n用法:\r\nDYNAINFO(19) 取得即时行情中的委买量\r\n例如: DYNAINFO(19)"},
    {u"DYNAINFO(20)---行情(委卖量)", 0,
     u"常数函数：行情(委卖量)\r\n用法:\r\nDYNAINFO(20) 取得即时行情中的委卖量\r\n例如: DYNAINFO(20)"},
    {u"DYNAINFO(21)---行情(内盘)", 0,
     u"常数函数：行情(内盘)\r\n用法:\r\nDYNAINFO(21) 取得即时行情中的内盘\r\n例如: DYNAINFO(21)"},
    {u"DYNAINFO(22)---行情(外盘)", 0,
     u"常数函数：行情(外盘)\r\n用法:\r\nDYNAINFO(22) 取得即时行情中的外盘\r\n例如: DYNAINFO(22)"},
    {u"DYNAINFO(23)---行情(量比)", 0,
     u"常数函数：行情(量比)\r\n用法:\r\nDYNAINFO(23) 取得即时行情中的量比\r\n例如: DYNAINFO(23)"},
    {u"DYNAINFO(24)---行情(委比)", 0,
     u"常数函数：行情(委比)\r\n用法:\r\nDYNAINFO(24) 取得即时行情中的委比\r\n例如: DYNAINFO(24)"},
    {u"DYNAINFO(25)---行情(委差)", 0,
     u"常数函数：行情(委差)\r\n用法:\r\nDYNAINFO(25) 取得即时行情中的委差\r\n例如: DYNAINFO(25)"},
    {u"DYNAINFO(26)---行情(换手率)", 0,
     u"常数函数：行情(换手率)\r\n用法:\r\nDYNAINFO(26) 取得即时行情中的换手率\r\n例如: DYNAINFO(26)"},
    {u"DYNAINFO(27)---行情(成交笔数)", 0,
     u"常数函数：行情(成交笔数)\r\n用法:\r\nDYNAINFO(27) 取得即时行情中的成交笔数\r\n例如: DYNAINFO(27)"},
    {u"DYNAINFO(28)---行情(买一量)", 0,
     u"常数函数：行情(买一量)\r\n用法:\r\nDYNAINFO(28) 取得即时行情中的买一量\r\n例如: DYNAINFO(28)"},
    {u"DYNAINFO(29)---行情(卖一量)", 0,
     u"常数函数：行情(卖一量)\r\n用法:\r\nDYNAINFO(29) 取得即时行情中的卖一量\r\n例如: DYNAINFO(29)"},
    {u"DYNAINFO(30)---行情(市盈率)", 0,
     u"常数函数：行情(市盈率)\r\n用法:\r\nDYNAINFO(30) 取得即时行情中的市盈率\r\n例如: DYNAINFO(30)"},
    {u"DYNAINFO(31)---行情(持仓量)", 0,
     u"常数函数：行情(持仓量)\r\n用法:\r\nDYNAINFO(31) 取得即时行情中的持仓量\r\n例如: DYNAINFO(31)"},
    {u"DYNAINFO(32)---行情(前结算价)", 0,
     u"常数函数：行情(前结算价)\r\n用法:\r\nDYNAINFO(32) 取得即时行情中的前结算价\r\n例如: DYNAINFO(32)"},
    {u"DYNAINFO(33)---行情(结算价)", 0,
     u"常数函数：行情(结算价)\r\n用法:\r\nDYNAINFO(33) 取得即时行情中的结算价\r\n例如: DYNAINFO(33)"},
    {u"DYNAINFO(34)---行情(涨停价)", 0,
     u"常数函数：行情(涨停价)\r\n用法:\r\nDYNAINFO(34) 取得即时行情中的涨停价\r\n例如: DYNAINFO(34)"},
    {u"DYNAINFO(35)---行情(跌停价)", 0,
     u"常数函数：行情(跌停价)\r\n用法:\r\nDYNAINFO(35) 取得即时行情中的跌停价\r\n例如: DYNAINFO(35)"},
    {u"DYNAINFO(36)---行情(最近成交量)", 0,
     u"常数函数：行情(最近成交量)\r\n用法:\r\nDYNAINFO(36) 取得即时行情中的最近成交量\r\n例如: DYNAINFO(36)"},
    {u"DYNAINFO(37)---行情(最近成交额)", 0,
     u"常数函数：行情(最近成交额)\r\n用法:\r\nDYNAINFO(37) 取得即时行情中的最近成交额\r\n例如: DYNAINFO(37)"},
    {u"DYNAINFO(38)---行情(日增仓)", 0,
     u"常数函数：行情(日增仓)\r\n用法:\r\nDYNAINFO(38) 取得即时行情中的日增仓\r\n例如: DYNAINFO(38)"},
    {u"FINANCE(1)---财务(总资产)", 0,
     u"常数函数：财务(总资产)\r\n用法:\r\nFINANCE(1) 取得财务数据中的总资产\r\n例如: FINANCE(1)"},
    {u"FINANCE(2)---财务(流动资产)", 0,
     u"常数函数：财务(流动资产)\r\n用法:\r\nFINANCE(2) 取得财务数据中的流动资产\r\n例如: FINANCE(2)"},
    {u"FINANCE(3)---财务(固定资产)", 0,
     u"常数函数：财务(固定资产)\r\n用法:\r\nFINANCE(3) 取得财务数据中的固定资产\r\n例如: FINANCE(3)"},
    {u"FINANCE(4)---财务(无形资产)", 0,
     u"常数函数：财务(无形资产)\r\n用法:\r\nFINANCE(4) 取得财务数据中的无形资产\r\n例如: FINANCE(4)"},
    {u"FINANCE(5)---财务(长期投资)", 0,
     u"常数函数：财务(长期投资)\r\n用法:\r\nFINANCE(5) 取得财务数据中的长期投资\r\n例如: FINANCE(5)"},
    {u"FINANCE(6)---财务(流动负债)", 0,
     u"常数函数：财务(流动负债)\r\n用法:\r\nFINANCE(6) 取得财务数据中的流动负债\r\n例如: FINANCE(6)"},
    {u"FINANCE(7)---财务(长期负债)", 0,
     u"常数函数：财务(长期负债)\r\n用法:\r\nFINANCE(7) 取得财务数据中的长期负债\r\n例如: FINANCE(7)"},
    {u"FINANCE(8)---财务(资本公积金)", 0,
     u"常数函数：财务(资本公积金)\r\n用法:\r\nFINANCE(8) 取得财务数据中的资本公积金\r\n例如: FINANCE(8)"},
    {u"FINANCE(9)---财务(每股公积金)", 0,
     u"常数函数：财务(每股公积金)\r\n用法:\r\nFINANCE(9) 取得财务数据中的每股公积金\r\n例如: FINANCE(9)"},
    {u"FINANCE(10)---财务(股东权益)", 0,
     u"常数函数：财务(股东权益)\r\n用法:\r\nFINANCE(10) 取得财务数据中的股东权益\r\n例如: FINANCE(10)"},
    {u"FINANCE(11)---财务(主营收入)", 0,
     u"常数函数：财务(主营收入)\r\n用法:\r\nFINANCE(11) 取得财务数据中的主营收入\r\n例如: FINANCE(11)"},
    {u"FINANCE(12)---财务(主营利润)", 0,
     u"常数函数：财务(主营利润)\r\n用法:\r\nFINANCE(12) 取得财务数据中的主营利润\r\n例如: FINANCE(12)"},
    {u"FINANCE(14)---财务(营业利润)", 0,
     u"常数函数：财务(营业利润)\r\n用法:\r\nFINANCE(14) 取得财务数据中的营业利润\r\n例如: FINANCE(14)"},
    {u"FINANCE(15)---财务(投资收益)", 0,
     u"常数函数：财务(投资收益)\r\n用法:\r\nFINANCE(15) 取得财务数据中的投资收益\r\n例如: FINANCE(15)"},
    {u"FINANCE(13)---财务(应收账款)", 0,
     u"常数函数：财务(应收账款)\r\n用法:\r\nFINANCE(13) 取得财务数据中的应收账款\r\n例如: FINANCE(13)"},
    {u"FINANCE(16)---财务(经营现金流)", 0,
     u"常数函数：财务(经营现金流)\r\n用法:\r\nFINANCE(16) 取得财务数据中的经营现金流\r\n例如: FINANCE(16)"},
    {u"FINANCE(17)---财务(总现金流)", 0,
     u"常数函数：财务(总现金流)\r\n用法:\r\nFINANCE(17) 取得财务数据中的总现金流\r\n例如: FINANCE(17)"},
    {u"FINANCE(18)---财务(存货)", 0,
     u"常数函数：财务(存货)\r\n用法:\r\nFINANCE(18) 取得财务数据中的存货\r\n例如: FINANCE(18)"},
    {u"FINANCE(19)---财务(利润总额)", 0,
     u"常数函数：财务(利润总额)\r\n用法:\r\nFINANCE(19) 取得财务数据中的利润总额\r\n例如: FINANCE(19)"},
    {u"FINANCE(20)---财务(税后利润)", 0,
     u"常数函数：财务(税后利润)\r\n用法:\r\nFINANCE(20) 取得财务数据中的税后利润\r\n例如: FINANCE(20)"},
    {u"FINANCE(21)---财务(净利润)", 0,
     u"常数函数：财务(净利润)\r\n用法:\r\nFINANCE(21) 取得财务数据中的净利润\r\n例如: FINANCE(21)"},
    {u"FINANCE(22)---财务(未分配利润)", 0,
     u"常数函数：财务(未分配利润)\r\n用法:\r\nFINANCE(22) 取得财务数据中的未分配利润\r\n例如: FINANCE(22)"},
    {u"FINANCE(23)---财务(每股未分配利润)", 0,
     u"常数函数：财务(每股未分配利润)\r\n用法:\r\nFINANCE(23) 取得财务数据中的每股未分配利润\r\n例如: FINANCE(23)"},
    {u"FINANCE(24)---财务(每股收益)", 0,
     u"常数函数：财务(每股收益)\r\n用法:\r\nFINANCE(24) 取得财务数据中的每股收益\r\n例如: FINANCE(24)"},
    {u"FINANCE(25)---财务(每股净资产)", 0,
     u"常数函数：财务(每股净资产)\r\n用法:\r\nFINANCE(25) 取得财务数据中的每股净资产\r\n例如: FINANCE(25)"},
    {u"FINANCE(26)---财务(调整每股净资产)", 0,
     u"常数函数：财务(调整每股净资产)\r\n用法:\r\nFINANCE(26) 取得财务数据中的调整每股净资产\r\n例如: FINANCE(26)"},
    {u"FINANCE(27)---财务(股东权益比)", 0,
     u"常数函数：财务(股东权益比)\r\n用法:\r\nFINANCE(27) 取得财务数据中的股东权益比\r\n例如: FINANCE(27)"},
    {u"FINANCE(28)---财务(净资产收益率)", 0,
     u"常数函数：财务(净资产收益率)\r\n用法:\r\nFINANCE(28) 取得财务数据中的净资产收益率\r\n例如: FINANCE(28)"},
    {u"FINANCE(29)---财务(总股本)", 0,
     u"常数函数：财务(总股本)\r\n用法:\r\nFINANCE(29) 取得财务数据中的总股本\r\n例如: FINANCE(29)"},
    {u"FINANCE(30)---财务(国家股)", 0,
     u"常数函数：财务(国家股)\r\n用法:\r\nFINANCE(30) 取得财务数据中的国家股\r\n例如: FINANCE(30)"},
    {u"FINANCE(31)---财务(发起人股)", 0,
     u"常数函数：财务(发起人股)\r\n用法:\r\nFINANCE(31) 取得财务数据中的发起人股\r\n例如: FINANCE(31)"},
    {u"FINANCE(32)---财务(法人股)", 0,
     u"常数函数：财务(法人股)\r\n用法:\r\nFINANCE(32) 取得财务数据中的法人股\r\n例如: FINANCE(32)"},
    {u"FINANCE(33)---财务(流通A股)", 0,
     u"常数函数：财务(流通A股)\r\n用法:\r\nFINANCE(33) 取得财务数据中的流通A股\r\n例如: FINANCE(33)"},
    {u"FINANCE(34)---财务(流通B股)", 0,
     u"常数函数：财务(流通B股)\r\n用法:\r\nFINANCE(34) 取得财务数据中的流通B股\r\n例如: FINANCE(34)"},
    {u"FINANCE(35)---财务(职工股)", 0,
     u"常数函数：财务(职工股)\r\n用法:\r\nFINANCE(35) 取得财务数据中的职工股\r\n例如: FINANCE(35)"},
    {u"FINANCE(36)---财务(转配股)", 0,
     u"常数函数：财务(转配股)\r\n用法:\r\nFINANCE(36) 取得财务数据中的转配股\r\n例如: FINANCE(36)"},
    {u"FINANCE(37)---财务(总市值)", 0,
     u"常数函数：财务(总市值)\r\n用法:\r\nFINANCE(37) 取得财务数据中的总市值\r\n例如: FINANCE(37)"},
    {u"绘图函数", -1, u""},
    {u"BUYCASE---买入标记", 0,
     u"绘图函数：买入标记\r\n用法:\r\nBUYCASE 在输出语句之后用逗号隔开，当条件成立时画出买入标记\r\n例如: "
     u"CROSS(MA(CLOSE,5),MA(CLOSE,10)),BUYCASE"},
    {u"COLORSTICK---彩色柱线", 0,
     u"绘图函数：彩色柱线\r\n用法:\r\nCOLORSTICK 在输出语句之后用逗号隔开，大于0画红柱，小于0画绿柱\r\n例如: "
     u"MACD:(DIF-DEA)*2,COLORSTICK"},
    {u"CROSSDOT---叉状线", 0,
     u"绘图函数：叉状线\r\n用法:\r\nCROSSDOT 在输出语句之后用逗号隔开，以小叉画出该线\r\n例如: MA(CLOSE,5),CROSSDOT"},
    {u"CIRCLEDOT---圆圈线", 0,
     u"绘图函数：圆圈线\r\n用法:\r\nCIRCLEDOT 在输出语句之后用逗号隔开，以小圆圈画出该线\r\n例如: "
     u"MA(CLOSE,5),CIRCLEDOT"},
    {u"LINESTICK---线柱", 0,
     u"绘图函数：线柱\r\n用法:\r\nLINESTICK 在输出语句之后用逗号隔开，同时画出柱线和折线\r\n例如: VOL,LINESTICK"},
    {u"SELLCASE---卖出标记", 0,
     u"绘图函数：卖出标记\r\n用法:\r\nSELLCASE 在输出语句之后用逗号隔开，当条件成立时画出卖出标记\r\n例如: "
     u"CROSS(MA(CLOSE,10),MA(CLOSE,5)),SELLCASE"},
    {u"STICK---柱线", 0,
     u"绘图函数：柱线\r\n用法:\r\nSTICK 在输出语句之后用逗号隔开，从0画到该值的柱线\r\n例如: CLOSE-OPEN,STICK"},
    {u"VOLSTICK---成交量柱", 0,
     u"绘图函数：成交量柱\r\n用法:\r\nVOLSTICK 在输出语句之后用逗号隔开，以成交量柱的形式画出\r\n例如: VOL,VOLSTICK"},
    {u"LINETHICKX---输出线宽", 0, u"用逗号隔开放置在输出语句之后，设定指标线宽度，X为常数,X可以为1至7"},
    {u"PARTLINE---条件画线", 0,
     u"绘图函数：条件画线\r\n用法:\r\nPARTLINE(PRICE,COND1,COLOR1,COND2,COLOR2...) "
     u"条件COND1成立时以COLOR1画出PRICE，COND2成立时以COLOR2画出\r\n例如: "
     u"PARTLINE(CLOSE,CLOSE>OPEN,COLORRED,CLOSE<=OPEN,COLORGREEN)"},
    {u"RGB---指定颜色", 0,
     u"绘图函数：指定颜色\r\n用法:\r\nRGB(r , g, b) 以红、绿、蓝三个分量指定颜色，各取0至255\r\n例如: "
     u"MA(CLOSE,5),RGB(255,128,0)"},
    {u"DRAWICON(CON,PRICE,N)---画图标", 0,
     u"绘图函数：画图标\r\n用法:\r\nDRAWICON(CON,PRICE,N) 当条件CON成立时，在PRICE位置画第N号图标\r\n例如: "
     u"DRAWICON(CLOSE>OPEN,LOW,1)"},
    {u"DRAWLINE(CON1,PRICE1,CON2,PRICE2,N)---画直线", 0,
     u"绘图函数：画直线\r\n用法:\r\nDRAWLINE(CON1,PRICE1,CON2,PRICE2,N) "
     u"在CON1成立的PRICE1处到CON2成立的PRICE2处画直线，N为1时延长\r\n例如: "
     u"DRAWLINE(HIGH>=HHV(HIGH,20),HIGH,LOW<=LLV(LOW,20),LOW,0)"},
    {u"DRAWTEXT(CON,PRICE,TEXT)---画文字", 0,
     u"绘图函数：画文字\r\n用法:\r\nDRAWTEXT(CON,PRICE,TEXT) 当条件CON成立时，在PRICE位置写出文字TEXT\r\n例如: "
     u"DRAWTEXT(CLOSE>OPEN,HIGH,'涨')"},
    {u"POLYLINE(CON,PRICE)---画折线", 0,
     u"绘图函数：画折线\r\n用法:\r\nPOLYLINE(CON,PRICE) 在条件CON成立的各个PRICE位置之间画折线\r\n例如: "
     u"POLYLINE(HIGH>=HHV(HIGH,20),HIGH)"},
    {u"STICKLINE(COND,PRICE1,PRICE2,WIDTH,EMPTY)---画柱线", 0,
     u"绘图函数：画柱线\r\n用法:\r\nSTICKLINE(COND,PRICE1,PRICE2,WIDTH,EMPTY) "
     u"当条件COND成立时，在PRICE1和PRICE2之间画宽度为WIDTH的柱线，EMPTY为0时实心\r\n例如: "
     u"STICKLINE(CLOSE>OPEN,CLOSE,OPEN,0.8,1)"},
    {u"颜色函数", -1, u""},
    {u"COLORRED---红色", 0,
     u"颜色函数：红色\r\n用法:\r\nCOLORRED 在输出语句之后用逗号隔开，以红色画出该线\r\n例如: MA(CLOSE,5),COLORRED"},
    {u"COLORGREEN---绿色", 0,
     u"颜色函数：绿色\r\n用法:\r\nCOLORGREEN 在输出语句之后用逗号隔开，以绿色画出该线\r\n例如: MA(CLOSE,5),COLORGREEN"},
    {u"COLORBLUE---蓝色", 0,
     u"颜色函数：蓝色\r\n用法:\r\nCOLORBLUE 在输出语句之后用逗号隔开，以蓝色画出该线\r\n例如: MA(CLOSE,5),COLORBLUE"},
    {u"COLORYELLOW---黄色", 0,
     u"颜色函数：黄色\r\n用法:\r\nCOLORYELLOW 在输出语句之后用逗号隔开，以黄色画出该线\r\n例如: "
     u"MA(CLOSE,5),COLORYELLOW"},
    {u"COLORORANGE---橙色", 0,
     u"颜色函数：橙色\r\n用法:\r\nCOLORORANGE 在输出语句之后用逗号隔开，以橙色画出该线\r\n例如: "
     u"MA(CLOSE,5),COLORORANGE"},
    {u"COLORPURPLE---紫色", 0,
     u"颜色函数：紫色\r\n用法:\r\nCOLORPURPLE 在输出语句之后用逗号隔开，以紫色画出该线\r\n例如: "
     u"MA(CLOSE,5),COLORPURPLE"},
    {u"COLORWHITE---白色", 0,
     u"颜色函数：白色\r\n用法:\r\nCOLORWHITE 在输出语句之后用逗号隔开，以白色画出该线\r\n例如: MA(CLOSE,5),COLORWHITE"},
    {u"COLORBLACK---黑色", 0,
     u"颜色函数：黑色\r\n用法:\r\nCOLORBLACK 在输出语句之后用逗号隔开，以黑色画出该线\r\n例如: MA(CLOSE,5),COLORBLACK"},
    {u"分布展开函数", -1, u""},
    {u"DEPLOYREF(VOL,LOW,HIGH,N)---分布展开引用", 0,
     u"分布展开函数：分布展开引用\r\n用法:\r\nDEPLOYREF(VOL,LOW,HIGH,N) "
     u"将成交量VOL在LOW至HIGH之间展开，引用N个周期前的分布\r\n例如: DEPLOYREF(VOL,LOW,HIGH,1)"},
    {u"DEPLOYSUM(VOL,N)---分布展开求和", 0,
     u"分布展开函数：分布展开求和\r\n用法:\r\nDEPLOYSUM(VOL,N) 将展开的成交量VOL在N个周期内求和\r\n例如: "
     u"DEPLOYSUM(VOL,10)"},
    {u"DEPLOYWIN(VOL,N,LTP)---分布展开获利", 0,
     u"分布展开函数：分布展开获利\r\n用法:\r\nDEPLOYWIN(VOL,N,LTP) "
     u"求展开的成交量VOL在N个周期内按流通盘LTP计算的获利比例\r\n例如: DEPLOYWIN(VOL,10,CAPITAL)"},
};

namespace {

// Number of the first row's text. The counted numbers run without gaps: the 13 headings take one
// each, 212 functions take two each, and ISEQUAL, whose help is empty, takes one, which makes 438.
// They cover 4182 to 4619 and end right before kTimeText, so one more counted row or help text
// would make the last row run into TIME's numbers.
constexpr UINT kFirstText = 4182;
// Index of TIME, counted from 0: the first heading and its 25 functions fill rows 0 to 25, the
// time heading is row 26, and DAY, DATE, HOUR, MINUTE and MONTH are rows 27 to 31. A row added or
// removed above TIME moves it, and this index must move with it; otherwise another row would
// receive TIME's texts and TIME would use up counted numbers.
constexpr int kTimeRow = 32;
// TIME's numbers lie outside the count, so the count passes over the row: MONTH's help is 4243 and
// VALUEDAY, the row after TIME, goes on with 4244.
constexpr UINT kTimeText = 4620;
constexpr UINT kTimeHelp = 4621;
// The drawing heading is row 200 and its first eight functions are rows 201 to 208, which puts
// LINETHICKX at 209. PARTLINE and RGB follow it directly, so a change to the number of rows above
// shifts all three indices together.
constexpr int kLineThickRow = 209;
// These numbers also stand apart from the count. VOLSTICK, the row before, ends with 4585 for its
// help, and the next counted row is DRAWICON at 212, which takes 4586 and 4587.
constexpr UINT kLineThickText = 50259;
constexpr UINT kLineThickHelp = 50260;
// The refill leaves this row and the next one as the table spells them, whatever the current
// language. Their signatures are therefore the very words that GetFunctionInsertText compares
// with.
constexpr int kPartLineRow = 210;
constexpr int kRgbRow = 211;

// Cuts a loaded text so that it fits FUNCTION_HELP_TEXT_SIZE characters together with its
// terminator. A text of 511 characters passes unchanged; one of 512 or of 600 keeps its first 511.
// The table's own literals do not pass through here, so the texts of PARTLINE and RGB, which are
// not refilled, have to keep to the limit by themselves.
CString Bounded(const CString& text) {
    // The comparison is strict because a text of exactly 512 characters would leave no place for
    // the terminator.
    return text.GetLength() < FUNCTION_HELP_TEXT_SIZE ? text : text.Left(FUNCTION_HELP_TEXT_SIZE - 1);
}

} // namespace

// Walks the table once and gives each counted row the next number for its text and, for a function
// with help, the one after it for the help. The heading in row 0 takes 4182, ACTIVEBUYVOL takes
// 4183 and 4184, ACTIVESELLVOL 4185 and 4186. The count starts afresh in every call, so a call
// after a change of language reads the same numbers again. Row indices held by a caller stay good
// across the call, but a reference to a row's text shows the new text afterwards.
void LoadFunctionHelpTexts() {
    // Holds the next unused number throughout the loop. It advances in the counted branch alone,
    // so the special rows leave no gap in the sequence.
    UINT number = kFirstText;
    for (int i = 0; i < FUNCTION_HELP_ROWS; ++i) {
        // A reference, so the assignments below land in the global table. The category is read but
        // not written: it stays as the table sets it and decides whether a row may take a second
        // number.
        FunctionHelpEntry& row = FunctionHelpTable[i];
        // The special rows are recognised by index and not by their text, since the text is what
        // this loop replaces. This branch must come before the counted one, or TIME would take two
        // counted numbers and every later row would show texts that belong two numbers further
        // back.
        if (i == kTimeRow) {
            row.text = Bounded(LoadResText(kTimeText));
            row.help = Bounded(LoadResText(kTimeHelp));
        } else if (i == kLineThickRow) {
            // The text loaded here must still begin with LINETHICK in each language, because
            // GetFunctionInsertText recognises the row by those nine characters. A translated name
            // in front of the dashes would be inserted as it stands instead of becoming a usable
            // width.
            row.text = Bounded(LoadResText(kLineThickText));
            row.help = Bounded(LoadResText(kLineThickHelp));
        } else if (i != kPartLineRow && i != kRgbRow) {
            // Rows 210 and 211 enter no branch, so they keep their texts and use no number. For
            // the counted rows the current number is loaded first and then stepped: the heading in
            // row 26 takes 4233, and DAY in row 27 takes 4234 here and 4235 for its help.
            row.text = Bounded(LoadResText(number++));
            // Text comes before help because both draw on the same counter. The test looks at the
            // help as it stands before loading, and ISEQUAL in row 87 has none: it takes 4348
            // alone, and ISUP goes on with 4349 and 4350. Giving ISEQUAL a help, or emptying
            // another row's, shifts the numbers of all counted rows after it by one. The help
            // loaded now is what the next call tests, so the count repeats only if no loaded help
            // text is empty.
            if (row.category == FUNCTION_HELP_FUNCTION && !row.help.IsEmpty())
                row.help = Bounded(LoadResText(number++));
        }
    }
}

// Needs only the row's text, not its index, so it does not touch the table. An ordinary function
// row yields the part before the dashes: "MA(X,N)---..." gives "MA(X,N)", with X and N left in
// place for the user to overwrite. Three drawing rows are exchanged for other forms, and the tests
// for them compare signatures in the spelling the table uses.
CString GetFunctionInsertText(const CString& strRowText) {
    // Find returns the first match, so with three dashes the cut falls before all of them and none
    // stays on the signature; for "ASKPRICE(1)---..." it is 11. Searching for two dashes keeps a
    // single minus sign from being taken for the separator.
    const int cut = strRowText.Find(u"--");
    // The table's headings contain no dashes, so choosing a category inserts nothing. A text that
    // begins with the dashes gets past this test with a cut of 0, and its empty signature is
    // returned at the end, which comes to the same.
    if (cut < 0)
        return CString();
    // The signature is taken as written, inner blanks included: the VALUEAVERAGE row keeps the
    // blank after its opening parenthesis when it is inserted. Nothing is trimmed, so a blank put
    // before the dashes in a language text would be inserted too, and would make the two
    // whole-signature comparisons below fail.
    const CString signature = strRowText.Left(cut);
    // The line-width row is written LINETHICKX, X standing for the width: it inserts a usable width.
    if (signature.Left(9) == CString(u"LINETHICK"))
        return u",LINETHICK2";
    // Compares the whole signature, where the width row is matched by its beginning. The row's
    // text is the bare word, so the argument pattern is supplied here, in the same form as in the
    // row's help. PRICE, COND1, COLOR1 and the trailing dots are placeholders that the user
    // replaces.
    if (signature == CString(u"PARTLINE"))
        return u"PARTLINE(PRICE,COND1,COLOR1,COND2,COLOR2...)";
    // Also a bare word in the table. The inserted r, g and b stand for the three colour
    // components, each 0 to 255 according to the row's help.
    if (signature == CString(u"RGB"))
        return u"RGB(r , g, b)";
    // Everything else goes in unchanged, the remaining drawing and colour words included: STICK or
    // COLORRED comes back as the bare word, without the leading comma that the line width gets.
    return signature;
}

// Compares the word with the name at the start of each row's text, in row order, and stops at the
// first match. "SUM" gives row 53 and not SUMBARS in row 54, "COS" gives 74 and "COST" gives 100.
// Where several rows share a name, the bare name finds the first of them: "ASKPRICE" gives row 5,
// "DYNAINFO" row 127. With its argument the word picks the exact row, as "ASKPRICE(2)" gives row
// 6. The result is an index into FunctionHelpTable, so a caller must test for -1 before using it.
int FindFunctionHelpRow(const CString& strWord) {
    // An empty word equals the zero-length start of any text, which would leave the match to the
    // row's first character alone. It names no function, so the scan is not begun.
    if (strWord.IsEmpty())
        return -1;
    // The word's length serves twice: as the length of the start to compare, and as the index of
    // the character right after the name.
    const int n = strWord.GetLength();
    // Stops after row 226, the heading of the distribution functions. DEPLOYREF, DEPLOYSUM and
    // DEPLOYWIN in rows 227 to 229 are therefore not found, although the refill gives them texts
    // like other rows. A function added to the listed part needs the limit raised along with the
    // table size.
    for (int i = 0; i < FUNCTION_HELP_LISTED_ROWS; ++i) {
        // The text compared is whatever the last refill left, or the table's literal before the
        // first one. A language text must therefore start with the function's name in the same
        // spelling, or the word will no longer lead to its row.
        const CString& text = FunctionHelpTable[i].text;
        // The length test comes first so that text[n] is a character of the text when it is read.
        // The character after the word separates a whole name from a mere beginning: "VOL" matches
        // row 25 because a dash follows, while "LINETHICK" is turned down at LINETHICKX because an
        // X follows. Short forms named only in a help text are not found either: "C" fails at
        // CLOSE because an L follows. The table's headings hold neither a dash nor a parenthesis
        // and so cannot match.
        if (text.GetLength() > n && text.Left(n) == strWord && (text[n] == u'-' || text[n] == u'('))
            return i;
    }
    // Failure is -1 and not 0, because 0 is the index of a real row, the first heading.
    return -1;
}
