// The indicator menus built from the formula store: what a restriction list lets in and the greyed support and
// resistance group.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "charts/host/IndicatorMenus.h"
#include "core/LangPublic.h"
#include "formula/FormularContent.h"
#include "marketdata/Data.h"
#include "platform/Encoding.h"
#include "platform/Menu.h"

namespace {

// Puts definitions into the formula store for one test and takes them out again.
class MenuFormulas {
public:
    ~MenuFormulas() {
        CFormulaList& list = CData::GetInstance()->m_kline.m_listFormula;
        for (const CString& name : m_names)
            if (const CFormularContent* f = list.FindFormula(name))
                list.RemoveFormula(f);
    }
    void Add(const char16_t* name, int system, BYTE mainChart, const char16_t* group) {
        auto* f = new CFormularContent;
        f->m_strName = name;
        f->m_bSystem = system;
        f->m_bMainChart = mainChart;
        f->m_bCommon = 1;
        f->m_strGroup = group;
        CData::GetInstance()->m_kline.m_listFormula.AddFormula(f);
        m_names.push_back(name);
    }

private:
    std::vector<CString> m_names;
};

// The names of the items of a pop-up and its sub-menus (the text before the blanks), with whether they are greyed.
struct MenuNames {
    std::vector<CString> items;
    std::vector<CString> popups;
    std::vector<CString> greyedPopups;
    void Read(CMenu* menu) {
        for (int i = 0; i < menu->GetMenuItemCount(); ++i) {
            CString text;
            menu->GetMenuString(static_cast<UINT>(i), text, MF_BYPOSITION);
            if (CMenu* sub = menu->GetSubMenu(i)) {
                popups.push_back(text);
                if (menu->GetMenuState(static_cast<UINT>(i), MF_BYPOSITION) & MF_GRAYED)
                    greyedPopups.push_back(text);
                Read(sub);
            } else if (!text.IsEmpty()) {
                const int blank = text.Find(u' ');
                items.push_back(blank < 0 ? text : text.Left(blank));
            }
        }
    }
    bool Has(const CString& name) const { return std::find(items.begin(), items.end(), name) != items.end(); }
};

MenuNames Build(int bMain, int bGroups, const std::vector<CString>* names) {
    CMenu holder;
    holder.CreatePopupMenu();
    BuildIndicatorMenu(&holder, 0, bMain, bGroups, CString(u"indicators"), names);
    MenuNames read;
    read.Read(&holder);
    holder.DestroyMenu();
    return read;
}

} // namespace

// With the restriction list of the time-share and tick charts, the user's own formulas (restriction value 0) are
// offered beside the listed ones, built-in ones not listed are not; without a list everything is. The group named
// for support and resistance is greyed in both spellings, other groups are not.
TEST(IndicatorMenus, RestrictionListKeepsTheUsersFormulasAndTheSupportGroupIsGreyed) {
    MenuFormulas formulas;
    formulas.Add(u"TLISTED", 1, 0, u"趋势指标");
    formulas.Add(u"TBUILTIN", 1, 0, u"趋势指标");
    formulas.Add(u"TMINE", 0, 0, u"我的指标");
    formulas.Add(u"TMINEMAIN", 0, 1, u"");
    formulas.Add(u"TSUPPORT", 1, 0, u"压力支撑指标");
    formulas.Add(u"TSUPPORTB5", 1, 0, u"壓力支撐指標");
    const std::vector<CString> restriction = {u"TLISTED"};
    struct Case {
        const char* what;
        int bMain;
        int bGroups;
        const std::vector<CString>* names;
        std::vector<const char16_t*> in;
        std::vector<const char16_t*> out;
    };
    const Case cases[] = {
        {"sub-pane, restricted", 0, 0, &restriction, {u"TLISTED", u"TMINE", u"TMINEMAIN"}, {u"TBUILTIN", u"TSUPPORT"}},
        {"main chart, restricted", 1, 0, &restriction, {u"TMINEMAIN"}, {u"TLISTED", u"TBUILTIN"}},
        {"groups, restricted", 0, 1, &restriction, {u"TLISTED", u"TMINE"}, {u"TBUILTIN", u"TSUPPORT"}},
        {"groups, no list", 0, 1, nullptr, {u"TLISTED", u"TBUILTIN", u"TMINE", u"TSUPPORT", u"TSUPPORTB5"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const MenuNames menu = Build(c.bMain, c.bGroups, c.names);
        for (const char16_t* name : c.in)
            EXPECT_TRUE(menu.Has(CString(name))) << CStringToUtf8(CString(name));
        for (const char16_t* name : c.out)
            EXPECT_FALSE(menu.Has(CString(name))) << CStringToUtf8(CString(name));
    }
    const MenuNames groups = Build(0, 1, nullptr);
    EXPECT_NE(std::find(groups.greyedPopups.begin(), groups.greyedPopups.end(), CString(u"压力支撑指标")),
              groups.greyedPopups.end());
    EXPECT_NE(std::find(groups.greyedPopups.begin(), groups.greyedPopups.end(), CString(u"壓力支撐指標")),
              groups.greyedPopups.end());
    EXPECT_EQ(std::find(groups.greyedPopups.begin(), groups.greyedPopups.end(), CString(u"趋势指标")),
              groups.greyedPopups.end());
}

// A definition without a group is filed under the all-indicators group in the store's own form, the form a stored
// definition names it by: in every language the menu holds that group once, with both under it.
TEST(IndicatorMenus, TheAllGroupIsOneSubMenuInEveryLanguage) {
    MenuFormulas formulas;
    formulas.Add(u"TNOGROUP", 0, 0, u"");
    formulas.Add(u"TALLGROUP", 0, 0, u"全部指标");
    for (const int lang : {LANG_SIMPLIFIED_CHINESE, LANG_TRADITIONAL_CHINESE, LANG_ENGLISH}) {
        SCOPED_TRACE(lang);
        ASSERT_TRUE(CLangPublic::GetInstance()->SetLanguage(lang));
        const MenuNames menu = Build(0, 1, nullptr);
        EXPECT_EQ(std::count(menu.popups.begin(), menu.popups.end(), MenuItemText(LoadResText(4660))), 1);
        EXPECT_TRUE(menu.Has(CString(u"TNOGROUP")));
        EXPECT_TRUE(menu.Has(CString(u"TALLGROUP")));
    }
    CLangPublic::GetInstance()->SetLanguage(LANG_SIMPLIFIED_CHINESE);
}
