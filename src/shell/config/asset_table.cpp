/*
 * Holds the embedded, Brotli-compressed web files and decodes one on each lookup, so every read
 * pays a full decompression and returns a fresh string. Lookup is a linear scan by exact key, and
 * the script digests are one list shared by every page.
 */
#include "shell/config/asset_table.h"

#include <brotli/decode.h>

#include <memory>

namespace torlu::shell {

std::optional<std::string> brotli_decompress(std::span<const unsigned char> compressed) {
    // The unique_ptr frees the decoder on every return path, errors included.
    std::unique_ptr<BrotliDecoderState, decltype(&BrotliDecoderDestroyInstance)> decoder(
        BrotliDecoderCreateInstance(nullptr, nullptr, nullptr), &BrotliDecoderDestroyInstance);
    if (!decoder) {
        return std::nullopt;
    }
    std::string plain;
    std::size_t available_in = compressed.size();
    const std::uint8_t* next_in = compressed.data();
    for (;;) {
        std::uint8_t chunk[16384];
        std::size_t available_out = sizeof(chunk);
        std::uint8_t* next_out = chunk;
        const BrotliDecoderResult result = BrotliDecoderDecompressStream(
            decoder.get(), &available_in, &next_in, &available_out, &next_out, nullptr);
        // Each pass appends what the decoder wrote: the buffer size minus the space it left
        // unused.
        plain.append(reinterpret_cast<const char*>(chunk), sizeof(chunk) - available_out);
        if (result == BROTLI_DECODER_RESULT_SUCCESS) {
            // Bytes after the end of the stream mean this was not one stream.
            return available_in == 0 ? std::optional(std::move(plain)) : std::nullopt;
        }
        // NEEDS_MORE_INPUT also ends here: all input was given at once, so a request for more
        // means the stream was cut short.
        if (result != BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) {
            return std::nullopt;  // an error, or input that ends inside the stream
        }
    }
}

std::optional<std::string> AssetTable::get(std::string_view key) const {
    // The first entry with the key wins; any later duplicate is never read.
    for (const EmbeddedAsset& asset : assets_.files) {
        if (asset.key == key) {
            return brotli_decompress(asset.compressed);
        }
    }
    return std::nullopt;
}

std::vector<std::string_view> AssetTable::keys() const {
    std::vector<std::string_view> keys;
    for (const EmbeddedAsset& asset : assets_.files) {
        keys.push_back(asset.key);
    }
    return keys;
}

// The page key is ignored.
std::vector<std::string_view> AssetTable::digests(std::string_view) const {
    return {assets_.script_digests.begin(), assets_.script_digests.end()};
}

}  // namespace torlu::shell
