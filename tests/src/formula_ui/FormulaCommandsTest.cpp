/*
 * Runs the formula menu commands against real modal dialogs and checks which dialogs open, in what
 * order, and what the command returns. A command blocks until its dialog closes, so the answers
 * are queued in the script beforehand, one step per dialog. Each step checks the type of the
 * window it is given, may change something in it, and then presses OK or Cancel. After the command
 * an empty queue shows that every expected dialog came up.
 */
#include <gtest/gtest.h>

#include <functional>
#include <type_traits>
#include <vector>

#include "FormulaUiTestSupport.h"
#include "formula_ui/DialogGSGLMM.h"
#include "formula_ui/DialogLOGGSSM.h"
#include "formula_ui/FormulaCommands.h"
#include "formula_ui/KlineDlgChangeIndexParam.h"
#include "formula_ui/KlineDlgEditScreenStock.h"
#include "formula_ui/KlineIndicatorsManage.h"
#include "src/ui/skin/SkinWndSupport.h"
#include "textres/TextRes.h"

namespace {

using namespace formula_ui_test;
using Step = std::function<bool(CWnd*)>;

// A step for a dialog of type D: does something to it, then gives it OK or Cancel.
template <class D> Step On(bool ok, std::function<void(D&)> act = nullptr) {
    // Captures by value, because the step runs only when the dialog opens, long after On has
    // returned. The result false tells the script that this window is not the dialog the step
    // waits for.
    return [ok, act](CWnd* w) {
        auto* d = dynamic_cast<D*>(w);
        if (!d)
            return false;
        // The action has to come before the button, since OK or Cancel normally ends the dialog
        // and its controls with it.
        if (act)
            act(*d);
        if constexpr (std::is_same_v<D, CDialogGSGLMM>) // system buttons
            d->SendMessage(WM_COMMAND, MAKEWPARAM(ok ? IDOK : IDCANCEL, BN_CLICKED), 0);
        else // image buttons
            d->SendMessage(ok ? WM_FORMULA_DLG_OK : WM_FORMULA_DLG_CANCEL);
        return true;
    };
}

class FormulaCommandsTest : public FormulaUiTest {
protected:
    // The script starts before any dialog can open; a modal dialog without it would have nobody to
    // answer. TearDown undoes the steps in reverse order.
    void SetUp() override {
        FormulaUiTest::SetUp();
        script.Start();
        owner.CreatePopup(CRect(0, 0, 200, 100));
    }
    void TearDown() override {
        owner.DestroyWindow();
        script.Stop();
        FormulaUiTest::TearDown();
    }
    ModalScript script;
    ParentWnd owner;
};

TEST_F(FormulaCommandsTest, ChartCommandsOpenTheirDialogOnTheSelectedIndicator) {
    CFormularContent* f = AddDefinition({u"SEL", u"g"});
    f->m_strExplain = u"how to read it";
    f->m_byParamCount = 1;
    f->m_strParamName[0] = u"n";
    f->m_fMin[0] = 0; // no chart is active: the dialog shows 0
    f->m_fMax[0] = 100;
    f->m_fDefault[0] = 5;
    // Called after the count and the default are set, because the values per period are built from
    // them.
    f->ResetPeriodValues();
    CFormularContent* locked = AddDefinition({u"PW", u"g"});
    locked->m_bPassword = 1;
    locked->m_strPassword = u"pw";

    auto typePassword = [](CDialogGSGLMM& d) { d.SetDlgItemText(CDialogGSGLMM::IDC_PASSWORD, u"pw"); };
    auto typeExplain = [](CDialogLOGGSSM& d) { d.SetDlgItemText(CDialogLOGGSSM::IDC_TEXT, u"typed over"); };
    struct Case {
        const char* what;
        UINT command;
        const char16_t* name;
        std::vector<Step> steps;
        // The expected return value: true only where the user confirmed a change to parameters or
        // formula. Cancelling, reading the explanation and an unknown name give false.
        bool recompute;
    };
    const Case cases[] = {
        {"parameters, OK", FORMULA_CMD_PARAMS, u"SEL", {On<CKlineDlgChangeIndexParam>(true)}, true},
        {"parameters, cancelled", FORMULA_CMD_PARAMS, u"SEL", {On<CKlineDlgChangeIndexParam>(false)}, false},
        {"formula, OK", FORMULA_CMD_EDIT, u"SEL", {On<CKlineDlgEditIndecator>(true)}, true},
        {"protected formula, password cancelled", FORMULA_CMD_EDIT, u"PW", {On<CDialogGSGLMM>(false)}, false},
        {"protected formula, password given",
         FORMULA_CMD_EDIT,
         u"PW",
         {On<CDialogGSGLMM>(true, typePassword), On<CKlineDlgEditIndecator>(true)},
         true},
        {"explanation: typing is not kept",
         FORMULA_CMD_EXPLAIN,
         u"SEL",
         {On<CDialogLOGGSSM>(true, typeExplain)},
         false},
        {"no such indicator", FORMULA_CMD_PARAMS, u"NONE", {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The script uses up its steps, so it gets a copy and the case keeps its own list for the
        // count below.
        script.steps.assign(c.steps.begin(), c.steps.end());
        script.handled = 0;
        EXPECT_EQ(RunIndicatorCommand(c.command, c.name, &owner), c.recompute);
        EXPECT_EQ(script.handled, static_cast<int>(c.steps.size()));
        EXPECT_TRUE(script.steps.empty());
    }
    // The explanation was typed over and confirmed with OK in one of the cases above, and the
    // stored text must still be the old one.
    EXPECT_EQ(Store().FindFormula(u"SEL")->m_strExplain, CString(u"how to read it"));
}

TEST_F(FormulaCommandsTest, FrameCommandsOpenTheManagerInTheirMode) {
    AddDefinition({u"SEL", u"g"});
    const struct {
        UINT command;
        // Empty stands for the manager's ordinary caption, which is loaded when the comparison is
        // made below. Only the add and remove modes have captions of their own.
        CString caption;
    } cases[] = {
        {FORMULA_CMD_MANAGE, CString()},
        {FORMULA_CMD_MANAGE_MENU, CString()},
        {FORMULA_CMD_ADD_COMMON, LoadResText(CKlineIndicatorsManage::kTextAddMode)},
        {FORMULA_CMD_REMOVE_COMMON, LoadResText(CKlineIndicatorsManage::kTextRemoveMode)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        EXPECT_TRUE(IsFormulaManagerCommand(c.command));
        CString caption;
        // Capturing by reference is fine here: RunFormulaManager returns only after the dialog has
        // closed, while caption and c are still alive.
        script.steps = {[&](CWnd* w) {
            auto* d = dynamic_cast<CKlineIndicatorsManage*>(w);
            if (!d)
                return false;
            // Copied before the cancel message, as the dialog object need not outlive the command.
            caption = d->m_strCaption;
            d->SendMessage(WM_FORMULA_DLG_CANCEL);
            return true;
        }};
        RunFormulaManager(c.command, &owner);
        EXPECT_TRUE(script.steps.empty());
        EXPECT_EQ(caption, c.caption.IsEmpty() ? CTextRes::GetInstance()->LoadStringW(63513, 1) : c.caption);
    }
    EXPECT_FALSE(IsFormulaManagerCommand(FORMULA_CMD_PARAMS));
}

} // namespace
