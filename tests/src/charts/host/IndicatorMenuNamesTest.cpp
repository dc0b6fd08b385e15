// The indicator menus name each definition as it names itself.

#include "HostTestSupport.h"
#include "charts/host/IndicatorMenus.h"
#include "formula/FormularContent.h"

using namespace hosttest;

namespace {

class IndicatorMenuNamesTest : public HostFixture {};

} // namespace

// A menu takes "&" for the mark of its access key, so a name such as "W&R" must reach the menu doubled, or the menu
// shows "WR" (the mark hides, the next letter underlined); every definition of the formula menu keeps its name.
TEST_F(IndicatorMenuNamesTest, ANameWithAnAmpersandKeepsItInTheMenu) {
    CKLineData& store = CData::GetInstance()->m_kline;
    {
        CMyLock lock(&store.m_lock);
        for (int i = 0; i < store.m_listFormula.GetCount(); ++i)
            store.m_listFormula.GetAt(i)->m_bSystem = 1;
        auto* own = new CFormularContent;
        own->m_strName = u"W&R";
        own->m_strDescription = u"Williams %R";
        own->m_bSystem = 0;
        store.m_listFormula.AddFormula(own);
    }
    CMenu menu;
    menu.CreatePopupMenu();
    BuildFormulaMenu(&menu, 0, u"Formulas");
    CMenu* popup = menu.GetSubMenu(0);
    ASSERT_NE(popup, nullptr);
    ASSERT_EQ(popup->GetMenuItemCount(), 1);
    CString text;
    popup->GetMenuString(0, text, MF_BYPOSITION);
    EXPECT_EQ(text, CString(u"W&&R    Williams %R"));
}
