#include <gtest/gtest.h>

#include "core/Config.h"
#include "formula/FormularContent.h"

namespace {

// The chart period keys as start-up installs them; every period reads slot 0 again afterwards.
class ConfigChartPeriodKeysTest : public testing::Test {
protected:
    void SetUp() override { SetFormulaPeriodKeys(CConfig::GetChartPeriodKeys()); }
    void TearDown() override { SetFormulaPeriodKeys({}); }
};

} // namespace

TEST_F(ConfigChartPeriodKeysTest, PerPeriodParameterReadsTheSlotOfItsPeriod) {
    CFormularContent f;
    FLOAT11 values;
    for (int slot = 0; slot < FORMULA_PERIOD_SLOTS; ++slot)
        values.fValue[slot] = 100.0f + static_cast<float>(slot);
    f.m_arrPeriodValue.push_back(values);

    struct Case {
        int period;
        float value;
    };
    const Case cases[] = {
        {25, 100.0f}, // tick
        {35, 101.0f}, // one minute
        {1, 102.0f},  // five minutes
        {4, 105.0f},  // sixty minutes
        {5, 106.0f},  // day
        {8, 109.0f},  // year
        {16, 100.0f}, // a period outside the list reads slot 0
        {-1, 100.0f},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetFormulaParamValue(0, c.period, &f), c.value) << "period " << c.period;
}
