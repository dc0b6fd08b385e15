/*
 * Fills session records field by field: a position row's figures from another row, and a login
 * request for either kind of login.
 */
#include "session/AccountRecords.h"
#include "session/SymbolRecords.h"
#include "session/TradeRecords.h"

// A field not assigned here keeps its value in this row.
void ZEP4_CHICANG_INDENT::UpdateFigures(const ZEP4_CHICANG_INDENT& from) {
    volume = from.volume;
    margin = from.margin;
    commission = from.commission;
    opentime = from.opentime;
    openprice = from.openprice;
    swap = from.swap;
    dir = from.dir;
    floatprofit = from.floatprofit;
    totalprofit = from.totalprofit;
    dVolume93 = from.dVolume93;
    nFigure101 = from.nFigure101;
    dFigure105[0] = from.dFigure105[0];
    dFigure105[1] = from.dFigure105[1];
    cFlag121 = from.cFlag121;
    stoploss = from.stoploss;
    takeprofit = from.takeprofit;
}

void ZEP4_USERLOGIN::SetAccountLogin(const CString& account, const CString& password) {
    LoginType = LOGIN_TYPE_ACCOUNT;
    LoginName = account;
    // Drops a number left by an earlier SetPhoneLogin on the same record.
    Phone.Empty();
    Password = password;
}

void ZEP4_USERLOGIN::SetPhoneLogin(const CString& phone, const CString& password) {
    LoginType = LOGIN_TYPE_PHONE;
    // Phone 123 gives the login name 86123, while Phone itself stays without the prefix.
    LoginName = CString(u"86") + phone;
    Phone = phone;
    Password = password;
}
