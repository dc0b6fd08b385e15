// The sound library: WAV sounds through Qt Multimedia on the interface thread, one effect at a time.

#include <QAudioDevice>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QString>
#include <QUrl>

#include <memory>

#include "platform/sound/SoundLibrary.h"

namespace {

std::unique_ptr<QSoundEffect> g_effect; // interface thread only

bool HasOutput() {
    return !QMediaDevices::audioOutputs().isEmpty();
}

void Play(const char* path, bool loop) {
    g_effect = std::make_unique<QSoundEffect>();
    g_effect->setSource(QUrl::fromLocalFile(QString::fromUtf8(path)));
    g_effect->setLoopCount(loop ? QSoundEffect::Infinite : 1);
    g_effect->play();
}

void Stop() {
    if (g_effect)
        g_effect->stop();
}

bool IsPlaying() {
    return g_effect && g_effect->isPlaying();
}

const soundlibrary::Functions kFunctions{&HasOutput, &Play, &Stop, &IsPlaying};

} // namespace

extern "C" __attribute__((visibility("default"))) const soundlibrary::Functions* tessera_sound_functions() {
    return &kFunctions;
}
