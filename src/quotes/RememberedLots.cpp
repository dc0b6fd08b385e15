/*
 * Judges a typed lots figure in turn by its text, its sign and the product's volume rule, and
 * gives the value out only when none of them objects.
 */
#include "quotes/RememberedLots.h"

#include "trade/tickets/TicketTexts.h"
#include "trade/tickets/TradeRules.h"
#include "tradectrl/TypedNumber.h"
#include "tradedata/TradeProduct.h"

namespace {

constexpr int kLotsDecimals = 2; // the figure as the lots cell and the tiles show it
constexpr UINT kLotRuleText = 31006;
constexpr UINT kLotsNotPositiveText = 65103;

} // namespace

CString RememberedLotsRefusal(const CString& typed, const TradeProduct& product, double* pLots) {
    double value = 0;
    CString refusal = TypedNumberRefusal(typed, kLotsDecimals, TEXT_BOX_LOTS);
    if (refusal.IsEmpty() && ReadTypedNumber(typed, kLotsDecimals, false, &value)) {
        // Written as a negated test so that a NaN is refused too; without a symbol record a
        // positive figure passes unchecked.
        if (!(value > 0)) {
            refusal = TicketText(kLotsNotPositiveText);
        } else if (const ZEP4_DATA_SYMBOL* symbol = product.pSymbol;
                   symbol && !LotsPassRule(value, symbol->minVolume, symbol->maxVolume, symbol->volumeStep)) {
            refusal.Format(TicketText(kLotRuleText), symbol->minVolume, symbol->maxVolume, symbol->volumeStep);
        }
    }
    // After a refusal the caller's variable stays untouched.
    if (refusal.IsEmpty() && pLots)
        *pLots = value;
    return refusal;
}
