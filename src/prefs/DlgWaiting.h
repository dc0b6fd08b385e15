#pragma once

// CDlgWaiting: the small modeless pop-up (template 1584, 80 x 80 pixels) showing the animated "img/loading.gif"
// while the trading connection is set up. The session controller creates it hidden and destroys it with itself;
// the login progress window shows it and the controller hides it. OK, Cancel, Enter and Esc only hide it, so it is
// ready for the next showing. Without the picture file it is an empty pop-up. Interface thread only.

#include "platform/Dialog.h"
#include "ui/skin/GifImage.h"

class CDlgWaiting : public CDialog {
public:
    static constexpr UINT IDD = 1584;
    static constexpr int kSize = 80;

    CDlgWaiting() = default;

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

    // The animation (its window is made at the first paint, over the whole client area) and its file, relative to
    // the program folder.
    CGifImage m_gif;
    CString m_strPicture = u"img/loading.gif";

protected:
    void OnPaint() override;
};
