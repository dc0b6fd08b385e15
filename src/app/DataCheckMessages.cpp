/*
 * Turns a refused field's DataCheck kind into a text of the interface language and shows it in the
 * skinned message box. InstallDataCheckMessages registers the function as the hook.
 */
#include "app/DataCheckMessages.h"

#include "core/LangPublic.h"
#include "platform/Dialog.h"
#include "ui/skin/DlgMessage.h"

namespace {

constexpr UINT kTextInteger = 63761;
constexpr UINT kTextPositiveInteger = 63762;
constexpr UINT kTextNumber = 63763;
constexpr UINT kTextMaxChars = 63764;     // %d: the most characters
constexpr UINT kTextIntegerRange = 63765; // %d and %d: the lowest and the highest

void ShowDataCheckThroughSkin(DataCheck check, int low, int high, CWnd* dialog) {
    CString text;
    switch (check) {
    case DataCheck::kInteger:
        text = LoadResText(kTextInteger);
        break;
    case DataCheck::kPositiveInteger:
        text = LoadResText(kTextPositiveInteger);
        break;
    case DataCheck::kNumber:
        text = LoadResText(kTextNumber);
        break;
    case DataCheck::kMaxChars:
        // Here low carries the maximum length and high is ignored.
        text.Format(LoadResText(kTextMaxChars), low);
        break;
    case DataCheck::kIntegerRange:
        // The order low, high must match the two %d of the text: 1 and 60 fill them in that order.
        text.Format(LoadResText(kTextIntegerRange), low, high);
        break;
    }
    ShowMessageBox(text, MB_ICONEXCLAMATION, dialog ? dialog->GetSafeHwnd() : nullptr);
}

} // namespace

void InstallDataCheckMessages() {
    SetDataCheckMessageHook(&ShowDataCheckThroughSkin);
}
