#pragma once

// What the program and its sound library (libtessera_sound.so, loaded with the first sound asked for) share: the
// library's one entry, a table of plain functions. The library holds the sound back end and everything it maps (the
// sound server's client, the decoders), which a start that plays nothing never loads.

namespace soundlibrary {

constexpr const char* kLibraryFile = "libtessera_sound.so";
constexpr const char* kEntrySymbol = "tessera_sound_functions";

struct Functions {
    // Whether the machine has an audio output at all.
    bool (*hasOutput)();
    // Plays the WAV file (UTF-8 path) once or looped, in place of the one playing before.
    void (*play)(const char* path, bool loop);
    void (*stop)();
    bool (*isPlaying)();
};
using EntryFunction = const Functions* (*)();

} // namespace soundlibrary
