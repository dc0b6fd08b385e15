// WAV sounds through Qt Multimedia. One effect plays at a time, as with the system's sound call.

#include <QApplication>
#include <QAudioDevice>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QUrl>

#include <memory>
#include <vector>

#include "platform/Desktop.h"
#include "platform/Encoding.h"
#include "platform/FileSystem.h"
#include "platform/PlatformLog.h"
#include "platform/desk/DeskInternal.h"

namespace {
// Interface thread only.
std::unique_ptr<QSoundEffect> g_effect;
bool g_loggedNoDevice = false;
int g_beeps = 0;
std::vector<CString> g_requested; // every sound asked for, for tests
} // namespace

BOOL PlaySound(LPCTSTR pszSound, HANDLE, DWORD fdwSound) {
    if (!pszSound || (fdwSound & SND_PURGE)) {
        if (g_effect)
            g_effect->stop();
        return TRUE;
    }
    g_requested.push_back(CString(pszSound));
    if (QMediaDevices::audioOutputs().isEmpty()) {
        if (!g_loggedNoDevice) {
            g_loggedNoDevice = true;
            PlatformLog("sound: no audio output on this machine; sounds are not played");
        }
        return FALSE;
    }
    const CString path = ResolvePath(CString(pszSound));
    if (!PathFileExists(path)) {
        PlatformLog("sound: no file %s", CStringToUtf8(path).c_str());
        return FALSE;
    }
    if ((fdwSound & SND_NOSTOP) && g_effect && g_effect->isPlaying())
        return FALSE;
    g_effect = std::make_unique<QSoundEffect>();
    g_effect->setSource(QUrl::fromLocalFile(desk::ToQ(path)));
    g_effect->setLoopCount((fdwSound & SND_LOOP) ? QSoundEffect::Infinite : 1);
    g_effect->play();
    return TRUE;
}

BOOL MessageBeep(UINT) {
    ++g_beeps;
    QApplication::beep();
    return TRUE;
}

int GetMessageBeepCount() {
    return g_beeps;
}

std::vector<CString> GetRequestedSounds() {
    return g_requested;
}
