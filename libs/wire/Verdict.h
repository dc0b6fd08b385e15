#pragma once

#include <cstdint>

namespace wire {

// What the decoder says of a frame. Every value but Ok closes the connection that sent it.
enum class Verdict : std::uint8_t {
    Ok,
    OverCap,          // the length field asks for more than the frame cap
    ShortHeader,      // fewer bytes than the frame header
    LengthMismatch,   // the length field and the bytes handed over disagree
    UnknownCode,      // a command code no message has
    FieldPastFrame,   // a field runs past the end of the frame
    CountBeyondBytes, // a list count larger than the bytes left can hold
    CountOverBound,   // a list count above the list's bound
    TextOverBound,    // a text longer than its bound
    TextNotUtf8,      // a text that is not UTF-8
    TrailingBytes,    // bytes left after the last field
};

// A short English name of the verdict for log lines ("text not UTF-8").
const char* VerdictText(Verdict verdict);

} // namespace wire
