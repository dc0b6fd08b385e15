// Sounds: WAV files through the sound library, loaded with the first sound asked for. One effect plays at a time, as
// with the system's sound call.

#include <QApplication>

#include <dlfcn.h>

#include <string>
#include <vector>

#include "platform/Desktop.h"
#include "platform/Encoding.h"
#include "platform/FileSystem.h"
#include "platform/PlatformLog.h"
#include "platform/sound/SoundLibrary.h"

namespace {
// Interface thread only.
const soundlibrary::Functions* g_sound = nullptr;
bool g_soundTried = false;
bool g_loggedNoDevice = false;
int g_beeps = 0;
std::vector<CString> g_requested; // every sound asked for, for tests

// The library's functions, loaded once: from the program folder, else through the run path (the build's program
// folder, for the tests). Null when it cannot be loaded, which is logged once.
const soundlibrary::Functions* Sound() {
    if (g_soundTried)
        return g_sound;
    g_soundTried = true;
    const std::string beside = CStringToUtf8(GetProgramDir()) + soundlibrary::kLibraryFile;
    void* library = dlopen(beside.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library)
        library = dlopen(soundlibrary::kLibraryFile, RTLD_NOW | RTLD_LOCAL);
    const auto entry =
        library ? reinterpret_cast<soundlibrary::EntryFunction>(dlsym(library, soundlibrary::kEntrySymbol)) : nullptr;
    g_sound = entry ? entry() : nullptr;
    if (!g_sound) {
        const char* error = dlerror();
        PlatformLog("sound: the sound library could not be loaded (%s); sounds are not played",
                    error ? error : soundlibrary::kLibraryFile);
    }
    return g_sound;
}

} // namespace

BOOL PlaySound(LPCTSTR pszSound, HANDLE, DWORD fdwSound) {
    if (!pszSound || (fdwSound & SND_PURGE)) {
        if (g_sound)
            g_sound->stop();
        return TRUE;
    }
    g_requested.push_back(CString(pszSound));
    const soundlibrary::Functions* sound = Sound();
    if (!sound)
        return FALSE;
    if (!sound->hasOutput()) {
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
    if ((fdwSound & SND_NOSTOP) && sound->isPlaying())
        return FALSE;
    sound->play(CStringToUtf8(path).c_str(), (fdwSound & SND_LOOP) != 0);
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
