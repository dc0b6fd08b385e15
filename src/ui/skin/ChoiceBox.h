#pragma once

// ShowChoiceBox: the skinned message box asking the user to pick one of two named answers.

#include "platform/String.h"
#include "platform/Wnd.h"

// The message with a caption and two buttons of the given texts, owned by pOwner (may be null). Returns 1 for
// the first button, 2 for the second, any other value (8) when the box was closed without a choice.
int ShowChoiceBox(const CString& strMessage, const CString& strCaption, CWnd* pOwner, const CString& strFirst,
                  const CString& strSecond);
