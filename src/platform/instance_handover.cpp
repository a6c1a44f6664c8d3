/*
 * Turns the handover a second launch passes to the running instance into bytes and checks it on
 * the way back: a magic word, a length-prefixed working folder, an argument count, then each
 * argument length-prefixed, every length a big-endian 32-bit word. decode_handover is the strict
 * inverse of encode_handover; frame_handover puts one more length word in front, which
 * framed_length reads back.
 */
#include "platform/instance_handover.h"

#include <cstdint>

namespace torlu::platform {
namespace {

constexpr std::string_view kMagic = "TORLU-HANDOVER-1";

void append_u32(std::string& out, std::uint32_t value) {
    // Most significant byte first: 258 becomes the bytes 00 00 01 02.
    for (int shift = 24; shift >= 0; shift -= 8) {
        out += static_cast<char>((value >> shift) & 0xFF);
    }
}

std::optional<std::uint32_t> take_u32(std::string_view& in) {
    // Fewer than four bytes left means the input ends mid-word; `in` is left untouched.
    if (in.size() < 4) {
        return std::nullopt;
    }
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i) {
        value = (value << 8) | static_cast<unsigned char>(in[static_cast<std::size_t>(i)]);
    }
    in.remove_prefix(4);
    return value;
}

std::optional<std::string> take_text(std::string_view& in) {
    const auto length = take_u32(in);
    // The length may not reach past the bytes left, so a length word cannot make the read run off
    // the end.
    if (!length || *length > in.size()) {
        return std::nullopt;
    }
    std::string text(in.substr(0, *length));
    in.remove_prefix(*length);
    return text;
}

void append_text(std::string& out, std::string_view text) {
    append_u32(out, static_cast<std::uint32_t>(text.size()));
    out.append(text);
}

}  // namespace

std::string encode_handover(const InstanceHandover& handover) {
    std::string out(kMagic);
    append_text(out, handover.working_folder);
    append_u32(out, static_cast<std::uint32_t>(handover.arguments.size()));
    for (const std::string& argument : handover.arguments) {
        append_text(out, argument);
    }
    return out;
}

std::optional<InstanceHandover> decode_handover(std::string_view bytes) {
    // The size check comes first, so nothing above kMaxHandoverBytes is parsed.
    if (bytes.size() > kMaxHandoverBytes || !bytes.starts_with(kMagic)) {
        return std::nullopt;
    }
    bytes.remove_prefix(kMagic.size());
    InstanceHandover handover;
    auto folder = take_text(bytes);
    const auto count = take_u32(bytes);
    // Each argument needs at least its length word, which bounds the count by the bytes left.
    if (!folder || !count || *count > bytes.size() / 4) {
        return std::nullopt;
    }
    handover.working_folder = std::move(*folder);
    for (std::uint32_t i = 0; i < *count; ++i) {
        auto argument = take_text(bytes);
        if (!argument) {
            return std::nullopt;
        }
        handover.arguments.push_back(std::move(*argument));
    }
    // Bytes left over after the last argument reject the whole handover.
    if (!bytes.empty()) {
        return std::nullopt;
    }
    return handover;
}

std::string frame_handover(const InstanceHandover& handover) {
    const std::string payload = encode_handover(handover);
    std::string out;
    append_u32(out, static_cast<std::uint32_t>(payload.size()));
    out.append(payload);
    return out;
}

std::size_t framed_length(const unsigned char (&header)[4]) {
    return (std::size_t{header[0]} << 24) | (std::size_t{header[1]} << 16) |
           (std::size_t{header[2]} << 8) | std::size_t{header[3]};
}

}  // namespace torlu::platform
