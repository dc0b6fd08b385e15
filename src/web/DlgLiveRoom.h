#pragma once

// CDlgLiveRoom: the live-room pane (dialog 770), created hidden and held by the session controller. Built so far
// as the session controller uses it: its expanded flag, the rectangle it remembers, its state update and the
// programme it is asked to show with two flags. Its page and drawing complete it.

#include <string>

#include "platform/Dialog.h"

struct LiveRoomInfo;

class CDlgLiveRoom : public CDialog {
public:
    static constexpr UINT IDD = 770;

    CDlgLiveRoom();

    // Re-reads what the pane shows from its flags.
    void UpdateState();
    // Shows a programme (title and lecturer) with the caller's two flags.
    void ShowProgramme(const LiveRoomInfo& info, int nFlag1, int nFlag2);
    void UpdateLang();

    BOOL m_bExpanded = FALSE;
    CRect m_rcRemembered{0, 0, 320, 240};
    std::string m_strTitle;    // the programme shown
    std::string m_strLecturer;
};
