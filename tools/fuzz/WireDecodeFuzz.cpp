// libFuzzer target over the wire decoder. Built and run by fuzz-wire.sh; not part of the normal build or test
// command.
//
// Each input is decoded twice:
//   1. as one whole frame (length, code, sequence, fields), and
//   2. as the body of every message the wire knows, one after another (the field lists of every record).
// Whatever decodes is encoded again and must decode to the same bytes. Any crash, sanitizer report, hang or
// difference is a finding.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <variant>

#include "wire/Codec.h"

namespace {

void CheckStable(const wire::Message& message, std::uint32_t seq) {
    const auto bytes = wire::EncodeFrame(message, seq);
    wire::Frame again;
    if (wire::DecodeFrame(bytes.data(), bytes.size(), again) != wire::Verdict::Ok)
        std::abort(); // the encoder wrote a frame the decoder refuses
    if (wire::EncodeFrame(again.body, seq) != bytes)
        std::abort(); // a field did not survive the round trip
}

template <std::size_t... I>
void DecodeAsEveryBody(const std::uint8_t* data, std::size_t size, std::index_sequence<I...>) {
    (
        [&] {
            wire::Message message;
            const std::uint16_t code = wire::Schema<std::variant_alternative_t<I, wire::Message>>::kCode;
            if (wire::DecodeBody(code, data, size, message) == wire::Verdict::Ok)
                CheckStable(message, 0);
        }(),
        ...);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    wire::Frame frame;
    if (wire::DecodeFrame(data, size, frame) == wire::Verdict::Ok)
        CheckStable(frame.body, frame.nSeq);
    if (size >= 4) {
        wire::Verdict verdict;
        (void)wire::FrameSize(data, verdict);
    }
    DecodeAsEveryBody(data, size, std::make_index_sequence<std::variant_size_v<wire::Message>>());
    return 0;
}
