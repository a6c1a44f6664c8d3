#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace torlu::platform {

// What a second launch hands to the running instance.
struct InstanceHandover {
    std::vector<std::string> arguments;  // program path first
    std::string working_folder;
    bool operator==(const InstanceHandover&) const = default;
};

// The largest handover accepted: far above any real command line, small enough that a stray
// client cannot make the running instance allocate without bound.
inline constexpr std::size_t kMaxHandoverBytes = 1 << 20;

// The handover as bytes: a magic word, then the working folder and each argument with a 32-bit
// length in front.
std::string encode_handover(const InstanceHandover& handover);

// Nothing when the bytes are not exactly one well-formed handover.
std::optional<InstanceHandover> decode_handover(std::string_view bytes);

// On the wire a handover goes in a frame: its length as four bytes, most significant first, then
// the handover itself.
std::string frame_handover(const InstanceHandover& handover);
// The length a frame's four header bytes announce.
std::size_t framed_length(const unsigned char (&header)[4]);

}  // namespace torlu::platform
