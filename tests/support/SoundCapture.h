#pragma once

#include <vector>

#include "platform/Desktop.h"

// The sounds the program asked to play while it lives (played or not: a test machine has no audio output).
class SoundCapture {
public:
    SoundCapture() : m_start(GetRequestedSounds().size()) {}
    std::vector<CString> Names() const {
        const std::vector<CString> all = GetRequestedSounds();
        return std::vector<CString>(all.begin() + static_cast<long>(std::min(m_start, all.size())), all.end());
    }

private:
    std::size_t m_start;
};
