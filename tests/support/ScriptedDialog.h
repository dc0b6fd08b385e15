#pragma once

// A modal dialog that runs a test's script once its modal loop is up. The script drives the dialog and ends it (a
// button, EndDialog); a dialog the script left open ends with -1 two seconds later, so a test never hangs on it.

#include <functional>

#include "platform/Dialog.h"
#include "support/Pump.h"

template <class Dialog> class Scripted : public Dialog {
public:
    using Dialog::Dialog;
    std::function<void(Scripted&)> script;
    BOOL OnInitDialog() override {
        const BOOL result = Dialog::OnInitDialog();
        this->PostMessage(kRunScript);
        return result;
    }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == kRunScript) {
            PumpFor(20);
            if (script)
                script(*this);
            this->SetTimer(kWatchdog, 2000);
            return 0;
        }
        return Dialog::WindowProc(message, wParam, lParam);
    }
    void OnTimer(UINT_PTR id) override {
        if (id == kWatchdog)
            this->EndDialog(-1);
        else
            Dialog::OnTimer(id);
    }

private:
    static constexpr UINT kRunScript = WM_APP + 77;
    static constexpr UINT_PTR kWatchdog = 99;
};
