#pragma once

// CDLGKeyAngel: the pop-up (template 172) that hosts the keyboard wizard. Typing a letter or digit while the main
// window has the focus shows it over the lower right corner of the window typed into, with that character searched
// as typed; a confirmed row opens
// the product in the main view's linked panes, applies the indicator to the active chart host, or runs the hot-key
// function. It hides when it loses activation, and on Esc, which gives the keys back to that window. One host lives from the entry into the main window to the exit
// (Create / Destroy); the key pre-translation reaches it through the hot-key targets. Interface thread only.

#include "platform/Dialog.h"
#include "ui/skin/KBWizard.h"

class CDLGKeyAngel : public CDialog {
public:
    static constexpr UINT IDD = 172;
    static constexpr int kWidth = 170;
    static constexpr int kHeight = 230;

    CDLGKeyAngel();

    // Makes the one host, hidden and without parent, and hands it to the key pre-translation; nothing when it
    // exists. Destroy takes it back and deletes it.
    static void CreateHost();
    static void DestroyHost();
    static CDLGKeyAngel* GetHost() { return s_pHost; }
    // Shows the host's wizard with the character typed.
    static void ShowWizard(char16_t ch);

    BOOL OnInitDialog() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // Carries out the confirmed row; 1.
    LRESULT OnWizardSelect();

    CKBWizard m_wizard;
    int m_bHidden = 1;
    // The window the typing went to (the active business window, else the main window), while shown.
    HWND m_hServed = nullptr;

    // The host's rectangle of the width: the lower right corner inside the served window, on the work area.
    static CRect PlaceOver(HWND hServed, int nWidth = kWidth);
    // The host's width: the wizard's wanted width (its rows whole), never below kWidth.
    int m_nWidth = kWidth;

protected:
    // Esc: hidden, the keys back to the served window.
    void OnCancel() override;

private:
    // The host's frame around the wizard (window width less client width).
    int FrameWidth();
    void HideAndGiveBackKeys();
    void OpenProduct(int nCodeId);

    static CDLGKeyAngel* s_pHost;
};
