/*
 * Passes the question to ShowConfirmBox, which runs the modal box; a null pOwner becomes a null
 * window handle.
 */
#include "ui/skin/ChoiceBox.h"

#include "ui/skin/DlgMessage.h"

int ShowChoiceBox(const CString& strMessage, const CString& strCaption, CWnd* pOwner, const CString& strFirst,
                  const CString& strSecond) {
    return ShowConfirmBox(strMessage, strCaption, 0, pOwner ? pOwner->m_hWnd : nullptr, strFirst.GetString(),
                          strSecond.GetString());
}
